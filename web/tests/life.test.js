// The game's life in a browser: its saves last across reloads and browsers on the same profile, a
// second tab plays without saving, a hidden page pauses the level it was playing, and the sound
// waits for the player's first touch.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const {
  ROOT, SITE, serve, launch, phonePage, exitStatus, frame, uiRect, tapObject, quietly, untilQuietly, quietMenu,
} = require("./browser.js");

let server;
test.before(async () => {
  server = await serve();
});
test.after(() => {
  if (server) server.stop();
});

// A profile folder of its own for one test, removed after it.
function profile(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "robot-game-profile-"));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// The JSON document a --dump run printed, one console line per line.
function dumped(lines) {
  const start = lines.indexOf("{");
  const end = lines.lastIndexOf("}");
  assert.ok(start >= 0 && end > start, "a dump was printed");
  return JSON.parse(lines.slice(start, end + 1).join("\n"));
}

// What the saves hold as the menu reads them: a short headless run that prints its state.
async function savedValues(browser) {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url + "?headless=1&scene=MainMenu&frames=5&dump=1");
  assert.strictEqual(await exitStatus(page), 0);
  await page.close();
  const prefs = dumped(record.lines).prefs;
  return Object.fromEntries(Object.entries(prefs).map(([k, v]) => [k, v.value]));
}

// Until what the page saved is in IndexedDB.
async function savesWritten(page) {
  await page.waitForFunction(() => window.robotGameSaves.idle(), { timeout: 30000, polling: 50 });
}

async function scene(page, name, timeout = 60000) {
  await page.waitForFunction((n) => window.robotGameScene === n, { timeout, polling: 50 }, name);
}

test("coins earned on the player's saves survive a reload and a new browser on the same profile", async (t) => {
  const dir = profile(t);
  let browser = await launch({ userDataDir: dir });
  try {
    const { page, record } = await phonePage(browser);
    await page.goto(server.url + "?headless=1&own-saves=1");
    assert.strictEqual(await exitStatus(page), 0);
    assert.ok(record.lines.includes("demo: level 0 completed, coins 0 -> 150, unlocked levels 0 -> 1"));
    await savesWritten(page);
    assert.deepStrictEqual(record.errors, []);
    await page.close();
    // The next page of the same browser, then a new browser on the same profile folder.
    assert.strictEqual((await savedValues(browser)).TotalEarnings, 150);
  } finally {
    await browser.close();
  }
  browser = await launch({ userDataDir: dir });
  try {
    const values = await savedValues(browser);
    assert.strictEqual(values.TotalEarnings, 150);
    assert.strictEqual(values.UnlockedLevels, 1);
  } finally {
    await browser.close();
  }
});

test("a second tab says the game is open elsewhere and never writes over the first one's saves", async (t) => {
  const browser = await launch({ userDataDir: profile(t) });
  try {
    // The first tab plays in its window and holds the saves.
    const first = await phonePage(browser);
    await first.page.goto(server.url);
    await scene(first.page, "MainMenu");
    await savesWritten(first.page);
    // The second earns coins in the demo, which it cannot keep.
    const second = await phonePage(browser);
    await second.page.goto(server.url + "?headless=1&own-saves=1&dump-full=1");
    assert.strictEqual(await exitStatus(second.page), 0);
    assert.ok(second.record.lines.some((l) => /^warning: the game is open elsewhere \(.*\); this copy plays without saving/.test(l)),
      "the log says why");
    const notice = JSON.stringify(dumped(second.record.lines)).includes(
      "The game is open elsewhere: this copy plays without saving");
    assert.ok(notice, "the menu says it");
    assert.ok(second.record.lines.includes("demo: level 0 completed, coins 0 -> 150, unlocked levels 0 -> 1"));
    assert.strictEqual(await second.page.evaluate(() => window.robotGameSaves.written), 0);
    await second.page.close();
    await first.page.close();
    const values = await savedValues(browser);
    assert.strictEqual(values.TotalEarnings || 0, 0, "the second tab's coins were never written");
    assert.strictEqual(values.FirstTime, 1, "the first tab's saves are there");
  } finally {
    await browser.close();
  }
});

test("a damaged saves file kept by the browser is moved aside and the game starts from defaults", async (t) => {
  const browser = await launch({ userDataDir: profile(t) });
  try {
    const { page, record } = await phonePage(browser);
    await page.goto(server.url + "?headless=1&scene=MainMenu&frames=5");
    assert.strictEqual(await exitStatus(page), 0);
    // Torn bytes where the saves were, as a broken disk or an old version might leave them.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open("robot-game-saves", 1);
      open.onsuccess = () => {
        const tx = open.result.transaction("files", "readwrite");
        tx.objectStore("files").put({ data: new TextEncoder().encode('{"version": 1, "values": {"TotalEar') },
          "/home/web_user/.local/share/robot-game/prefs.json");
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      };
    }));
    record.lines.length = 0;
    await page.goto(server.url);
    await scene(page, "MainMenu");
    await savesWritten(page);
    assert.ok(record.lines.some((l) => /^warning: preferences file .*prefs\.json is damaged .*moved it to .*prefs\.json\.damaged-/.test(l)),
      record.lines.join("\n"));
    const kept = await page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open("robot-game-saves", 1);
      open.onsuccess = () => {
        const keys = open.result.transaction("files").objectStore("files").getAllKeys();
        keys.onsuccess = () => resolve(keys.result.map((k) => k.split("/").pop()));
      };
    }));
    assert.ok(kept.includes("prefs.json"), "new saves: " + kept);
    assert.ok(kept.some((k) => k.startsWith("prefs.json.damaged-")), "the damaged bytes are kept: " + kept);
    assert.deepStrictEqual(record.errors, []);
  } finally {
    await browser.close();
  }
});

