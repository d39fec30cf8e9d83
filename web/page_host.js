// What the game's calls into the page (kocka_library.js) come to: the keys
// the terminal emulator sends, the break key, the screen's bytes to the
// emulator, and the stored positions behind the browser's lock that every
// tab of the page shares.
'use strict';

class KockaHost {
  // Ctrl-\ on a tty: the break, whatever was typed before it and not yet read is lost.
  static kBreakByte = 0x1c;
  static kLockName = 'kocka-positions';

  constructor(terminal) {
    this.terminal = terminal;
    this.pending = [];          // typed bytes not yet read, Uint8Arrays
    this.waiter = null;         // the game's read waiting for bytes
    this.broken = false;        // the break key was pressed in this run
    this.release = null;        // gives the lock back
    this.lockWait = null;       // ends a wait for the lock
    this.writes = Promise.resolve();
    // A test's hook, awaited at each step of the storage ("locked" once the
    // lock is held, "writing" with a write under way, "written" after it),
    // so that a test can cut the page off there.
    this.stepHook = null;
  }

  // A new run: nothing typed, no break.
  reset() {
    this.pending = [];
    this.broken = false;
  }

  write(bytes) {
    this.writes = new Promise((resolve) => this.terminal.write(bytes, resolve));
  }

  // Resolves once everything written so far is on the emulator's screen.
  drawn() {
    return this.writes;
  }

  type(text) {
    const bytes = new TextEncoder().encode(text);
    if (bytes.includes(KockaHost.kBreakByte)) {
      this.broken = true;
      this.pending = [];
      this.lockWait?.(2);
      this.wake(-1);
      return;
    }
    this.pending.push(bytes);
    if (this.waiter) {
      this.wake(this.take(this.waiter.size));
    }
  }

  take(size) {
    const first = this.pending[0];
    if (first.length <= size) {
      this.pending.shift();
      return first;
    }
    this.pending[0] = first.subarray(size);
    return first.subarray(0, size);
  }

  wake(result) {
    const waiter = this.waiter;
    if (waiter) {
      this.waiter = null;
      clearTimeout(waiter.timer);
      waiter.resolve(result);
    }
  }

  // Up to size typed bytes; 0 when waitMs (unless -1) passes first, -1 on a break.
  read(size, waitMs) {
    return new Promise((resolve) => {
      if (this.broken) {
        resolve(-1);
      } else if (this.pending.length > 0) {
        resolve(this.take(size));
      } else {
        const timer = waitMs >= 0 ? setTimeout(() => this.wake(0), waitMs) : null;
        this.waiter = { size, resolve, timer };
      }
    });
  }

  breakPending() {
    return this.broken;
  }

  async step(name) {
    if (this.stepHook) {
      await this.stepHook(name);
    }
  }

  // 0 once the lock is held, 1 when another tab held it for patienceMs, 2 on a break.
  lock(exclusive, patienceMs) {
    if (!navigator.locks) {
      // Only a page served from another machine without https has no
      // locks: one tab of it at a time keeps the files whole.
      return Promise.resolve(0);
    }
    return new Promise((resolve) => {
      const stop = new AbortController();
      const timer = setTimeout(() => stop.abort(), patienceMs);
      this.lockWait = (code) => {
        stop.abort();
        ended(code);
      };
      const ended = (code) => {
        clearTimeout(timer);
        this.lockWait = null;
        resolve(code);
      };
      navigator.locks
        .request(KockaHost.kLockName, { mode: exclusive ? 'exclusive' : 'shared', signal: stop.signal },
          () => new Promise((release) => {
            this.release = release;
            ended(0);
          }))
        .catch(() => ended(1));
    }).then(async (code) => {
      if (code === 0) {
        await this.step('locked');
      }
      return code;
    });
  }

  unlock() {
    this.release?.();
    this.release = null;
  }

  readStore() {
    return kockaStore.read();
  }

  async writeStore(bytes) {
    const kept = await kockaStore.write(bytes, () => this.step('writing'));
    await this.step('written');
    return kept;
  }
}
