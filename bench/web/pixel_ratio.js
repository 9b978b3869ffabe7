// Level 0 in play on a landscape phone at device pixel ratio 1 and 3, in one browser run: the bot
// plays it by touch in the page (?bot=0&bot-input=touch, seed 1) at 844×390 CSS pixels with the
// render quality at the browser's default, and the mean wall time between the game's frames is taken
// from two seconds after the level opens until the level is over or ten seconds have passed.
// The profiles take turns (1, 3, 1, 3, ...) so the machine's load falls on both alike; the summary
// gives each profile's mean, the ratio of the means and each turn's own ratio to its DPR-1 run.
// ALTERNATIVES=1 adds, to each turn, DPR 3 with the canvas held to one device pixel a CSS pixel and
// with it at all three (the page's cap, window.robotGameMaxPixelRatio, set to 1 and to 3).
// Usage: node bench/web/pixel_ratio.js (after ./scripts/web build); PAIRS=N sets the turns (4).
"use strict";
const path = require("node:path");
const { serve, launch } = require(path.join(__dirname, "..", "..", "web", "tests", "browser.js"));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const PROFILES = [
  { name: "dpr1", ratio: 1 },
  { name: "dpr3", ratio: 3 },
];
if (process.env.ALTERNATIVES === "1")
  PROFILES.push({ name: "dpr3_cap1", ratio: 3, cap: 1 }, { name: "dpr3_cap3", ratio: 3, cap: 3 });

async function play(browser, url, profile) {
  const page = await browser.newPage();
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: profile.ratio, isMobile: true, hasTouch: true,
                           isLandscape: true });
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  // Every frame of the game sets robotGameFrames: the time between two sets is a frame's.
  await page.evaluateOnNewDocument((cap) => {
    if (cap) window.robotGameMaxPixelRatio = cap;
    window.robotGameFrameTimes = [];
    let last = 0;
    Object.defineProperty(window, "robotGameFrames", {
      set(v) {
        const now = performance.now();
        if (last && window.robotGameScene && window.robotGameScene !== "MainMenu")
          window.robotGameFrameTimes.push(now - last);
        last = now;
        this._frames = v;
      },
      get() { return this._frames; },
    });
  }, profile.cap || 0);
  await page.goto(url + "?bot=0&bot-input=touch&seed=1");
  await page.waitForFunction(() => (window.robotGameFrameTimes || []).length > 0, { timeout: 120000, polling: 100 });
  await sleep(2000);
  const from = await page.evaluate(() => window.robotGameFrameTimes.length);
  const until = Date.now() + 10000;
  while (Date.now() < until && (await page.evaluate(() => window.robotGameExit === undefined))) await sleep(250);
  const result = await page.evaluate((k) => ({
    times: window.robotGameFrameTimes.slice(k),
    canvas: [document.getElementById("canvas").width, document.getElementById("canvas").height],
  }), from);
  await page.close();
  if (result.times.length < 10)
    throw new Error(profile.name + ": only " + result.times.length + " frames:\n" + lines.join("\n"));
  return {
    profile: profile.name, canvas: result.canvas.join("x"), frames: result.times.length,
    mean_ms: +mean(result.times).toFixed(1), median_ms: +median(result.times).toFixed(1),
  };
}

(async () => {
  const server = await serve();
  const browser = await launch();
  try {
    const runs = [];
    const pairs = Number(process.env.PAIRS || 4);
    for (let i = 0; i < pairs; ++i)
      for (const profile of PROFILES) {
        const r = await play(browser, server.url, profile);
        console.log(JSON.stringify(r));
        runs.push(r);
      }
    const of = (name) => runs.filter((r) => r.profile === name);
    const summary = {};
    const base = of("dpr1");
    for (const { name } of PROFILES) {
      const mine = of(name);
      // Turn by turn: the machine's load moves less within one turn than across the run.
      const ratios = mine.map((r, i) => +(r.mean_ms / base[i].mean_ms).toFixed(2));
      summary[name] = {
        canvas: mine[0].canvas,
        mean_ms: +mean(mine.map((r) => r.mean_ms)).toFixed(1),
        ratio_of_means: +(mean(mine.map((r) => r.mean_ms)) / mean(base.map((r) => r.mean_ms))).toFixed(2),
        turn_ratios: ratios,
        median_turn_ratio: median(ratios),
      };
    }
    console.log(JSON.stringify(summary, null, 2));
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
