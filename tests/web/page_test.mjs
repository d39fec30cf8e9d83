// The page in a real browser, session by session: each session plays its
// keys on the page and the same bytes (as the page's emulator sent them) on
// the terminal game, and every screen of the page must be the terminal's,
// cell for cell; the sessions of the storage check what the browser keeps.
//
//   node page_test.mjs --list
//   node page_test.mjs <session> --page <built page> --terminal <kocka_terminal_screens>
//                      --chromium <browser>

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import {
  TerminalGame, differences, launch, openPage, readScreen, serve, settled,
} from './page_driver.mjs';

const kSetNames = (size) => ['ps', 'p', 'z', 'l', 'h', 'd', 't'].map((stem) => `${stem}${size}.txt`);

// A position of a size: the six faces with cells of every colour, the count last.
function positionFiles(size, count, seed) {
  const files = {};
  kSetNames(size).slice(0, 6).forEach((name, face) => {
    const cells = [];
    for (let cell = 0; cell < size * size; ++cell) {
      cells.push(`${(seed * 5 + face * 7 + cell * cell * 3 + cell) % 6 + 1}\r\n`);
    }
    files[name] = cells.join('');
  });
  files[kSetNames(size)[6]] = `${count}\r\n`;
  return files;
}

// The moves, the turns of the view and keys that are no move, of a game of each size.
const kGameKeys = ['e', 'r', 't', 'w', 's', 'x', 'y', 'h', 'n', 'c', 'v', 'b', '8', '2', '4', '6',
  'ArrowUp', 'ArrowLeft', 'F1', 'F10', 'Home', 'Insert', 'Numpad8', 'Numpad5', 'Shift+E', 'q'];

// Steps: {press: [keys]} each key pressed and the screen compared; {type: text};
// {files: {name: text}} put beside the terminal game and imported into the
// page; {restart} the page reloaded and the terminal game started again;
// {end} both ended, with the same status; {exported: size} the page's
// export of a size, byte for byte the terminal's files; {importSaved: size}
// the files the terminal game saved imported into the page.
const kSessions = {
  Menus: [
    { press: ['o'] }, { press: ['Enter'] }, { press: ['n'] }, { press: ['Escape'] },
    { press: ['s'] }, { press: ['Escape'] }, { press: ['l'] }, { press: ['Escape'] },
    { press: ['x', '9', 'F2'] }, { press: ['Escape'] }, { end: true },
  ],
  ThreeByThreeGame: [
    { files: positionFiles(3, 7, 1) }, { press: ['l', 't'] }, { press: kGameKeys },
    { press: ['Escape'] }, { press: ['n'] }, { press: ['Escape'] }, { end: true },
  ],
  TwoByTwoGame: [
    { files: positionFiles(2, 3, 2) }, { press: ['l', 'l'] }, { press: kGameKeys },
    { press: ['Escape'] }, { press: ['n'] }, { end: false },
  ],
  HintWithTypedText: [
    { files: positionFiles(3, 0, 3) }, { press: ['l', 't', 'e', 'r'] }, { press: ['-'] },
    { type: 'abc' }, { press: ['Backspace', 'Backspace'] }, { type: 'zz 9' }, { press: ['Enter'] },
    { press: ['Escape', 'n', 'Escape'] }, { end: true },
  ],
  SaveReloadLoadAndExport: [
    { files: positionFiles(3, 11, 4) }, { press: ['l', 't', 'e', 'y', 'y', 'c'] },
    { press: ['Escape'] }, { press: ['a'] }, { exported: 3 }, { importSaved: 3 },
    { restart: true }, { press: ['l', 't'] }, { press: ['r'] },
    { press: ['Escape', 's'] }, { press: ['t'] }, { press: ['a'] }, { exported: 3 },
    { press: ['Escape'] }, { end: true },
  ],
  ImportedBadFileGivesError106: [
    { files: { ...positionFiles(3, 5, 5), 'h3.txt': '1\r\n2\r\nx\r\n' } }, { press: ['l', 't'] },
    { end: true },
  ],
  BreakKey: [
    { files: positionFiles(2, 1, 6) }, { press: ['l', 'l', 'e'] }, { press: ['Control+Backslash'] },
    { end: true },
  ],
  BreakKeyAtTheMenu: [{ press: ['Control+Backslash'] }, { end: true }],
};

