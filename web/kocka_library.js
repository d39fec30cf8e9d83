// The game's calls into the page (src/web/page_io.hpp), linked into the
// game's .js: each copies bytes between the game's memory and the page's
// host (page.js, Module.kockaHost), and those that wait suspend the game
// (Asyncify) until the host's promise is settled. A suspended call is made
// again when the game resumes, and handleSleep then gives the result at
// once, so everything it does is inside the callback.
mergeInto(LibraryManager.library, {
  kocka_page_write: function (bytes, size) {
    Module.kockaHost.write(HEAPU8.slice(bytes, bytes + size));
  },

  kocka_page_read: function (buffer, size, waitMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.kockaHost.read(size, waitMs).then(function (got) {
        if (typeof got === 'number') {
          wakeUp(got);
        } else {
          HEAPU8.set(got, buffer);
          wakeUp(got.length);
        }
      });
    });
  },

  kocka_page_break_pending: function () {
    return Module.kockaHost.breakPending() ? 1 : 0;
  },

  kocka_store_lock: function (exclusive, patienceMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.kockaHost.lock(exclusive !== 0, patienceMs).then(wakeUp);
    });
  },

  kocka_store_unlock: function () {
    Module.kockaHost.unlock();
  },

  kocka_store_read__deps: ['malloc'],
  kocka_store_read: function (bytesOut, sizeOut) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.kockaHost.readStore().then(function (stored) {
        if (stored === null) {
          wakeUp(1);
          return;
        }
        var copy = _malloc(Math.max(stored.length, 1));
        HEAPU8.set(stored, copy);
        HEAPU32[bytesOut >> 2] = copy;
        HEAPU32[sizeOut >> 2] = stored.length;
        wakeUp(0);
      });
    });
  },

  kocka_store_write: function (bytes, size) {
    return Asyncify.handleSleep(function (wakeUp) {
      var copy = HEAPU8.slice(bytes, bytes + size);
      Module.kockaHost.writeStore(copy).then(function (kept) {
        wakeUp(kept ? 0 : 1);
      });
    });
  },
});
