// The page's downloads: the program (garagepals.js, garagepals.wasm) and the asset packs, each
// fetched once under its own version (window.GaragePalsSite, written into index.html by
// scripts/web_site.py) and kept in the browser's cache storage, where the next visit, online or
// not, finds it. The service worker (sw.js) serves the same cache.
//
// - get(name) gives a file's bytes: from the cache when it is there, else from the network, with
//   the bytes received counted for the progress bar. A pack is checked whole (its size, its
//   layout and, where the browser can hash, its digest); a damaged or cut short one is fetched
//   again once from the network, and what is still whole of it is used after one message.
// - keepShell() puts the page's own files (index.html and its scripts, the manifest, the icons),
//   which the browser has just fetched, into the cache too, from the browser's HTTP cache: nothing
//   is downloaded twice.
// - A browser that cannot keep the files (no cache storage, a full or tiny quota) gets one message
//   with a picture: the game plays on, but this visit's files are not kept for offline play.
//
// Packs (see scripts/web_site.py): "GPPACK1\n", the index length (4 bytes little-endian), a JSON
// index [[path, size], ...], then the files' bytes in that order. unpack() writes them into the
// program's file system; each file is a view into the downloaded bytes, not a copy.
var GaragePalsLoader = (function () {
  'use strict';
  var site = window.GaragePalsSite || { version: 'unbuilt', files: {} };
  // The page itself is kept under the site's version.
  if (!site.files['index.html']) site.files['index.html'] = { v: site.version };
  var CACHE = 'garagepals';
  var MAGIC = 'GPPACK1\n';
  var expected = 0;   // bytes this visit downloads, once known
  var received = 0;
  var onProgress = function () {};
  var cacheBroken = false;
  var troubled = false;  // a pack arrived damaged

  function versioned(name) {
    var f = site.files[name];
    return f ? name + '?v=' + f.v : name;
  }

  function openCache() {
    if (!window.caches || cacheBroken) return Promise.resolve(null);
    return caches.open(CACHE).catch(function (e) {
      cannotKeep(e);
      return null;
    });
  }

  // One message, with its picture, the first time a file cannot be kept.
  function cannotKeep(error) {
    if (cacheBroken) return;
    cacheBroken = true;
    console.warn('garagepals: the game\'s files cannot be kept: ' + error);
    GaragePalsPage.message('This browser cannot keep the game\'s files (' + (error && error.name || error) +
                           '): it plays now, but not offline, and the next visit downloads it again.',
                           'offline-picture');
  }

  function keep(cache, url, bytes, type) {
    if (!cache || cacheBroken) return Promise.resolve();
    var headers = { 'Content-Type': type || 'application/octet-stream', 'Content-Length': String(bytes.length) };
    return cache.put(url, new Response(bytes, { headers: headers })).catch(cannotKeep);
  }

  function progress(n) {
    received += n;
    onProgress(expected > 0 ? Math.min(1, received / expected) : 0);
  }

  // The body of a response, read as it arrives (for the progress bar).
  function readAll(response, size) {
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function (b) { progress(b.byteLength); return new Uint8Array(b); });
    }
    var reader = response.body.getReader();
    var chunks = [], total = 0;
    function next() {
      return reader.read().then(function (r) {
        if (r.done) return;
        chunks.push(r.value);
        total += r.value.length;
        progress(r.value.length);
        return next();
      });
    }
    return next().then(function () {
      if (chunks.length === 1) return chunks[0];
      var all = new Uint8Array(total), at = 0;
      chunks.forEach(function (c) { all.set(c, at); at += c.length; });
      return all;
    }, function (e) {
      // Cut short: what arrived is handed on, and the check below tells.
      console.warn('garagepals: the download of ' + (size ? size + ' bytes' : 'a file') + ' broke off: ' + e);
      var all = new Uint8Array(total), at = 0;
      chunks.forEach(function (c) { all.set(c, at); at += c.length; });
      return all;
    });
  }

  function fromNetwork(name, reload) {
    return fetch(versioned(name), { cache: reload ? 'reload' : 'default' }).then(function (r) {
      if (!r.ok) throw new Error(name + ': ' + r.status + ' ' + r.statusText);
      return readAll(r, site.files[name] && site.files[name].size);
    });
  }

  // Whether the bytes are the file the site lists (its size, and its digest where one is listed
  // and the browser can hash); resolves true or false.
  function whole(name, bytes) {
    var f = site.files[name];
    if (!f) return Promise.resolve(true);
    if (bytes.length !== f.size) return Promise.resolve(false);
    if (!f.sha256 || !window.crypto || !crypto.subtle) return Promise.resolve(true);
    return crypto.subtle.digest('SHA-256', bytes).then(function (d) {
      var hex = Array.prototype.map.call(new Uint8Array(d), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
      return hex === f.sha256;
    }, function () { return true; });
  }

  // The bytes of one file of the site (a promise).
  function get(name, type) {
    var url = versioned(name);
    return openCache().then(function (cache) {
      var hit = cache ? cache.match(url).catch(function () { return null; }) : Promise.resolve(null);
      return hit.then(function (r) {
        if (r) {
          return r.arrayBuffer().then(function (b) {
            var bytes = new Uint8Array(b);
            progress(bytes.length);
            return whole(name, bytes).then(function (ok) {
              if (ok) return bytes;
              cache.delete(url);
              return download(cache, name, type, true);
            });
          });
        }
        return download(cache, name, type, false);
      });
    });
  }

  function download(cache, name, type, again) {
    return fromNetwork(name, again).then(function (bytes) {
      return whole(name, bytes).then(function (ok) {
        if (ok) {
          keep(cache, versioned(name), bytes, type);
          return bytes;
        }
        if (!again) return download(cache, name, type, true);
        troubled = true;
        GaragePalsPage.message('The game\'s file ' + name + ' arrived damaged or cut short, twice: the game ' +
                               'starts with what arrived whole. Reloading the page may mend it.');
        return bytes;
      });
    });
  }

  // The page's own files, from the browser's HTTP cache where it keeps them, into the cache storage.
  function keepShell() {
    return openCache().then(function (cache) {
      if (!cache) return;
      var names = Object.keys(site.files).filter(function (n) { return !loadedByThePage(n); });
      return Promise.all(names.map(function (name) {
        var url = versioned(name);
        return cache.match(url).then(function (hit) {
          if (hit) return;
          // index.html is the document the browser has just loaded, whatever its query.
          var from = name === 'index.html' ? location.href.split('#')[0] : url;
          return fetch(from, { cache: 'force-cache' }).then(function (r) {
            if (r.ok) return cache.put(url, r);
          });
        });
      })).catch(cannotKeep);
    });
  }

  // The program and the packs: the page fetches these itself, only those this device uses.
  function loadedByThePage(name) { return /^garagepals[^/]*\.(js|wasm|data)$/.test(name); }

  // The files of a pack written into FS under their paths; returns how many. A damaged pack gives
  // the files that lie whole in it.
  function unpack(FS, bytes, name) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    var magic = bytes.length >= 12 ? String.fromCharCode.apply(null, bytes.subarray(0, 8)) : '';
    if (magic !== MAGIC) {
      troubled = true;
      GaragePalsPage.message('The game\'s file ' + name + ' is not one of its packs: its pictures or sounds are missing.');
      return 0;
    }
    var headLength = view.getUint32(8, true);
    var index;
    try {
      index = JSON.parse(new TextDecoder().decode(bytes.subarray(12, 12 + headLength)));
    } catch (e) {
      troubled = true;
      GaragePalsPage.message('The game\'s file ' + name + ' is damaged: its pictures or sounds are missing.');
      return 0;
    }
    var at = 12 + headLength, made = {}, count = 0;
    for (var i = 0; i < index.length; ++i) {
      var path = String(index[i][0]), size = Number(index[i][1]);
      if (!(size >= 0) || at + size > bytes.length || path.indexOf('/assets/') !== 0 || path.indexOf('..') >= 0) break;
      var dir = path.substring(0, path.lastIndexOf('/'));
      if (!made[dir]) {
        FS.mkdirTree(dir);
        made[dir] = true;
      }
      FS.createDataFile(dir, path.substring(dir.length + 1), bytes.subarray(at, at + size), true, true, true);
      at += size;
      ++count;
    }
    return count;
  }

  // Bytes still to come for these files (the progress bar's whole).
  function expect(names) {
    names.forEach(function (n) { if (site.files[n]) expected += site.files[n].size; });
  }

  return {
    site: site,
    versioned: versioned,
    get: get,
    expect: expect,
    keepShell: keepShell,
    unpack: unpack,
    cannotKeep: cannotKeep,
    troubled: function () { return troubled; },
    set onProgress(f) { onProgress = f; },
  };
})();
