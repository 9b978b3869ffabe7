// Touch alone on a landscape phone (844×390 at three device pixels each): the bot completes level 0 in
// the page through fingers only, climbing and sinking in the Zindle; a stick drag, a held FIRE and a
// MISSILE tapped beside it act in the same frame; no key hint shows on a touch screen until a key is
// pressed; a tap whose finger goes down and up between two frames still presses its button.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { serve, launch, phonePage, exitStatus, frame, uiRect } = require("./browser.js");

let server, browser;
test.before(async () => {
  server = await serve();
  browser = await launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

async function frames(page) {
  return page.evaluate(() => window.robotGameFrames || 0);
}

async function playState(page) {
  return page.evaluate(() => {
    window.Module.ccall("robot_game_play_state", null, [], []);
    return window.Module.playState;
  });
}

async function uiText(page, objectPath) {
  return page.evaluate((p) => {
    window.Module.ccall("robot_game_ui_text", null, ["string"], [p]);
    return window.Module.uiText;
  }, objectPath);
}

// Level 0 straight from the address, at its objective panel.
async function levelZero(page) {
  await page.goto(server.url + "?scene=gameplay_new");
  await page.waitForFunction(() => window.robotGameScene === "gameplay_new", { timeout: 60000, polling: 50 });
  await frame(page, 20);
  assert.ok(await uiRect(page, "UICamera/MenuCanvas/PlayBtn"), "START waits on the objective panel");
}

// Real touches through the browser's own input: every point that is down is listed in each event.
async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

function middle([x, y, w, h]) {
  return [Math.round(x + w / 2), Math.round(y + h / 2)];
}

test("the bot completes level 0 by touch alone, climbing and sinking in the Zindle", async () => {
  const { page, record } = await phonePage(browser);
  await page.goto(server.url + "?bot=0&bot-input=touch&seed=1");
  assert.strictEqual(await exitStatus(page, 240000), 0, record.lines.slice(-5).join("\n"));
  assert.ok(await frames(page) > 100, "it played in the page's window, frame by frame");
  const level = record.lines.find((l) => l.startsWith("level 0:"));
  assert.match(level, /^level 0: completed in [\d.]+ s, health \d+\/\d+, coins \+\d+$/);
  const touches = record.lines.find((l) => l.startsWith("touch: "));
  const m = touches.match(/^touch: (\d+) taps; seconds held: stick ([\d.]+), aim ([\d.]+), climb ([\d.]+), sink ([\d.]+), fire ([\d.]+)$/);
  assert.ok(m, touches);
  const [taps, stick, aim, climb, sink, fire] = m.slice(1).map(Number);
  assert.ok(taps >= 2, "START and the switch to the Zindle: " + touches);
  assert.ok(stick > 1 && aim > 0 && fire > 0, touches);
  assert.ok(climb > 0 && sink > 0, "the Zindle climbed and sank on its touch buttons: " + touches);
  assert.strictEqual(record.lines[record.lines.length - 1], "exit status 0");
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});

test("a stick drag, a held FIRE and a MISSILE tapped beside it act in the same frame", async () => {
  const { page, record } = await phonePage(browser);
  await levelZero(page);
  await page.touchscreen.tap(...middle(await uiRect(page, "UICamera/MenuCanvas/PlayBtn")));
  await page.waitForFunction(() => {
    window.Module.ccall("robot_game_ui_rect", null, ["string"], ["HUD/CarControls/Fire"]);
    return window.Module.uiRect !== null;
  }, { timeout: 30000, polling: 100 });
  // The level starts in the car: the stick drives it.
  const fire = middle(await uiRect(page, "HUD/CarControls/Fire"));
  const missile = middle(await uiRect(page, "HUD/CarControls/Missile"));
  const vp = page.viewport();
  const stick = [Math.round(vp.width * 0.2), Math.round(vp.height * 0.7)];
  const pushed = [stick[0], stick[1] - 60];
  const before = await playState(page);
  assert.strictEqual(before.vertical, 0);
  assert.strictEqual(before.firing, false);
  assert.strictEqual(before.missile, false);
  const cdp = await page.target().createCDPSession();
  // Two fingers in one event: the left thumb lands and FIRE is pressed; then the thumb pushes up.
  await touch(cdp, "touchStart", [[1, ...stick], [2, ...fire]]);
  await touch(cdp, "touchMove", [[1, ...pushed], [2, ...fire]]);
  await frame(page, (await frames(page)) + 1);
  const both = await playState(page);
  assert.ok(both.vertical > 0.5, "the stick drives forward: " + JSON.stringify(both));
  assert.strictEqual(both.firing, true, "FIRE is held: " + JSON.stringify(both));
  assert.strictEqual(both.missile, false);
  // A third finger taps MISSILE while the other two stay down (Chromium's end lifts the points it lists).
  await touch(cdp, "touchStart", [[1, ...pushed], [2, ...fire], [3, ...missile]]);
  await frame(page, (await frames(page)) + 1);
  await touch(cdp, "touchEnd", [[3, ...missile]]);
  await frame(page, (await frames(page)) + 1);
  const all = await playState(page);
  assert.strictEqual(all.missile, true, "the tap launched a missile: " + JSON.stringify(all));
  assert.strictEqual(all.firing, true, "FIRE is still held: " + JSON.stringify(all));
  assert.ok(all.vertical > 0.5, "the stick still drives: " + JSON.stringify(all));
  await touch(cdp, "touchEnd", []);
  await frame(page, (await frames(page)) + 2);
  const after = await playState(page);
  assert.strictEqual(after.vertical, 0);
  assert.strictEqual(after.firing, false);
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});

test("no key hint on a touch screen; a key press brings the hints back and a touch hides them", async () => {
  const { page, record } = await phonePage(browser);
  await levelZero(page);
  const label = "UICamera/MenuCanvas/PlayBtn/Label";
  assert.strictEqual(await uiText(page, label), "START", "no key hint before any input");
  assert.strictEqual((await playState(page)).touch, true);
  await page.keyboard.press("KeyW");
  await frame(page, (await frames(page)) + 2);
  assert.match(await uiText(page, label), /^START\n\[.+\]$/, "a key press shows the keys");
  // A touch on no button hides them again.
  const vp = page.viewport();
  await page.touchscreen.tap(Math.round(vp.width * 0.5), Math.round(vp.height * 0.1));
  await frame(page, (await frames(page)) + 2);
  assert.strictEqual(await uiText(page, label), "START");
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});

test("a tap whose finger goes down and up between two frames presses its button", async () => {
  const { page, record } = await phonePage(browser);
  await levelZero(page);
  const cdp = await page.target().createCDPSession();
  const [x, y] = middle(await uiRect(page, "UICamera/MenuCanvas/PlayBtn"));
  // Both events in one task: the page draws no frame between them.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  await Promise.all([touch(cdp, "touchStart", [[5, x, y]]), touch(cdp, "touchEnd", [])]);
  await frame(page, (await frames(page)) + 4);
  assert.strictEqual(await uiRect(page, "UICamera/MenuCanvas/ObjectivePanel"), null, "START closed the panel");
  assert.deepStrictEqual(record.errors, []);
  await page.close();
});
