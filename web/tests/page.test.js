// The game in Debian's headless Chromium with a landscape phone's profile (844×390 at three device
// pixels each, touch): it reaches its first frame cleanly, taps take it from the menu into level 0, the
// bot plays level 0 in the page, and bad input is a message on the page and in the console.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { SITE, serve, launch, phonePage, exitStatus, frame, line, nativeBotLine } = require("./browser.js");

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

// Touches the page at a fraction of its size (the menu lays out on the page's size) and holds the
// finger there for a few frames, as a finger does.
async function tap(page, fx, fy) {
  const vp = page.viewport();
  await page.touchscreen.touchStart(Math.round(fx * vp.width), Math.round(fy * vp.height));
  await new Promise((r) => setTimeout(r, 120));
  await page.touchscreen.touchEnd();
}

async function scene(page, name, timeout = 30000) {
  await page.waitForFunction((n) => window.robotGameScene === n, { timeout, polling: 50 }, name);
}

async function frames(page) {
  return page.evaluate(() => window.robotGameFrames || 0);
}

// The mean brightness (0 to 255) of a part of the page, given in fractions of it.
async function brightness(page, fx, fy, fw, fh) {
  const vp = page.viewport();
  const clip = { x: fx * vp.width, y: fy * vp.height, width: fw * vp.width, height: fh * vp.height };
  const png = await page.screenshot({ clip, encoding: "base64" });
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    let sum = 0;
    for (let i = 0; i < px.length; i += 4) sum += (px[i] + px[i + 1] + px[i + 2]) / 3;
    return sum / (px.length / 4);
  }, png);
}

test("the page reaches its first frame with no page or console error", async () => {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url);
  await frame(page, 30);
  const size = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    return [c.width, c.height];
  });
  // Drawn at the phone's own pixels, not stretched from a CSS-sized canvas.
  assert.deepStrictEqual(size, [844 * 3, 390 * 3]);
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});

test("taps go from the menu to level 0 and its START", async () => {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url);
  await scene(page, "MainMenu", 60000);
  await frame(page, 30);
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, "web_menu.png") });
  await tap(page, 0.5, 0.39);  // Play
  await frame(page, (await frames(page)) + 20);
  await tap(page, 0.277, 0.388);  // level 1 of the list, level 0 of the game
  await scene(page, "gameplay_new");
  await frame(page, (await frames(page)) + 60);
  // An interstitial may come first; a tap anywhere closes it.
  await tap(page, 0.5, 0.9);
  await frame(page, (await frames(page)) + 20);
  // The objective panel, dark, covers the middle of the screen until START is pressed.
  const before = await brightness(page, 0.4, 0.45, 0.2, 0.1);
  await tap(page, 0.5, 0.72);  // START
  // Soon after: the level runs at the page's frame rate, and a robot left alone does not last.
  await frame(page, (await frames(page)) + 8);
  const after = await brightness(page, 0.4, 0.45, 0.2, 0.1);
  assert.ok(after > before + 20, "the panel is gone after START (" + before + " then " + after + ")");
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