// A session of two games: every screen compared.
async function playSession(steps, { browser, url, terminal: program }) {
  const directory = mkdtempSync(join(tmpdir(), 'kocka-page-'));
  const context = await browser.newContext();
  const game = new TerminalGame(program, directory);
  try {
    let page = await openPage(context, url);
    const compare = async (said, terminalScreen) => {
      const pageScreen = await readScreen(page);
      const found = differences(pageScreen, terminalScreen ?? await game.keys('', pageScreen));
      assert.deepEqual(found, [], `${said}: the page's screen differs from the terminal's`);
    };
    // The bytes the emulator sent since the last step.
    const typed = () => page.evaluate(() => window.kockaTyped.splice(0).join(''));
    await compare('the first screen', await game.start(await readScreen(page)));
    for (const step of steps) {
      if (step.press || step.type) {
        for (const key of step.press ?? [step.type]) {
          if (step.press) {
            await page.keyboard.press(key);
          } else {
            await page.keyboard.type(key);
          }
          await settled(page);
          const pageScreen = await readScreen(page);
          await compare(`after ${JSON.stringify(key)}`, await game.keys(await typed(), pageScreen));
        }
      } else if (step.files) {
        const files = Object.entries(step.files).map(([name, text]) => ({
          name, mimeType: 'text/plain', buffer: Buffer.from(text, 'latin1'),
        }));
        for (const { name, buffer } of files) {
          writeFileSync(join(directory, name), buffer);
        }
        await page.setInputFiles('#import', files);
        await page.waitForFunction(() => /Import/.test(document.getElementById('status').textContent));
      } else if (step.importSaved) {
        // The files the terminal game saved, as they are on its disk, into the page.
        await page.evaluate(() => { document.getElementById('status').textContent = ''; });
        await page.setInputFiles('#import', kSetNames(step.importSaved).map((name) => ({
          name, mimeType: 'text/plain', buffer: readFileSync(join(directory, name)),
        })));
        await page.waitForFunction(() => /Import/.test(document.getElementById('status').textContent));
      } else if (step.restart) {
        await page.close();
        page = await openPage(context, url);
        await compare('after the reload', await game.start(await readScreen(page)));
      } else if (step.exported) {
        const downloads = [];
        page.on('download', (download) => downloads.push(download));
        await page.click(`#export${step.exported}`);
        await page.waitForFunction(() => /Export/.test(document.getElementById('status').textContent));
        await page.waitForTimeout(0);
        while (downloads.length < 7) {
          await new Promise((resolve) => setTimeout(resolve, 10));
        }
        for (const download of downloads) {
          const name = download.suggestedFilename();
          const bytes = readFileSync(await download.path());
          assert.deepEqual(bytes, readFileSync(join(directory, name)),
            `${name} exported from the page is not the terminal game's`);
        }
        assert.deepEqual(downloads.map((download) => download.suggestedFilename()).sort(),
          kSetNames(step.exported).sort());
        await page.locator('#terminal textarea').focus();
      } else if ('end' in step) {
        if (step.end) {
          await page.waitForFunction(() => window.kockaEnded !== undefined, null, { timeout: 10000 });
          const ended = await game.end();
          const pageScreen = await readScreen(page);
          assert.deepEqual(differences(pageScreen, ended.screen), [], 'the last screens differ');
          assert.equal(await page.evaluate(() => window.kockaEnded), ended.status,
            'the page\'s game ended with another status');
          // Start again, without a reload: the first screen once more.
          assert.equal(await page.isVisible('#again'), true, 'no way to start again');
          await page.click('#again');
          await settled(page);
          await compare('started again', await game.start(await readScreen(page)));
        }
      }
    }
  } finally {
    game.close();
    await context.close();
    rmSync(directory, { recursive: true, force: true });
  }
}

