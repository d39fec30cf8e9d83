// The page in headless Chromium and the terminal game beside it, for the
// browser tests and the benchmark: a static server for the built page, the
// browser (the system's chromium, never one downloaded), the emulator's
// cells read one by one, and the terminal game's screens for the same bytes.

import { spawn } from 'node:child_process';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createInterface } from 'node:readline';
import { extname, join, normalize, resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

export const kColumns = 80;
export const kRows = 50;
// How long a wait lasts before a test gives up, as the pty harness's patience.
export const kPatience = 10000;

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};

// Serves the directory on a port of its own, as any static file server does.
export async function serve(root) {
  const directory = resolve(root);
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(directory, path === '/' ? 'index.html' : path);
    try {
      if (!file.startsWith(directory) || !statSync(file).isFile()) {
        throw new Error('not found');
      }
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// The system's browser, as PATH finds it.
export function chromiumOnPath() {
  for (const directory of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(directory, name);
      if (existsSync(path)) {
        return path;
      }
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

export function launch(executablePath = chromiumOnPath()) {
  return chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
}

// A tab with the page open, its game at its first screen; what the emulator
// sends to the game is logged in window.kockaTyped.
export async function openPage(context, url) {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.addInitScript(() => {
    window.kockaTyped = [];
  });
  await page.goto(url);
  await page.waitForFunction(() => window.kockaHost !== undefined);
  await page.evaluate(() => {
    const type = kockaHost.type.bind(kockaHost);
    kockaHost.type = (text) => {
      window.kockaTyped.push(text);
      type(text);
    };
  });
  await settled(page);
  return page;
}

// Until the game waits for a key with nothing typed left to read (not in
// the short wait after ESC), or has ended, and all it wrote is on the screen.
export async function settled(page) {
  await page.waitForFunction(() => {
    const host = window.kockaHost;
    return window.kockaEnded !== undefined ||
      (host.waiter !== null && host.waiter.timer === null && host.pending.length === 0);
  }, null, { timeout: kPatience, polling: 5 });
  await page.evaluate(() => kockaHost.drawn());
}

// Every cell of the emulator: [text, fg, bg, blink], a colour as its palette
// index or -1 for the emulator's own; the cursor from (1, 1).
export function readScreen(page) {
  return page.evaluate(([columns, rows]) => {
    const buffer = kockaTerminal.buffer.active;
    const cell = buffer.getNullCell();
    const colour = (isDefault, isPalette, value) => (isDefault ? -1 : isPalette ? value : `rgb ${value}`);
    const cells = [];
    for (let y = 0; y < rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      for (let x = 0; x < columns; ++x) {
        line.getCell(x, cell);
        cells.push([cell.getChars() || ' ',
          colour(cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor()),
          colour(cell.isBgDefault(), cell.isBgPalette(), cell.getBgColor()),
          cell.isBlink() !== 0]);
      }
    }
    return { cursor: [buffer.cursorX + 1, buffer.cursorY + 1], cells };
  }, [kColumns, kRows]);
}

// The rows without their trailing blanks, each ended by a newline, as the
// terminal's harness gives its screen's text.
export function screenText(screen) {
  let text = '';
  for (let row = 0; row < kRows; ++row) {
    text += screen.cells.slice(row * kColumns, (row + 1) * kColumns).map(([ch]) => ch).join('')
      .replace(/ +$/, '') + '\n';
  }
  return text;
}

// What the two screens differ in as a player sees them: the text, the
// background, and for a cell that is not blank its colour and blink too;
// the cursor. Empty when they are the same.
export function differences(page, terminal) {
  const found = [];
  page.cells.forEach(([ch, fg, bg, blink], at) => {
    const [tch, tfg, tbg, tblink] = terminal.cells[at];
    const seen = ch === ' ' ? [ch, bg] : [ch, fg, bg, blink];
    const tseen = tch === ' ' ? [tch, tbg] : [tch, tfg, tbg, tblink];
    if (JSON.stringify(seen) !== JSON.stringify(tseen) && found.length < 10) {
      found.push(`(${at % kColumns + 1}, ${Math.floor(at / kColumns) + 1}): page ${JSON.stringify(seen)}, terminal ${JSON.stringify(tseen)}`);
    }
  });
  if (page.cursor.join() !== terminal.cursor.join()) {
    found.push(`cursor: page ${page.cursor}, terminal ${terminal.cursor}`);
  }
  return found;
}

const hex = (text) => Buffer.from(text, 'utf8').toString('hex');

// The terminal game, run by kocka_terminal_screens in a directory.
export class TerminalGame {
  constructor(program, directory) {
    this.process = spawn(program, [directory], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = createInterface({ input: this.process.stdout })[Symbol.asyncIterator]();
  }

  async ask(line) {
    this.process.stdin.write(`${line}\n`);
    const { value, done } = await this.lines.next();
    if (done) {
      throw new Error('the terminal game\'s harness ended');
    }
    return JSON.parse(value);
  }

  // Its screen once it shows the text of the page's screen.
  start(pageScreen) {
    return this.ask(`start ${hex(screenText(pageScreen))}`);
  }

  keys(bytes, pageScreen) {
    return this.ask(`keys ${hex(bytes) || '-'} ${hex(screenText(pageScreen))}`);
  }

  end() {
    return this.ask('end');
  }

  close() {
    this.process.stdin.end();
  }
}
