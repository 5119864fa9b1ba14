// The service worker: keeps every file of the game, so that after the first visit it starts and
// plays with no network. scripts/web.sh writes the list of files and a version made from their
// contents below; a new build therefore installs a new cache and drops the old one.
'use strict';
var VERSION = '@VERSION@';
var FILES = ['./'].concat(/* files: */ @FILES@);
var CACHE = 'garagepals-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // cache: 'reload' skips the browser's HTTP cache, so the files kept are this build's.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf('garagepals-') === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The game's own files come from the cache (the page whatever its query); anything else, such
// as a test's script, from the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