// The page's position files of a size as it exports them: name -> bytes.
async function exported(page, size) {
  const downloads = [];
  const take = (download) => downloads.push(download);
  page.on('download', take);
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await page.click(`#export${size}`);
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  while (downloads.length < 7) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  page.off('download', take);
  const files = {};
  for (const download of downloads) {
    files[download.suggestedFilename()] = readFileSync(await download.path()).toString('latin1');
  }
  return files;
}

// The set of a size that the page keeps, as a load reads it: name -> text; null when not whole.
function storedSet(page, size) {
  return page.evaluate(async (setSize) => {
    const set = kockaStore.setOf(kockaStore.parse(await kockaStore.read()), setSize);
    return set && Object.fromEntries(set.map(([name, bytes]) => [name, new TextDecoder('latin1').decode(bytes)]));
  }, size);
}

async function importFiles(page, files) {
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await page.setInputFiles('#import', Object.entries(files).map(([name, text]) => ({
    name, mimeType: 'text/plain', buffer: Buffer.from(text, 'latin1'),
  })));
  await page.waitForFunction(() => /Import/.test(document.getElementById('status').textContent));
}

// The screen's text once the 3x3 set is loaded from the main menu.
async function loadedText(page) {
  await press(page, ['l', 't']);
  return page.evaluate(() => {
    const buffer = kockaTerminal.buffer.active;
    return Array.from({ length: 50 }, (_, y) => buffer.getLine(y).translateToString().trimEnd()).join('\n');
  });
}

async function press(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await settled(page);
  }
}

// Each step of the storage a save takes is counted ("writing#2": the
// second write begun); the one named holds the save there until
// window.kockaRelease() is called.
function holdAt(page, point) {
  return page.evaluate((held) => {
    const counts = {};
    window.kockaSteps = [];
    kockaHost.stepHook = (name) => {
      counts[name] = (counts[name] ?? 0) + 1;
      const step = `${name}#${counts[name]}`;
      window.kockaSteps.push(step);
      if (step !== held) {
        return undefined;
      }
      window.kockaHeld = step;
      return new Promise((resolve) => { window.kockaRelease = resolve; });
    };
  }, point);
}

// A page with the old set of a size imported and loaded, and moves made on it.
async function gameWithMoves(context, url, old, moves) {
  const page = await openPage(context, url);
  await importFiles(page, old);
  await press(page, ['l', 't', ...moves, 'Escape']);
  return page;
}

const kOldSet = positionFiles(3, 2, 7);
const kMoves = ['e', 'y'];

// A save in the page cut off at each step of the storage (the tab closed
// there): the page opened again keeps the whole old set or the whole new
// one, the new one once a write of it has been committed, and the game
// loads it.
async function cutSaveAtEachStep({ browser, url }) {
  const whole = await browser.newContext();
  const first = await openPage(whole, url);
  await importFiles(first, kOldSet);
  const oldScreen = await loadedText(first);
  await first.close();
  const page = await gameWithMoves(whole, url, kOldSet, kMoves);
  await holdAt(page, null);
  await press(page, ['a']);
  const steps = await page.evaluate(() => window.kockaSteps);
  const newSet = await storedSet(page, 3);
  const newScreen = await loadedText(page);
  await whole.close();
  assert.notDeepEqual(newSet, kOldSet, 'the save changed nothing');
  assert.notEqual(newScreen, oldScreen, 'the two sets load as one screen');
  assert.ok(steps.includes('written#1'), `the save wrote nothing: ${steps}`);
  console.log(`the steps of a save: ${steps.join(' ')}`);

  for (const [at, step] of steps.entries()) {
    const context = await browser.newContext();
    const cut = await gameWithMoves(context, url, kOldSet, kMoves);
    await holdAt(cut, step);
    await cut.keyboard.press('a');
    await cut.waitForFunction(() => window.kockaHeld !== undefined);
    await cut.close();
    const again = await openPage(context, url);
    const kept = await storedSet(again, 3);
    const committed = steps.slice(0, at + 1).some((done) => done.startsWith('written'));
    console.log(`cut at ${step}: the ${JSON.stringify(kept) === JSON.stringify(newSet) ? 'new' : 'old'} set`);
    if (committed) {
      assert.deepEqual(kept, newSet, `cut at ${step}: not the new set`);
    } else if (step.startsWith('writing')) {
      assert.ok([JSON.stringify(kOldSet), JSON.stringify(newSet)].includes(JSON.stringify(kept)),
        `cut at ${step}: neither the old set nor the new one`);
    } else {
      assert.deepEqual(kept, kOldSet, `cut at ${step}: not the old set`);
    }
    // The game's own load reads that set, through the marker where one stands.
    assert.equal(await loadedText(again), JSON.stringify(kept) === JSON.stringify(newSet) ? newScreen : oldScreen,
      `cut at ${step}: the game loads another position`);
    await context.close();
  }
}

