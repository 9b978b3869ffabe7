// Keeps the game's files in the browser, so that it starts with no network after one visit. Each
// build is a version named by a hash of its files (web/stamp_site.py writes it here and in
// launch.js); a new version is fetched whole into a cache of its own before it is used, so a page
// never runs half of one version and half of another.
//
// The page itself (its address, launch.js, saves.js...) is asked of the network first and comes
// from the cache only when there is none, so one reload online gives a new version. The large
// files the page asks for carry its version ("robot-game.wasm?v=..."), and come from that
// version's cache: a page keeps its own version to the end even when a newer one arrives meanwhile.
"use strict";

const VERSION = "dev";
const FILES = ["./"];
const PREFIX = "robot-game-";
const CACHE = PREFIX + VERSION;
// How long the page waits for the network before it starts from the cache.
const NETWORK_WAIT_MS = 4000;

self.addEventListener("install", (event) => {
  // Every file or none: a version that cannot be cached whole leaves the one before in place.
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  // The version before stays for a page that is still loading it; older ones go.
  event.waitUntil(
    caches.keys().then((keys) => {
      const ours = keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE);
      return Promise.all(ours.slice(0, -1).map((k) => caches.delete(k)));
    }),
  );
});

function fromNetwork(request) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("no answer")), NETWORK_WAIT_MS);
    fetch(request).then(
      (response) => {
        clearTimeout(timer);
        resolve(response);
      },
      (error) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

async function cached(name, request) {
  if (!(await caches.has(name))) return undefined;
  return (await caches.open(name)).match(request, { ignoreSearch: true });
}

async function answer(request, version) {
  if (version) {
    const hit = await cached(PREFIX + version, request);
    if (hit) return hit;
    return fetch(request);
  }
  try {
    return await fromNetwork(request);
  } catch (error) {
    const hit = await cached(CACHE, request);
    if (hit) return hit;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  event.respondWith(answer(request, url.searchParams.get("v")));
});