test("hiding the page pauses the level with its pause panel, and coming back resumes nothing, twice over", async () => {
  const browser = await launch();
  try {
    const { page, record } = await phonePage(browser);
    await page.goto(server.url);
    await scene(page, "MainMenu");
    await tapObject(page, "Canvas/MainPanel/Play");
    await tapObject(page, "Canvas/LevelSelection/Level 0");
    await scene(page, "gameplay_new");
    await tapObject(page, "UICamera/MenuCanvas/PlayBtn");
    await page.waitForFunction(() => {
      window.Module.ccall("robot_game_ui_rect", null, ["string"], ["UICamera/MenuCanvas/ObjectivePanel"]);
      return window.Module.uiRect === null;
    }, { timeout: 30000, polling: 100 });
    // Another tab comes to the front: this one is hidden, as behind another app. Twice: the second
    // time with the pause panel already up.
    for (let i = 0; i < 2; ++i) {
      const other = await browser.newPage();
      await other.bringToFront();
      assert.strictEqual(await page.evaluate(() => document.visibilityState), "hidden");
      assert.ok(await uiRect(page, "UICamera/MenuCanvas/PausePanel"), "the pause panel is up while hidden");
      await page.bringToFront();
      await other.close();
      await frame(page, (await page.evaluate(() => window.robotGameFrames)) + 10);
      assert.ok(await uiRect(page, "UICamera/MenuCanvas/PausePanel"), "still paused after coming back");
    }
    assert.deepStrictEqual(record.errors, []);
  } finally {
    await browser.close();
  }
});

test("the sound waits for the first touch, starts inside it and stops while the page is hidden", async () => {
  const browser = await launch({ autoplay: false });
  try {
    const { page, record, cdp } = await quietMenu(browser, server.url);
    const state = "window.Module.SDL2.audioContext.state";
    assert.strictEqual(await quietly(cdp, state), "suspended", "no sound before a gesture");
    const vp = page.viewport();
    await page.touchscreen.tap(vp.width / 2, vp.height - 5);
    await untilQuietly(cdp, state + " === 'running'", 10000);
    const other = await browser.newPage();
    await other.bringToFront();
    await untilQuietly(cdp, state + " === 'suspended'", 10000);
    await page.bringToFront();
    await other.close();
    await untilQuietly(cdp, state + " === 'running'", 10000);
    const warnings = record.lines.filter((l) => /AudioContext was not allowed to start/.test(l));
    assert.ok(warnings.length <= 2, warnings.length + " warnings about the audio");
    assert.deepStrictEqual(record.errors, []);
  } finally {
    await browser.close();
  }
});

// Until the page's service worker is running this version with every file kept.
async function keptOffline(page, timeout = 60000) {
  await page.waitForFunction(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    return !!(reg && reg.active && reg.active.state === "activated" &&
              (await caches.has("robot-game-" + window.robotGameVersion)));
  }, { timeout, polling: 200 });
}

