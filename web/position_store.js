// The position files in the browser: one IndexedDB record holds the game's
// whole directory as one block of bytes (the form of the game's
// StoredFileSystem: for each file its name, a zero byte, its size in decimal,
// a zero byte and its bytes), read and written each in one transaction, so
// that a write stands whole or not at all.
'use strict';

const kockaStore = (() => {
  const kDatabase = 'kocka';
  const kTable = 'directory';
  const kKey = 'positions';

  // The seven files of each size, the count file last, as the game names them.
  const kSetNames = {
    2: ['ps2.txt', 'p2.txt', 'z2.txt', 'l2.txt', 'h2.txt', 'd2.txt', 't2.txt'],
    3: ['ps3.txt', 'p3.txt', 'z3.txt', 'l3.txt', 'h3.txt', 'd3.txt', 't3.txt'],
  };
  const markerName = (size) => `.kocka${size}.set`;
  const kMarkerEnd = 'end';

  function open() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(kDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kTable);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  let database = null;
  async function db() {
    if (database === null) {
      database = await open();
    }
    return database;
  }

  // The stored block, empty when nothing was ever saved; null on failure.
  async function read() {
    try {
      const store = (await db()).transaction(kTable, 'readonly').objectStore(kTable);
      return await new Promise((resolve, reject) => {
        const request = store.get(kKey);
        request.onsuccess = () => resolve(request.result ?? new Uint8Array(0));
        request.onerror = () => reject(request.error);
      });
    } catch (error) {
      console.error('kocka: reading the stored positions failed', error);
      return null;
    }
  }

  // Replaces the block in one transaction; true once it has been committed.
  // afterRequest is awaited between the request and its commit (a test cuts
  // the page off there).
  async function write(bytes, afterRequest) {
    try {
      const transaction = (await db()).transaction(kTable, 'readwrite');
      const done = new Promise((resolve, reject) => {
        transaction.oncomplete = () => resolve(true);
        transaction.onerror = () => reject(transaction.error);
        transaction.onabort = () => reject(transaction.error);
      });
      transaction.objectStore(kTable).put(bytes, kKey);
      await afterRequest();
      return await done;
    } catch (error) {
      console.error('kocka: storing the positions failed', error);
      return false;
    }
  }

  function parse(bytes) {
    const files = new Map();
    const decoder = new TextDecoder('latin1');
    let at = 0;
    while (at < bytes.length) {
      const nameEnd = bytes.indexOf(0, at);
      const sizeEnd = bytes.indexOf(0, nameEnd + 1);
      if (nameEnd < 0 || sizeEnd < 0) {
        throw new Error('the stored positions are damaged');
      }
      const name = decoder.decode(bytes.subarray(at, nameEnd));
      const size = Number(decoder.decode(bytes.subarray(nameEnd + 1, sizeEnd)));
      files.set(name, bytes.slice(sizeEnd + 1, sizeEnd + 1 + size));
      at = sizeEnd + 1 + size;
    }
    return files;
  }

  function serialise(files) {
    const encoder = new TextEncoder();
    const parts = [];
    for (const [name, contents] of [...files].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
      parts.push(encoder.encode(`${name}\0${contents.length}\0`), contents);
    }
    const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // The hidden name -> name pairs of a complete marker of the size, as a
  // load reads them; null without one.
  function markedNames(files, size) {
    const marker = files.get(markerName(size));
    if (!marker) {
      return null;
    }
    const lines = new TextDecoder('latin1').decode(marker).split('\n');
    if (lines.length !== 9 || lines[7] !== kMarkerEnd || lines[8] !== '') {
      return null;
    }
    const marked = new Map();
    for (const line of lines.slice(0, 7)) {
      const [hidden, name] = line.split(' ');
      marked.set(name, hidden);
    }
    return marked;
  }

  // The seven files of a size as the game's load reads them (through a
  // complete marker, a save cut short after its commit point): [name, bytes]
  // in order; null when the set is not whole.
  function setOf(files, size) {
    const marked = markedNames(files, size);
    const set = [];
    for (const name of kSetNames[size]) {
      const hidden = marked?.get(name);
      const bytes = (hidden && files.get(hidden)) || files.get(name);
      if (!bytes) {
        return null;
      }
      set.push([name, bytes]);
    }
    return set;
  }

  // Puts a whole set of a size in the place of what stands: what a save cut
  // short left of that size (its marker and hidden files) goes, so that the
  // next load reads the files put here.
  function withSet(files, size, set) {
    const kept = new Map(files);
    kept.delete(markerName(size));
    for (const name of kept.keys()) {
      if (kSetNames[size].some((file) => name.startsWith(`.${file}.kocka-new.`))) {
        kept.delete(name);
      }
    }
    for (const [name, bytes] of set) {
      kept.set(name, bytes);
    }
    return kept;
  }

  // The size whose set a file name belongs to, or 0.
  function sizeOfName(name) {
    return [2, 3].find((size) => kSetNames[size].includes(name)) ?? 0;
  }

  return { read, write, parse, serialise, setOf, withSet, sizeOfName, kSetNames };
})();
