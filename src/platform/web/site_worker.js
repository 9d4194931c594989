// The site's service worker (sw.js): the page's files kept in the browser,
// so that the page, once loaded, runs with the network off. The build
// writes sw.js from this file (cmake/web-site-worker.cmake), with the
// site's files and their SHA-256 digests in SITE_FILES and the build's name
// (a digest of that list) in SITE_BUILD, so that every new build of the
// site is a new service worker.
//
// One cache per build and scope, filled whole or not at all: a file whose
// bytes are not the build's (a host half way through an upload, a stale
// HTTP cache) fails the install, and the build before goes on serving its
// own files. A new build waits until the page asks it to take over (the
// page then reloads) or until no page of the old one is open; then the
// caches of older builds of this scope go. The page's requests for the
// site's files are answered from the cache, any other request goes to the
// network untouched.
'use strict';

const SITE_BUILD = '@SITE_BUILD@';
// [name, SHA-256 of its bytes in hex], names relative to the scope.
const SITE_FILES = [/* @SITE_FILES@ */];

const CACHE_PREFIX = 'sievebench-site ' + self.registration.scope + ' ';
const CACHE = CACHE_PREFIX + SITE_BUILD;
const NAMES = new Set(SITE_FILES.map(([name]) => name));

function hexOf(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(name, digest) {
  // Past the browser's HTTP cache, which may hold an older build's file.
  const response = await fetch(new Request(name, { cache: 'reload' }));
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const got = hexOf(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (got !== digest) throw new Error(name + ' is not this build\'s');
  return response;
}

async function install() {
  const responses = await Promise.all(SITE_FILES.map(([name, digest]) => fetchChecked(name, digest)));
  // Written only once every file has come whole; a failure on the way
  // leaves no cache of this build behind.
  await caches.delete(CACHE);
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(responses.map((response, i) => cache.put(SITE_FILES[i][0], response)));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

async function dropOlderBuilds() {
  for (const name of await caches.keys()) {
    if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
  }
}

// The name of a request's file relative to the scope, the scope itself
// being index.html; null for any other address. A query is no file of the
// site, except on the page's own address (a link's tracking tail, say).
function nameOf(request) {
  const scope = self.registration.scope;
  const url = new URL(request.url);
  if (url.search !== '' && request.mode !== 'navigate') return null;
  const address = url.origin + url.pathname;
  if (!address.startsWith(scope)) return null;
  const name = address.slice(scope.length);
  return name === '' ? 'index.html' : name;
}

async function fromCache(request, name) {
  const cache = await caches.open(CACHE);
  const cached = await cache.match(name);
  return cached || fetch(request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(install());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOlderBuilds());
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const name = nameOf(event.request);
  if (name === null || !NAMES.has(name)) return;
  event.respondWith(fromCache(event.request, name));
});
