// The README's picture of the page: a 3x3 game in progress in headless
// Chromium, from a position put in through the page's import.
//
//   cmake --workflow --preset web && node web/screenshot.mjs build-web doc/page.png

import { launch, openPage, serve, settled } from '../tests/web/page_driver.mjs';

const [directory = 'build-web', out = 'doc/page.png'] = process.argv.slice(2);

// The home colours, a top row turned and the left column moved up: a game under way.
const kFaces = {
  'ps3.txt': [1, 1, 1, 1, 1, 1, 1, 1, 1], 'p3.txt': [2, 2, 2, 2, 2, 2, 2, 2, 2],
  'z3.txt': [3, 3, 3, 3, 3, 3, 3, 3, 3], 'l3.txt': [4, 4, 4, 4, 4, 4, 4, 4, 4],
  'h3.txt': [5, 5, 5, 5, 5, 5, 5, 5, 5], 'd3.txt': [6, 6, 6, 6, 6, 6, 6, 6, 6],
};
const server = await serve(directory);
const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 760, height: 800 } });
  const page = await openPage(context, server.url);
  await page.setInputFiles('#import', [
    ...Object.entries(kFaces).map(([name, cells]) => ({
      name, mimeType: 'text/plain', buffer: Buffer.from(cells.map((cell) => `${cell}\r\n`).join('')),
    })),
    { name: 't3.txt', mimeType: 'text/plain', buffer: Buffer.from('0\r\n') },
  ]);
  await page.waitForFunction(() => /Import/.test(document.getElementById('status').textContent));
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  for (const key of ['l', 't', 'y', 'e', 'h', 'v', 'n']) {
    await page.keyboard.press(key);
    await settled(page);
  }
  await page.waitForTimeout(200);
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  server.close();
}
