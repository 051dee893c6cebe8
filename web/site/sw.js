// The site offline: every file of this version is cached at install, and
// asked of the cache first; a new version (another list or content, so
// another name) replaces the cache of the old one once it is installed.
'use strict';
const version = 'zindrako-@VERSION@';
const files = [@FILES@];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(version).then((c) => c.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
                  .then((names) => Promise.all(names.filter((n) => n !== version).map((n) => caches.delete(n))))
                  .then(() => self.clients.claim()));
});

// The options in a page's address do not make another page.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== location.origin) return;
  e.respondWith(caches.open(version).then((c) => c.match(e.request, { ignoreSearch: true }))
                    .then((hit) => hit || fetch(e.request)));
});
