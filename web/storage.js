// The game's persistent files in the browser: settings and saved pictures, one IndexedDB record
// per file, keyed by its path in the page's file system (under /save/).
//
// - Before the game starts, load() copies every record into the file system, where the game
//   reads them as files.
// - Each time the game writes a file whole (it never writes part of one), put() stores the whole
//   file as one record in one transaction. A transaction either completes or leaves the old
//   record untouched, so a reload or a closed tab in the middle of a save never leaves half a
//   file, and the settings are never lost.
// - A browser that refuses storage (some private modes), or a full one, gets one message; the
//   game plays on and keeps its files for this visit only.
var GaragePalsStorage = (function () {
  'use strict';
  var DB_NAME = 'garagepals';
  var STORE = 'files';
  var OPEN_TIMEOUT_MS = 4000;
  var db = null;
  var pending = 0;
  var waiters = [];
  var told = {};

  function tell(kind, text) {
    if (told[kind]) return;
    told[kind] = true;
    GaragePalsPage.message(text);
  }

  function settle() {
    if (pending !== 0) return;
    var w = waiters;
    waiters = [];
    w.forEach(function (resolve) { resolve(); });
  }

  function open() {
    return new Promise(function (resolve) {
      var done = false;
      function finish(result, why) {
        if (done) return;
        done = true;
        if (!result) {
          console.warn('garagepals: storage refused: ' + why);
          tell('refused', 'This browser keeps nothing for the game (private mode?): it plays on, but ' +
               'settings and pictures last only until the page is closed.');
        }
        resolve(result);
      }
      var timer = setTimeout(function () { finish(null, 'no answer from IndexedDB'); }, OPEN_TIMEOUT_MS);
      try {
        if (!window.indexedDB) throw new Error('no IndexedDB');
        var request = indexedDB.open(DB_NAME, 1);
        request.onupgradeneeded = function () { request.result.createObjectStore(STORE); };
        request.onsuccess = function () { clearTimeout(timer); finish(request.result, ''); };
        request.onerror = function () { clearTimeout(timer); finish(null, String(request.error)); };
        request.onblocked = function () { clearTimeout(timer); finish(null, 'blocked by another tab'); };
      } catch (e) {
        clearTimeout(timer);
        finish(null, String(e));
      }
    });
  }

  function mkdirs(FS, path) {
    var dir = path.substring(0, path.lastIndexOf('/'));
    if (dir) FS.mkdirTree(dir);
  }

  // Copies every stored file into FS; resolves when they are all there (or storage is refused).
  function load(FS) {
    return open().then(function (opened) {
      db = opened;
      if (!db) return;
      return new Promise(function (resolve) {
        var tx;
        try {
          tx = db.transaction(STORE, 'readonly');
        } catch (e) {
          tell('refused', 'The game could not read what it kept in this browser: it starts afresh.');
          resolve();
          return;
        }
        var cursor = tx.objectStore(STORE).openCursor();
        cursor.onsuccess = function () {
          var c = cursor.result;
          if (!c) return;
          var path = String(c.key);
          if (path.indexOf('/save/') === 0 && c.value instanceof Uint8Array) {
            try {
              mkdirs(FS, path);
              FS.writeFile(path, c.value);
            } catch (e) {
              console.warn('garagepals: cannot restore ' + path + ': ' + e);
            }
          }
          c.continue();
        };
        tx.oncomplete = function () { resolve(); };
        tx.onerror = tx.onabort = function () {
          tell('read', 'The game could not read everything it kept in this browser.');
          resolve();
        };
      });
    });
  }

  function put(path, bytes) {
    change(function (store) { store.put(bytes, path); });
  }

  // The record moves in one transaction: the old name and the new never both or neither hold it.
  function rename(from, to) {
    change(function (store) {
      var read = store.get(from);
      read.onsuccess = function () {
        if (read.result !== undefined && to) store.put(read.result, to);
        store.delete(from);
      };
    });
  }

  function change(what) {
    if (!db) return;
    var tx;
    try {
      tx = db.transaction(STORE, 'readwrite');
      what(tx.objectStore(STORE));
    } catch (e) {
      failed(e);
      return;
    }
    pending++;
    tx.oncomplete = function () { pending--; settle(); };
    tx.onabort = tx.onerror = function () {
      failed(tx.error);
      pending--;
      settle();
    };
  }

  function failed(error) {
    var name = error && error.name;
    if (name === 'QuotaExceededError') {
      tell('full', 'The browser\'s storage is full: the game plays on, but it cannot keep new pictures ' +
           'or settings until some space is freed.');
    } else {
      tell('write', 'The game could not keep a file in this browser (' + (error ? error : 'unknown error') +
           '): it plays on.');
    }
  }

  // Resolves once every write started so far has completed or failed.
  function idle() {
    return new Promise(function (resolve) {
      waiters.push(resolve);
      settle();
    });
  }

  return {
    load: load,
    put: put,
    rename: rename,
    idle: idle,
    available: function () { return db !== null; },
  };
})();