// Two tabs save at once: the one that waited for the other's lock saves
// after it, and its set stands whole.
async function twoTabsSaveAtOnce({ browser, url }) {
  const alone = async (moves) => {
    const context = await browser.newContext();
    const page = await gameWithMoves(context, url, kOldSet, moves);
    await press(page, ['a']);
    const set = await storedSet(page, 3);
    await context.close();
    return set;
  };
  const firstSet = await alone(['e']);
  const laterSet = await alone(['r', 'r']);
  assert.notDeepEqual(firstSet, laterSet);

  const context = await browser.newContext();
  const first = await gameWithMoves(context, url, kOldSet, ['e']);
  const later = await openPage(context, url);
  await press(later, ['l', 't', 'r', 'r', 'Escape']);
  await holdAt(first, 'locked#1');
  await first.keyboard.press('a');
  await first.waitForFunction(() => window.kockaHeld !== undefined);
  await later.keyboard.press('a');
  // The later one waits for the lock while the first holds it.
  await later.waitForTimeout(200);
  assert.equal(await later.evaluate(() => kockaHost.waiter), null, 'the later save did not wait');
  await first.evaluate(() => window.kockaRelease());
  await settled(first);
  await settled(later);
  assert.deepEqual(await storedSet(first, 3), laterSet, 'the later save does not stand whole');
  await context.close();
}

// The terminal has the focus when the page opens, and at every window size
// its 80 x 50 cells fill the room beside the lines below it, as nearly as
// whole pixels allow, all of them in view.
async function fitsTheWindow({ browser, url }) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
  const page = await openPage(context, url);
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea')),
    true, 'the terminal has not the focus');
  for (const [width, height] of [[1280, 1000], [640, 480], [1920, 1080], [500, 900]]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(300);
    const fit = await page.evaluate(() => {
      const screen = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
      const below = document.getElementById('files').getBoundingClientRect();
      return { columns: kockaTerminal.cols, rows: kockaTerminal.rows, width: screen.width,
        height: screen.height, bottom: below.bottom, room: window.innerHeight - (below.bottom - screen.bottom) };
    });
    const said = `at ${width} x ${height}: ${JSON.stringify(fit)}`;
    assert.deepEqual([fit.columns, fit.rows], [80, 50], said);
    assert.ok(fit.width <= width && fit.bottom <= height + 1, `not all in view ${said}`);
    // Filled: one pixel more for each row, or each column, would not fit.
    assert.ok(fit.width + 80 > width || fit.height + 50 > fit.room, `the room is not filled ${said}`);
  }
  await context.close();
}

const kRoads = {
  ...Object.fromEntries(Object.entries(kSessions).map(([name, steps]) => [
    name, (setting) => playSession(steps, setting)])),
  CutSaveAtEachStep: cutSaveAtEachStep,
  TwoTabsSaveAtOnce: twoTabsSaveAtOnce,
  FitsTheWindow: fitsTheWindow,
};

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    list: { type: 'boolean' }, page: { type: 'string' }, terminal: { type: 'string' },
    chromium: { type: 'string' },
  },
});
if (values.list) {
  console.log(Object.keys(kRoads).join('\n'));
} else {
  const road = kRoads[positionals[0]];
  if (!road) {
    console.error(`no session ${positionals[0]}: one of ${Object.keys(kRoads).join(' ')}`);
    process.exit(2);
  }
  const server = await serve(values.page);
  const browser = await launch(values.chromium);
  try {
    await road({ browser, url: server.url, terminal: values.terminal });
    console.log(`${positionals[0]}: passed`);
  } finally {
    await browser.close();
    server.close();
  }
}
