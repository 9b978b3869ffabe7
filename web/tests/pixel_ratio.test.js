// Dense phone screens: the canvas holds at most two device pixels a CSS pixel (at three, software WebGL
// spent a third more on a frame of the same scene), while the UI dump, the page's rectangles and the
// touches keep counting in CSS pixels, also after the viewport changes.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { PHONE, phonePage, frame, uiRect, tapObject, siteAndBrowser, scene, frames } = require("./browser.js");

const run = siteAndBrowser(test);

const profile = (width, height, ratio) => ({ ...PHONE, viewport: { ...PHONE.viewport, width, height, deviceScaleFactor: ratio } });

async function canvasAndScreen(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    window.Module.ccall("robot_game_ui_dump", null, [], []);
    const s = window.Module.uiDump.screen;
    return { canvas: [c.width, c.height], screen: [s.width, s.height], ratio: s.pixel_ratio };
  });
}

// Until the canvas is `w`×`h` pixels (a resize reaches the game between two frames).
async function canvasBecomes(page, w, h) {
  await page.waitForFunction(
    (a, b) => {
      const c = document.getElementById("canvas");
      return c.width === a && c.height === b;
    },
    { timeout: 30000, polling: 100 },
    w,
    h,
  );
  await frame(page, (await frames(page)) + 5);
}

for (const ratio of [1, 2, 3]) {
  test("at device pixel ratio " + ratio + " the canvas holds " + ["one pixel", "two pixels"][Math.min(ratio, 2) - 1] +
       " a CSS pixel and taps land where the dump says", async () => {
    const held = Math.min(ratio, 2);
    const { page, record } = await phonePage(run.browser, profile(844, 390, ratio));
    await page.goto(run.server.url);
    await scene(page, "MainMenu", 60000);
    await frame(page, (await frames(page)) + 10);
    assert.deepStrictEqual(await canvasAndScreen(page), { canvas: [844 * held, 390 * held], screen: [844, 390], ratio: held });
    // The dump's rectangle and the page's answer agree, and a touch in its middle presses the button.
    const dumped = await page.evaluate(() => window.Module.uiDump.elements.find((e) => e.path === "Canvas/MainPanel/Play").rect);
    const rect = await uiRect(page, "Canvas/MainPanel/Play");
    rect.forEach((v, i) => assert.ok(Math.abs(v - dumped[i]) < 0.51, "Play at " + rect + ", dumped at " + dumped));
    assert.ok(rect[0] > 0 && rect[0] + rect[2] < 844 && rect[1] + rect[3] < 390, "Play inside the CSS screen: " + rect);
    await tapObject(page, "Canvas/MainPanel/Play");
    await page.waitForFunction(() => {
      window.Module.ccall("robot_game_ui_rect", null, ["string"], ["Canvas/LevelSelection/Level 0"]);
      return window.Module.uiRect !== null;
    }, { timeout: 30000, polling: 100 });

    // A wider screen (another phone's, or the address bar gone): the cap holds after the resize.
    await page.setViewport(profile(932, 430, ratio).viewport);
    await canvasBecomes(page, 932 * held, 430 * held);
    assert.deepStrictEqual(await canvasAndScreen(page), { canvas: [932 * held, 430 * held], screen: [932, 430], ratio: held });
    await tapObject(page, "Canvas/LevelSelection/Level 0");
    await scene(page, "gameplay_new");
    assert.deepStrictEqual(record.errors, []);
    await page.close();
  });
}
