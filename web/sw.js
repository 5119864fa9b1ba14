// The service worker: serves the game's files from the browser's cache storage, so that after the
// first visit it starts and plays with no network.
//
// One cache ("garagepals") holds every file under its versioned name (page.js?v=..., the table
// below, which scripts/web_site.py writes from the files' contents). The page puts in what it
// fetches itself (the program and the packs this device uses) and its own files; the worker
// fetches nothing the page has, so a first visit downloads each file once.
//
// An update is a new sw.js with a new table. Installing it fetches only the files whose versions
// changed: the page's own files, and of the program and packs only those this device keeps (a
// phone that never used the 2x pictures does not get them now either). The new version waits
// while the game runs and takes over at the next start (the page asks it to, then loads again);
// taking over drops the files of older versions.
'use strict';
var SITE = @SITE@;
var CACHE = 'garagepals';
var scope = new URL(self.registration.scope);

// The program and the packs: fetched by the page, only those this device uses.
function loadedByThePage(name) { return /^garagepals[^/]*\.(js|wasm|data)$/.test(name); }

function keyOf(name) { return new URL(name + '?v=' + SITE.files[name].v, scope).href; }

// A request's file name within the game's folder ("index.html" for the folder itself), or null.
function nameOf(url) {
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return null;
  var name = url.pathname.slice(scope.pathname.length);
  return name === '' ? 'index.html' : name;
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.keys().then(function (requests) {
      var kept = {};  // name -> true once any version of it is kept
      var have = {};  // versioned url -> true
      requests.forEach(function (r) {
        var name = nameOf(new URL(r.url));
        if (name) kept[name] = true;
        have[r.url] = true;
      });
      var wanted = Object.keys(SITE.files).filter(function (name) {
        return !have[keyOf(name)] && (!loadedByThePage(name) || kept[name]);
      });
      return Promise.all(wanted.map(function (name) {
        // The folder's own page is fetched by its bare name; a versioned name is one file's for good.
        var from = name === 'index.html' ? new URL('index.html', scope).href : keyOf(name);
        return fetch(from, { cache: name === 'index.html' ? 'no-cache' : 'default' }).then(function (r) {
          if (!r.ok) throw new Error(name + ': ' + r.status);
          return cache.put(keyOf(name), r);
        });
      }));
    });
  }));
});

self.addEventListener('message', function (event) {
  if (event.data && event.data.type === 'take-over') self.skipWaiting();
});

// Taking over: the files of other versions go.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.keys().then(function (requests) {
      return Promise.all(requests.filter(function (r) {
        var name = nameOf(new URL(r.url));
        return !name || !SITE.files[name] || r.url !== keyOf(name);
      }).map(function (r) { return cache.delete(r); }));
    });
  }).then(function () { return self.clients.claim(); }));
});

// The game's files come from the cache: a page, whatever its query, is this version's index.html;
// a file asked for by its bare name (an icon the manifest names) or this version's name is this
// version's; any other version only as kept. Anything else, such as a test's script, and anything
// not kept, comes from the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var name = nameOf(url);
  if (!name || !SITE.files[name] || (request.mode === 'navigate' && name !== 'index.html')) return;
  var v = url.searchParams.get('v');
  var key = name === 'index.html' || !v || v === SITE.files[name].v ? keyOf(name) : request.url;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key).then(function (hit) { return hit || fetch(request); });
  }).catch(function () { return fetch(request); }));
});
