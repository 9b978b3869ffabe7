// The layout on landscape phones from 19.5:9 to 21:9 and a 4:3 tablet, each with a notch's 44 CSS
// pixels kept clear on the left and on the right (the page's test hook for env(safe-area-inset-*)): by
// the UI dump's numbers, the menu, the HUD in a fight and the complete panel keep every element inside
// the safe area, no two tap targets overlap or touch, and every one is a thumb's size. A phone turned
// upright shows the turn screen and the level's clock stands still until it is turned back. Screenshots
// of each go to docs/screenshots when ROBOT_GAME_WEB_SCREENSHOTS names that folder.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const { phonePage, frame, uiRect, tapObject, siteAndBrowser, scene, frames } = require("./browser.js");

const SHOTS = process.env.ROBOT_GAME_WEB_SCREENSHOTS;
const INSET = 44;
const TARGET = 48;
const GAP = 8;
const TEXT = 12;

const PROFILES = [
  { name: "phone_19x9", width: 844, height: 390, scale: 3 },
  { name: "phone_21x9", width: 932, height: 430, scale: 3 },
  { name: "phone_18x9", width: 740, height: 360, scale: 3 },
  { name: "tablet_4x3", width: 1024, height: 768, scale: 2 },
];

function profile(p, landscape = true) {
  const [width, height] = landscape ? [p.width, p.height] : [p.height, p.width];
  return {
    viewport: { width, height, deviceScaleFactor: p.scale, isMobile: true, hasTouch: true, isLandscape: landscape },
    userAgent: "Mozilla/5.0 (Linux; Android 14; Mobile; robot-game browser test) AppleWebKit/537.36 (KHTML, like Gecko) Mobile",
  };
}

const run = siteAndBrowser(test);

async function dump(page) {
  return page.evaluate(() => {
    window.Module.ccall("robot_game_ui_dump", null, [], []);
    return window.Module.uiDump;
  });
}

async function runStep(page, step) {
  return page.evaluate((s) => window.Module.ccall("robot_game_run_step", "number", ["string"], [s]), JSON.stringify(step));
}

// Every rule the dump breaks, one line each. What lies under a later backdrop that swallows taps is
// out of reach and not checked; full-screen backdrops themselves cover the whole screen on purpose.
function problems(d) {
  const all = d.elements;
  let first = 0;
  all.forEach((e, i) => {
    if (e.fill && e.blocks) first = i;
  });
  const [sx, sy, sw, sh] = d.screen.safe;
  const out = [];
  const taps = [];
  const describe = (e) => e.path + " " + JSON.stringify(e.rect);
  for (const e of all.slice(first)) {
    if (e.fill) continue;
    const [x, y, w, h] = e.rect;
    if (x < sx - 0.5 || y < sy - 0.5 || x + w > sx + sw + 0.5 || y + h > sy + sh + 0.5)
      out.push("outside the safe area: " + describe(e));
    if (e.tap) {
      taps.push(e);
      if (w < TARGET || h < TARGET) out.push("smaller than a thumb: " + describe(e));
    }
    if (e.text !== undefined && e.font < TEXT) out.push("text too small: " + describe(e));
  }
  for (let i = 0; i < taps.length; ++i)
    for (let j = i + 1; j < taps.length; ++j) {
      const [ax, ay, aw, ah] = taps[i].rect;
      const [bx, by, bw, bh] = taps[j].rect;
      const gap = Math.max(bx - (ax + aw), ax - (bx + bw), by - (ay + ah), ay - (by + bh));
      if (gap < GAP) out.push("too close (" + gap.toFixed(1) + " px): " + describe(taps[i]) + " and " + describe(taps[j]));
    }
  return out;
}

async function checkLayout(page, what, p) {
  const d = await dump(page);
  assert.ok(d, "the page answers with a UI dump");
  assert.deepStrictEqual([d.screen.width, d.screen.height], [p.width, p.height], what + ": the screen is the viewport");
  assert.deepStrictEqual(d.screen.safe, [INSET, 0, p.width - 2 * INSET, p.height], what + ": the safe area");
  assert.ok(d.elements.some((e) => e.tap), what + ": something to tap");
  assert.deepStrictEqual(problems(d), [], what);
  return d;
}

async function shot(page, name) {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, name + ".png") });
}

// Waits until the dump shows an element whose path starts with `prefix`.
async function shown(page, prefix, timeout = 30000) {
  await page.waitForFunction(
    (pre) => {
      window.Module.ccall("robot_game_ui_dump", null, [], []);
      const d = window.Module.uiDump;
      return d && d.elements.some((e) => e.path.startsWith(pre));
    },
    { timeout, polling: 200 },
    prefix,
  );
}

