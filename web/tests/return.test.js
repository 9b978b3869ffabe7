// Coming back to the page after it was hidden (another app, the phone locked): at most one full-screen
// ad is on screen, in a level and after it, however the ads are paced; and the sounds asked for while
// nothing could be heard (before the player's first touch, or while hidden) are dropped, not played
// late when the audio starts.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const {
  ROOT, serve, launch, phonePage, frame, frames, scene, tapObject, uiRect, quietly, untilQuietly, quietMenu,
} = require("./browser.js");

const SHIPPED = JSON.parse(fs.readFileSync(path.join(ROOT, "assets", "resources", "Ad Sequence.json"), "utf8"));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server;
test.before(async () => {
  server = await serve();
});
test.after(() => {
  if (server) server.stop();
});

// The full-screen ads on screen now, by the UI dump.
async function fullScreenAds(page) {
  return page.evaluate(() => {
    window.Module.ccall("robot_game_ui_dump", null, [], []);
    return window.Module.uiDump.elements.filter((e) => e.path === "ad:Interstitial" || e.path === "ad:Rewarded").length;
  });
}

// The most full-screen ads on screen at once over `ms` of play.
async function mostAdsAtOnce(page, ms = 3000) {
  let most = 0;
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) most = Math.max(most, await fullScreenAds(page));
  return most;
}

// Another tab in front hides the page; then it is brought back.
async function awayAndBack(page) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  assert.strictEqual(await page.evaluate(() => document.visibilityState), "hidden");
  await sleep(300);
  await page.bringToFront();
  await other.close();
  await frame(page, (await frames(page)) + 5);
}

// Closes the full-screen ads on screen by their own button, the only way they close.
async function closeAds(page) {
  while ((await fullScreenAds(page)) > 0) {
    await page.evaluate(() => window.Module.ccall("robot_game_ui_dump", null, [], []));
    const [x, y, w, h] = await page.evaluate(() =>
      window.Module.uiDump.elements.find((e) => e.path === "ad:Interstitial/button" || e.path === "ad:Rewarded/button").rect);
    await page.touchscreen.tap(Math.round(x + w / 2), Math.round(y + h / 2));
    await frame(page, (await frames(page)) + 5);
  }
}

test("coming back to the page shows at most one full-screen ad, in a level and after it", async () => {
  const browser = await launch();
  try {
    const { page, record } = await phonePage(await browser.createBrowserContext());
    // No pacing at all, and an app-open ad on every return: the most ads the configuration can ask.
    const config = { ...SHIPPED, logType: "Full", interstitialPacing: { minInterval: 0, startDelay: 0 },
      appOpen: { enable: true, sequence: ["Admob"], failOver: "Orbel", minInterval: 0 } };
    await page.evaluateOnNewDocument((text) => {
      window.robotGameBeforeMain = (M) => M.FS.writeFile("/assets/resources/Ad Sequence.json", text);
    }, JSON.stringify(config));
    await page.goto(server.url);
    await scene(page, "MainMenu", 60000);
    await tapObject(page, "Canvas/MainPanel/Play");
    await tapObject(page, "Canvas/LevelSelection/Level 0");
    await scene(page, "gameplay_new");
    // The level's start asks for one as it loads.
    await page.waitForFunction(() => {
      window.Module.ccall("robot_game_ui_dump", null, [], []);
      return window.Module.uiDump.elements.some((e) => e.path === "ad:Interstitial");
    }, { timeout: 30000, polling: 100 });
    await closeAds(page);
    await tapObject(page, "UICamera/MenuCanvas/PlayBtn");
    await frame(page, (await frames(page)) + 30);

    // In play: hidden, the level pauses and its interstitial shows; back, the app-open ad waits.
    await awayAndBack(page);
    assert.ok(await uiRect(page, "UICamera/MenuCanvas/PausePanel"), "paused");
    assert.strictEqual(await mostAdsAtOnce(page), 1, "the pause's interstitial alone");
    assert.ok(record.lines.some((l) => /App-open ad not shown: the \w+ interstitial is on screen/.test(l)), "the app-open ad waited");
    // Away again with it still up: nothing over it.
    await awayAndBack(page);
    assert.strictEqual(await mostAdsAtOnce(page), 1, "still one");
    await closeAds(page);

    // After the level: its complete panel and interstitial, then away and back twice.
    assert.strictEqual(await page.evaluate(() => window.Module.ccall("robot_game_run_step", "number", ["string"],
      [JSON.stringify({ call: { object: "GameController", component: "GamePlayManager", method: "Level_Complete" } })])), 1);
    await frame(page, (await frames(page)) + 10);
    for (let i = 0; i < 2; ++i) {
      await awayAndBack(page);
      assert.ok((await mostAdsAtOnce(page)) <= 1, "at most one after the level, return " + (i + 1));
    }
    // Once none is up, nothing holds the next return's ad back (it shows if a network has one ready).
    await closeAds(page);
    const before = record.lines.length;
    await awayAndBack(page);
    assert.ok((await mostAdsAtOnce(page)) <= 1);
    const greeted = record.lines.slice(before).filter((l) => l.includes("App-open ad"));
    assert.ok(greeted.length > 0 && !greeted.some((l) => l.includes("on screen")), greeted.join("\n"));
    assert.deepStrictEqual(record.errors, []);
  } finally {
    await browser.close();
  }
});

