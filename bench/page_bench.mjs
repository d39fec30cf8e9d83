// The page's figures in headless Chromium, served by python3's http.server
// as the README serves it: the load to the main menu in the emulator's
// buffer, a key press to its changed cells in the buffer, and the bytes the
// page transfers, gzipped as a server would send them.
//
//   cmake --workflow --preset web && node bench/page_bench.mjs build-web

import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch } from '../tests/web/page_driver.mjs';

const kLoads = 20;
const kKeys = 200;
const kPort = 8791;

const directory = resolve(process.argv[2] ?? 'build-web');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Before the page's scripts: each parse of the emulator's input notes when
// the main menu first stood in the buffer, and how long after each key
// press (from its keydown) its frame did.
function instrument() {
  window.kockaMenuAt = null;
  window.kockaKeyDelays = [];
  let keyAt = null;
  document.addEventListener('keydown', (event) => { keyAt = event.timeStamp; }, true);
  let wrapped;
  Object.defineProperty(window, 'Terminal', {
    configurable: true,
    get: () => wrapped,
    set: (Terminal) => {
      wrapped = class extends Terminal {
        constructor(...options) {
          super(...options);
          this.onWriteParsed(() => {
            const now = performance.now();
            if (keyAt !== null) {
              window.kockaKeyDelays.push(now - keyAt);
              keyAt = null;
            }
            if (window.kockaMenuAt === null) {
              const buffer = this.buffer.active;
              for (let row = 0; row < buffer.length; ++row) {
                if (buffer.getLine(row).translateToString(true).includes('Koniec (ESC)')) {
                  window.kockaMenuAt = now;
                }
              }
            }
          });
        }
      };
    },
  });
}

const server = spawn('python3', ['-m', 'http.server', '-d', directory, '--bind', '127.0.0.1', `${kPort}`],
  { stdio: 'ignore' });
const url = `http://127.0.0.1:${kPort}/`;
const browser = await launch();
try {
  // The server is up once it answers.
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(url);
      break;
    } catch (error) {
      if (tries > 100) throw error;
      await new Promise((done) => setTimeout(done, 50));
    }
  }

  const loads = [];
  const transferred = new Set();
  for (let load = 0; load < kLoads; ++load) {
    const context = await browser.newContext();
    const page = await context.newPage();
    page.on('response', (response) => transferred.add(new URL(response.url()).pathname));
    await page.addInitScript(instrument);
    await page.goto(url);
    await page.waitForFunction(() => window.kockaMenuAt !== null, null, { polling: 5 });
    loads.push(await page.evaluate(() => window.kockaMenuAt));
    await context.close();
  }

  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(instrument);
  await page.goto(url);
  await page.waitForFunction(() => window.kockaMenuAt !== null);
  for (const key of ['n', '3']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(100);
  }
  await page.evaluate(() => { window.kockaKeyDelays = []; });
  const moves = ['y', 'h', 'n', 'e', 'r', 't', '6', '8'];
  for (let key = 0; key < kKeys; ++key) {
    await page.keyboard.press(moves[key % moves.length]);
    await page.waitForFunction((count) => window.kockaKeyDelays.length >= count, key + 1, { polling: 1 });
  }
  const delays = await page.evaluate(() => window.kockaKeyDelays);
  await context.close();

  let raw = 0;
  let gzipped = 0;
  const files = [...transferred].map((path) => (path === '/' ? 'index.html' : path.slice(1)));
  for (const file of files) {
    const bytes = readFileSync(join(directory, file));
    raw += bytes.length;
    gzipped += gzipSync(bytes, { level: 9 }).length;
  }

  console.log(`page load to the main menu in the buffer (median of ${kLoads}): ${median(loads).toFixed(1)} ms`);
  console.log(`key press to its changed cells in the buffer (median of ${kKeys}): ${median(delays).toFixed(2)} ms` +
    ` (slowest ${Math.max(...delays).toFixed(2)} ms)`);
  console.log(`bytes transferred: ${(gzipped / 1024).toFixed(0)} KiB gzipped, ${(raw / 1024).toFixed(0)} KiB as served` +
    ` (${files.sort().join(' ')})`);
} finally {
  await browser.close();
  server.kill();
}