// A copy of the built site that a test may change, served on a port of its own.
async function siteCopy(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "robot-game-site-"));
  fs.cpSync(SITE, dir, { recursive: true });
  const own = await serve(dir);
  t.after(() => {
    own.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  return { dir, own };
}

test("after one visit the game reaches its menu with no network", async (t) => {
  const { own } = await siteCopy(t);
  const browser = await launch({ userDataDir: profile(t) });
  try {
    const { page, record } = await phonePage(browser);
    await page.goto(own.url);
    await scene(page, "MainMenu");
    await keptOffline(page);
    await page.setOfflineMode(true);
    own.stop();
    await page.reload();
    await scene(page, "MainMenu");
    await frame(page, 10);
    // The tab's icon is fetched by the browser itself, at times past the service worker; offline that
    // one fetch fails whatever the game keeps (the same icon is in the kept files).
    const tabIcon = record.errors.some((e) => e.startsWith("request:") && e.includes("/icon-192.png "));
    let ours = record.errors.filter((e) => !(e.startsWith("request:") && e.includes("/icon-192.png ")));
    if (tabIcon) {
      const i = ours.indexOf("console: Failed to load resource: net::ERR_INTERNET_DISCONNECTED");
      if (i >= 0) ours = ours.filter((_, n) => n !== i);
    }
    assert.deepStrictEqual(ours, []);
  } finally {
    await browser.close();
  }
});

test("a new version of the site replaces the kept one after one reload", async (t) => {
  const { dir, own } = await siteCopy(t);
  const browser = await launch({ userDataDir: profile(t) });
  try {
    const { page } = await phonePage(browser);
    await page.goto(own.url);
    await scene(page, "MainMenu");
    await keptOffline(page);
    const first = await page.evaluate(() => window.robotGameVersion);
    // A new build: one file changed, the version stamped anew.
    fs.appendFileSync(path.join(dir, "index.html"), "<!-- the next build -->\n");
    const second = execFileSync("python3", [path.join(ROOT, "web", "stamp_site.py"), dir], { encoding: "utf8" }).trim();
    assert.notStrictEqual(second, first);
    await page.reload();
    await scene(page, "MainMenu");
    assert.strictEqual(await page.evaluate(() => window.robotGameVersion), second, "one reload runs the new version");
    // Chrome looks for the new worker while no game runs in the page (with one running the check
    // waits about a minute on this machine): a page that stops at once lets it.
    const quiet = await phonePage(browser);
    await quiet.page.goto(own.url + "?scene=Nope");
    await page.close();
    await quiet.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await quiet.page.waitForFunction(async (v) => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!(reg && reg.active && reg.active.state === "activated" && (await caches.has("robot-game-" + v)));
    }, { timeout: 120000, polling: 200 }, second);
    const kept = await quiet.page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith("robot-game-")));
    assert.ok(kept.includes("robot-game-" + second) && kept.length <= 2, kept.join(", "));
    // And it is the one kept: without the network the new version starts.
    await quiet.page.setOfflineMode(true);
    own.stop();
    await quiet.page.goto(own.url);
    await scene(quiet.page, "MainMenu");
    assert.strictEqual(await quiet.page.evaluate(() => window.robotGameVersion), second);
  } finally {
    await browser.close();
  }
});

test("a browser without WebGL 2 says so instead of loading the game", async () => {
  const browser = await launch();
  try {
    const { page, record } = await phonePage(browser);
    await page.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
      };
    });
    const asked = [];
    page.on("request", (r) => asked.push(r.url()));
    await page.goto(server.url);
    assert.match(await page.$eval("#status", (e) => e.textContent), /WebGL 2/);
    assert.ok(!asked.some((u) => /robot-game\.(wasm|data)/.test(u)), "nothing large was downloaded");
    assert.ok(record.lines.some((l) => l.startsWith("robot-game: This game draws with WebGL 2")));
  } finally {
    await browser.close();
  }
});

test("the loading bar fills while the .wasm and the .data download", async () => {
  const browser = await launch();
  try {
    const { page } = await phonePage(browser);
    const cdp = await page.createCDPSession();
    // A slow line, so the bar is seen part way.
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: 20, downloadThroughput: 8 * 1024 * 1024, uploadThroughput: 1024 * 1024,
    });
    await page.goto(server.url);
    const seen = new Set();
    while (!(await page.evaluate(() => window.robotGameStarted !== undefined))) {
      seen.add(await page.$eval("#progress", (e) => Number(e.getAttribute("aria-valuenow"))));
      await new Promise((r) => setTimeout(r, 50));
    }
    const steps = [...seen].sort((a, b) => a - b);
    assert.ok(steps.some((v) => v > 0 && v < 100), "part way: " + steps);
    assert.ok(steps[steps.length - 1] >= 95, "nearly full before the start: " + steps);
    assert.strictEqual(await page.$eval("#progress", (e) => e.style.display), "none", "gone once the game starts");
  } finally {
    await browser.close();
  }
});

test("the first tap asks for full screen, leaving it changes nothing, and a store link opens its web page", async () => {
  const browser = await launch();
  try {
    const { page, record } = await phonePage(browser);
    await page.evaluateOnNewDocument(() => {
      window.robotGameOpened = [];
      window.open = (url) => {
        window.robotGameOpened.push(url);
        return null;
      };
    });
    await page.goto(server.url);
    await scene(page, "MainMenu");
    await frame(page, 10);
    await tapObject(page, "Canvas/MainPanel/MoreGames");
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 10000 });
    await page.waitForFunction(() => window.robotGameOpened.length > 0, { timeout: 10000 });
    assert.deepStrictEqual(await page.evaluate(() => window.robotGameOpened),
      ["https://store.example.com/search?q=pub:Example%20Robot%20Studio"]);
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 10000 });
    await frame(page, (await page.evaluate(() => window.robotGameFrames)) + 10);
    assert.ok(await uiRect(page, "Canvas/MainPanel/Play"), "the menu is as it was");
    assert.strictEqual(await page.evaluate(() => window.robotGameScene), "MainMenu");
    assert.deepStrictEqual(record.errors, []);
  } finally {
    await browser.close();
  }
});