// A script step run by the page without a gesture.
const step = (s) => "window.Module.ccall('robot_game_run_step', 'number', ['string'], [" + JSON.stringify(JSON.stringify(s)) + "])";
const CLICK = [
  { call: { object: "ClickSound", component: "AudioSource", method: "play" } },
  { call: { object: "SoundManager", component: "SoundManager", method: "PlayClickSound" } },
];

test("sounds asked for before the first touch or while the page is hidden are dropped, not played late", async () => {
  const browser = await launch({ autoplay: false });
  try {
    const { page, record, cdp } = await quietMenu(browser, server.url);
    const state = "window.Module.SDL2.audioContext.state";
    assert.strictEqual(await quietly(cdp, state), "suspended");
    // What the page sends to the speakers, block by block: the loudest sample of each. The music is
    // stopped, so only the clicks can make a sound.
    await quietly(cdp, `(() => {
      const node = window.Module.SDL2.audio.scriptProcessorNode;
      const mix = node.onaudioprocess;
      window.robotGamePeaks = [];
      node.onaudioprocess = (e) => {
        mix(e);
        let peak = 0;
        for (let c = 0; c < e.outputBuffer.numberOfChannels; ++c)
          for (const v of e.outputBuffer.getChannelData(c)) peak = Math.max(peak, Math.abs(v));
        window.robotGamePeaks.push(peak);
      };
      return true;
    })()`);
    assert.strictEqual(await quietly(cdp, step({ call: { object: "Music", component: "AudioSource", method: "stop" } })), 1);
    for (const s of CLICK) assert.strictEqual(await quietly(cdp, step(s)), 1);
    const shown = await quietly(cdp, "window.robotGameFrames");
    await untilQuietly(cdp, "window.robotGameFrames > " + (shown + 10));
    assert.strictEqual(await quietly(cdp, state), "suspended");

    // Blocks heard from the touch that lets the audio out until `ms` later.
    const heard = async (ms) => {
      await untilQuietly(cdp, state + " === 'running' && window.robotGamePeaks.length > 0", 10000);
      await sleep(ms);
      return quietly(cdp, "window.robotGamePeaks.splice(0)");
    };
    // A touch where nothing is, so it plays no click of its own.
    const vp = page.viewport();
    await page.touchscreen.tap(vp.width / 2, vp.height - 5);
    let blocks = await heard(600);
    assert.ok(blocks.length >= 3, blocks.length + " blocks mixed");
    assert.deepStrictEqual(blocks.filter((p) => p > 0), [], "silence: the clicks from before the touch were dropped");
    // The way it is measured hears a click asked for now.
    await quietly(cdp, step(CLICK[1]));
    await untilQuietly(cdp, "window.robotGamePeaks.some((p) => p > 0.01)", 10000);

    // Hidden: the audio stops; clicks asked for meanwhile are not heard on the way back.
    await sleep(600);
    await quietly(cdp, "window.robotGamePeaks.splice(0)");
    const other = await browser.newPage();
    await other.bringToFront();
    await untilQuietly(cdp, state + " === 'suspended'", 10000);
    for (const s of CLICK) assert.strictEqual(await quietly(cdp, step(s)), 1);
    await quietly(cdp, "window.robotGamePeaks.splice(0)");
    await page.bringToFront();
    await other.close();
    blocks = await heard(600);
    assert.ok(blocks.length >= 3, blocks.length + " blocks mixed");
    assert.deepStrictEqual(blocks.filter((p) => p > 0), [], "silence: the clicks from while hidden were dropped");
    assert.deepStrictEqual(record.errors, []);
  } finally {
    await browser.close();
  }
});
