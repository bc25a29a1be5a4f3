// The page offline: this build's files, fetched into a cache named after the build, are
// what the page gets when the network does not answer. A new build is a new cache name
// (this file changes with it), and the old cache goes once the new one is complete.
'use strict';
const CACHE = 'map-explorer-@VERSION@';
const FILES = [@FILES@];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('map-explorer-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});
// The network first, so a served page is always the newest; the cache when it fails.
self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(fetch(req).catch(() =>
    caches.open(CACHE).then((c) => c.match(req, { ignoreSearch: true })).then((hit) => {
      if (hit) return hit;
      // A navigation to the page under any query is the page.
      if (req.mode === 'navigate') return caches.open(CACHE).then((c) => c.match('./'));
      return Response.error();
    })));
});
