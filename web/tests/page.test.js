// The game in Debian's headless Chromium with a landscape phone's profile (844×390 at three device
// pixels each, touch): it reaches its first frame cleanly, taps take it from the menu into level 0, the
// bot plays level 0 in the page, and bad input is a message on the page and in the console.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { SITE, serve, launch, phonePage, exitStatus, frame, nativeBotLine, uiRect, tapObject, scene, frames } =
  require("./browser.js");

// Screenshots of the menu and of level 0 for docs/screenshots, when asked for.
const SHOTS = process.env.ROBOT_GAME_WEB_SCREENSHOTS;

let server, browser;
test.before(async () => {
  server = await serve();
  browser = await launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

test("the page reaches its first frame with no page or console error", async () => {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url);
  await frame(page, 30);
  const size = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    return [c.width, c.height];
  });
  // Two device pixels a CSS pixel at most, not the phone's three (pixel_ratio.test.js).
  assert.deepStrictEqual(size, [844 * 2, 390 * 2]);
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});

test("taps go from the menu to level 0 and its START", async () => {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url);
  await scene(page, "MainMenu", 60000);
  await frame(page, 30);
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, "web_menu.png") });
  await tapObject(page, "Canvas/MainPanel/Play");
  await tapObject(page, "Canvas/LevelSelection/Level 0");
  await scene(page, "gameplay_new");
  // Fresh saves: the shipped pacing shows no interstitial before the first completed level, so the
  // objective panel is the first thing on screen.
  await frame(page, (await frames(page)) + 30);
  assert.ok(await uiRect(page, "UICamera/MenuCanvas/ObjectivePanel"), "the objective panel waits for START");
  await tapObject(page, "UICamera/MenuCanvas/PlayBtn");
  // Soon after: the level runs at the page's frame rate, and a robot left alone does not last.
  await frame(page, (await frames(page)) + 8);
  assert.strictEqual(await uiRect(page, "UICamera/MenuCanvas/ObjectivePanel"), null, "START closed the panel");
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, "web_level0.png") });
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});

test("the bot completes level 0 in the page and prints its line, then the exit status", async () => {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url + "?bot=0&seed=1");
  assert.strictEqual(await exitStatus(page), 0);
  const level = record.lines.find((l) => l.startsWith("level 0:"));
  assert.match(level, /^level 0: completed in [\d.]+ s, health \d+\/\d+, coins \+\d+$/);
  const native = nativeBotLine(0);
  if (native) assert.strictEqual(level, native);
  assert.strictEqual(record.lines[record.lines.length - 1], "exit status 0");
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});

test("an unknown scene is the desktop's one-line reason, on the page and in the console", async () => {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url + "?scene=Nope");
  assert.strictEqual(await exitStatus(page), 1);
  const reason = record.lines.find((l) => l.startsWith("robot-game: "));
  assert.match(reason, /^robot-game: unknown scene 'Nope'/);
  assert.strictEqual(await page.$eval("#status", (e) => e.textContent), reason);
  assert.strictEqual(record.lines[record.lines.length - 1], "exit status 1");
  await page.close();
});

test("a link naming a file is refused before anything starts", async () => {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url + "?prefs=/tmp/someone-else.json");
  assert.strictEqual(await exitStatus(page), 2);
  assert.match(await page.$eval("#status", (e) => e.textContent), /--prefs names a file/);
  assert.ok(!record.lines.some((l) => /scene .* loaded|window open/.test(l)));
  await page.close();
});

test("the site works from a subfolder inside another page's frame", async () => {
  // A portal's page at the top, the game in a subfolder of it.
  const portal = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "robot-game-portal-"));
  fs.symlinkSync(SITE, path.join(portal, "games"));
  fs.writeFileSync(path.join(portal, "index.html"),
    '<!doctype html><link rel="icon" href="data:,"><iframe src="games/index.html" style="width:640px;height:360px"></iframe>');
  const outer = await serve(portal);
  try {
    const { page, record } = await phonePage(browser);
    await page.goto(outer.url);
    const inner = await (await page.waitForSelector("iframe")).contentFrame();
    await inner.waitForFunction(() => (window.robotGameFrames || 0) >= 10, { timeout: 60000, polling: 50 });
    assert.deepStrictEqual(record.errors, []);
    await page.close();
  } finally {
    outer.stop();
    fs.rmSync(portal, { recursive: true, force: true });
  }
});

test("two bot runs with the same seed print the same lines", async () => {
  const runs = [];
  for (let i = 0; i < 2; ++i) {
    const { page, record } = await phonePage(browser);
    await page.goto(server.url + "?bot=1&seed=7");
    assert.strictEqual(await exitStatus(page), 0);
    runs.push(record.lines.filter((l) => /^(level|bot)/.test(l)));
    await page.close();
  }
  assert.ok(runs[0].length >= 2);
  assert.deepStrictEqual(runs[1], runs[0]);
});

