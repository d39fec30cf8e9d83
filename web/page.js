// The page: a terminal emulator of 80 x 50 cells in the PC's text-mode
// colours, scaled to fit the window, the game running on it, and the
// export and import of the seven position files of a size.
'use strict';

(() => {
  const kColumns = 80;
  const kRows = 50;
  // The CGA palette in the order of the ANSI colours that the game's
  // renderer selects (SGR 30..37, 90..97, 40..47).
  const kTheme = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  // Near the size that fit() settles on, so that the terminal is laid out
  // once: a monospace cell is about 0.6 of the font size wide and 1.2 high.
  function firstFontSize() {
    const below = 60;
    return Math.max(4, Math.min(window.innerWidth / (kColumns * 0.6),
      (window.innerHeight - below) / (kRows * 1.2)));
  }

  const terminal = new Terminal({
    cols: kColumns, rows: kRows, scrollback: 0, theme: kTheme,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: firstFontSize(), lineHeight: 1, letterSpacing: 0, cursorStyle: 'underline', cursorBlink: true,
    allowTransparency: false, drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
  });
  const host = new KockaHost(terminal);
  window.kockaHost = host;
  window.kockaTerminal = terminal;

  const element = document.getElementById('terminal');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  terminal.open(element);
  terminal.onData((text) => host.type(text));

  // The font size at which the 80 x 50 cells fill the room left beside the
  // lines below the terminal, as near as the font's own cell sizes allow,
  // and never beyond the window.
  function fit() {
    const screen = element.querySelector('.xterm-screen');
    const files = document.getElementById('files');
    // How far the page reaches beyond the window's bottom (less than 0: short of it).
    const overflow = () => files.getBoundingClientRect().bottom + 2 - window.innerHeight;
    const tooLarge = () => overflow() > 0 || screen.offsetWidth > window.innerWidth;
    for (let round = 0; round < 4; ++round) {
      const width = screen.offsetWidth;
      const height = screen.offsetHeight;
      if (width === 0 || height === 0) {
        return;
      }
      const scale = Math.min(window.innerWidth / width, (height - overflow()) / height);
      const size = Math.max(4, Math.floor(terminal.options.fontSize * scale * 10) / 10);
      if (Math.abs(size - terminal.options.fontSize) < 0.1) {
        break;
      }
      terminal.options.fontSize = size;
    }
    while (tooLarge() && terminal.options.fontSize > 4) {
      terminal.options.fontSize = Math.max(4, terminal.options.fontSize - 0.2);
    }
  }
  window.addEventListener('resize', fit);

  function say(text) {
    status.textContent = text;
  }

  // A run of the game; at its end the last screen stays and the page offers another.
  async function play() {
    again.hidden = true;
    host.reset();
    terminal.reset();
    terminal.focus();
    const status = await Module.ccall('kocka_play', 'number', [], [], { async: true });
    await host.drawn();
    window.kockaEnded = status;
    again.hidden = false;
    again.focus();
  }
  again.addEventListener('click', () => {
    window.kockaEnded = undefined;
    play();
  });

  // The seven files of a size, as they are stored, each a download of its own.
  async function exportSet(size) {
    const set = await withLock('shared', async () => {
      const stored = await kockaStore.read();
      return stored && kockaStore.setOf(kockaStore.parse(stored), size);
    });
    if (!set) {
      say(`Ziadna ulozena pozicia ${size}x${size} / No saved ${size}x${size} position`);
      return;
    }
    for (const [name, bytes] of set) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }
    say(`Exportovane / Exported: ${set.map(([name]) => name).join(' ')}`);
  }

  // Files picked or dropped: each whole set of a size in them replaces the stored one.
  async function importFiles(list) {
    const bySize = { 2: new Map(), 3: new Map() };
    const unknown = [];
    for (const file of list) {
      const size = kockaStore.sizeOfName(file.name);
      if (size === 0) {
        unknown.push(file.name);
      } else {
        bySize[size].set(file.name, new Uint8Array(await file.arrayBuffer()));
      }
    }
    const done = [];
    const missing = [];
    for (const size of [2, 3]) {
      const files = bySize[size];
      if (files.size === 0) {
        continue;
      }
      const lacking = kockaStore.kSetNames[size].filter((name) => !files.has(name));
      if (lacking.length > 0) {
        missing.push(...lacking);
        continue;
      }
      const set = kockaStore.kSetNames[size].map((name) => [name, files.get(name)]);
      const kept = await withLock('exclusive', async () => {
        const stored = await kockaStore.read();
        return stored !== null &&
          kockaStore.write(kockaStore.serialise(kockaStore.withSet(kockaStore.parse(stored), size, set)),
            async () => {});
      });
      if (kept) {
        done.push(`${size}x${size}`);
      }
    }
    const parts = [];
    if (done.length > 0) {
      parts.push(`Importovane / Imported: ${done.join(', ')}`);
    }
    if (missing.length > 0) {
      parts.push(`Chyba / Missing: ${missing.join(' ')}`);
    }
    if (unknown.length > 0) {
      parts.push(`Nezname / Not a position file: ${unknown.join(' ')}`);
    }
    say(parts.join(' · '));
    terminal.focus();
  }

  async function withLock(mode, work) {
    return navigator.locks ? navigator.locks.request(KockaHost.kLockName, { mode }, work) : work();
  }

  document.getElementById('export2').addEventListener('click', () => exportSet(2));
  document.getElementById('export3').addEventListener('click', () => exportSet(3));
  const picker = document.getElementById('import');
  picker.addEventListener('change', async () => {
    await importFiles(picker.files);
    picker.value = '';
  });
  document.body.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.body.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.body.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    importFiles(event.dataTransfer.files);
  });

  fit();
  // The game (kocka.js, loaded beside the page's scripts) starts once its
  // .wasm is in, which may be before or after this.
  const game = (window.Module ??= {});
  game.kockaHost = host;
  if (game.calledRun) {
    play();
  } else {
    game.onRuntimeInitialized = play;
  }
})();