async function clockText(page) {
  const d = await dump(page);
  const clock = d.elements.find((e) => e.path === "HUD/Clock");
  return clock ? clock.text : null;
}

// From the menu into level 0, past its START.
async function startLevel(page) {
  await tapObject(page, "Canvas/MainPanel/Play");
  await tapObject(page, "Canvas/LevelSelection/Level 0");
  await scene(page, "gameplay_new");
  await tapObject(page, "UICamera/MenuCanvas/PlayBtn");
  await page.waitForFunction(
    () => {
      window.Module.ccall("robot_game_ui_rect", null, ["string"], ["UICamera/MenuCanvas/ObjectivePanel"]);
      return window.Module.uiRect === null;
    },
    { timeout: 30000, polling: 100 },
  );
}

async function openPage(p) {
  const { page, record } = await phonePage(run.browser, profile(p));
  await page.goto(run.server.url);
  await page.waitForFunction(() => window.Module !== undefined);
  await page.evaluate((inset) => {
    window.Module.safeAreaOverride = { left: inset, right: inset, top: 0, bottom: 0 };
  }, INSET);
  await scene(page, "MainMenu", 60000);
  await frame(page, (await frames(page)) + 20);
  return { page, record };
}

for (const p of PROFILES) {
  test(p.name + " " + p.width + "x" + p.height + ": the menu, the HUD in a fight and the complete panel fit its safe area", async () => {
    const { page, record } = await openPage(p);
    await checkLayout(page, "menu", p);
    await shot(page, "layout_" + p.name + "_menu");

    await startLevel(page);
    await frame(page, (await frames(page)) + 60);
    const hud = await checkLayout(page, "HUD in a fight", p);
    // Touch is the input in use: the on-screen controls carry no key hints.
    const labels = hud.elements.filter((e) => e.text !== undefined).map((e) => e.text);
    assert.ok(!labels.some((t) => /\[(Ctrl|F|Esc)\]/.test(t)), "no key hints after touches: " + labels.join(" | "));
    await shot(page, "layout_" + p.name + "_hud");

    assert.strictEqual(await runStep(page, { call: { object: "GameController", component: "GamePlayManager", method: "Level_Complete" } }), 1);
    await shown(page, "UICamera/MenuCanvas/LevelCompletePanel/Next");
    await frame(page, (await frames(page)) + 10);
    await checkLayout(page, "complete panel", p);
    await shot(page, "layout_" + p.name + "_complete");
    assert.deepStrictEqual(record.errors, []);
    await page.close();
  });
}

test("a phone turned upright shows the turn screen and the level's clock stands still until it is turned back", async () => {
  const p = PROFILES[0];
  const { page, record } = await openPage(p);
  await startLevel(page);
  await frame(page, (await frames(page)) + 30);
  await page.setViewport(profile(p, false).viewport);
  await shown(page, "TurnScreen");
  const still = await clockText(page);
  const n = await frames(page);
  await frame(page, n + 90);
  assert.strictEqual(await clockText(page), still, "the clock stood still for 90 frames");
  const d = await dump(page);
  assert.ok(!d.elements.some((e) => e.path.startsWith("UICamera/MenuCanvas/PausePanel")), "no pause panel");
  assert.ok(!d.elements.some((e) => e.path.startsWith("ad:")), "no ad");
  await shot(page, "layout_portrait_turn");

  await page.setViewport(profile(p).viewport);
  await page.waitForFunction(
    () => {
      window.Module.ccall("robot_game_ui_dump", null, [], []);
      return !window.Module.uiDump.elements.some((e) => e.path === "TurnScreen");
    },
    { timeout: 30000, polling: 200 },
  );
  await page.waitForFunction(
    (before) => {
      window.Module.ccall("robot_game_ui_dump", null, [], []);
      const clock = window.Module.uiDump.elements.find((e) => e.path === "HUD/Clock");
      return clock && clock.text !== before;
    },
    { timeout: 30000, polling: 200 },
    still,
  );
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});

test("a desktop browser's tall window is never taken for a phone held upright", async () => {
  const { page, record } = await phonePage(run.browser, {
    viewport: { width: 600, height: 900, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
    userAgent: "Mozilla/5.0 (X11; Linux x86_64; robot-game browser test) AppleWebKit/537.36 (KHTML, like Gecko)",
  });
  await page.goto(run.server.url);
  await scene(page, "MainMenu", 60000);
  await frame(page, (await frames(page)) + 20);
  const d = await dump(page);
  assert.ok(!d.elements.some((e) => e.path === "TurnScreen"));
  assert.ok(await uiRect(page, "Canvas/MainPanel/Play"), "the menu is there to use");
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});
