// The web build's figures beside the native release build's, in one run (docs/PERFORMANCE.md):
// the bot's simulated seconds per wall second, the .wasm and .data bytes after gzip -9, navigation to
// the first frame on loopback, and the longest frame of level 0's start at 844×390, device pixel
// ratio 1, medium quality (spread over frames, and in one frame as before).
// Usage: node bench/web/figures.js [NATIVE_BINARY] (after ./scripts/web build);
// BOT_RUNS=N sets the number of bot pairs (5), the pair with the median ratio is the one shown;
// ONLY=level measures the level start alone, LEVEL_RUNS=N times (3); ONLY=bot the bot's pairs alone,
// and with SITES=DIR,DIR... each round runs the native bot, then the page of each site folder in turn
// (builds of the page with different flags, measured under the same load).
"use strict";
const path = require("node:path");
const fs = require("node:fs");
const zlib = require("node:zlib");
const { spawnSync } = require("node:child_process");
const web = path.join(__dirname, "..", "..", "web", "tests", "browser.js");
const { ROOT, SITE, serve, launch, exitStatus, frame, tapObject } = require(web);
const spread = (xs) => ({ median: median(xs), min: Math.min(...xs), max: Math.max(...xs) });

const native = process.argv[2] || path.join(ROOT, "build", "release", "app", "robot-game");
const BOT = ["--headless", "--bot", "0-9", "--seed", "1"];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function playSeconds(lines) {
  const m = lines.map((l) => l.match(/^bot: .* in ([\d.]+) s of play/)).find(Boolean);
  return m ? Number(m[1]) : NaN;
}

function nativeBot() {
  const start = process.hrtime.bigint();
  const r = spawnSync(native, BOT, { encoding: "utf8" });
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  if (r.status !== 0) throw new Error("the native bot failed: " + r.stderr);
  return { play: playSeconds(r.stdout.split("\n")), wall, lines: r.stdout.trim().split("\n") };
}

async function page(browser, viewport) {
  const p = await browser.newPage();
  await p.setViewport(viewport);
  const lines = [];
  p.on("console", (m) => lines.push(m.text()));
  return { p, lines };
}

async function webBot(browser, url) {
  const { p, lines } = await page(browser, { width: 844, height: 390 });
  await p.goto(url + "?bot=0-9&seed=1");
  await exitStatus(p, 600000);
  const wall = (await p.evaluate(() => window.robotGameEnded - window.robotGameStarted)) / 1000;
  await p.close();
  return { play: playSeconds(lines), wall, lines: lines.filter((l) => /^(level|bot)/.test(l)) };
}

async function firstFrame(browser, url) {
  const { p } = await page(browser, { width: 844, height: 390 });
  await p.setCacheEnabled(false);
  await p.goto(url);
  await frame(p, 1);
  const ms = await p.evaluate(() => window.robotGameFirstFrame);
  await p.close();
  return ms;
}

// Frame times from tapping level 0 on the level list through six seconds of the level; with
// `oneFrame` the level loads in the frame that asks, as it did before loads were spread over frames.
async function levelStart(browser, url, oneFrame = false) {
  const { p } = await page(browser, { width: 844, height: 390, deviceScaleFactor: 1, hasTouch: true });
  if (oneFrame) await p.evaluateOnNewDocument(() => { window.robotGameOneFrameLoads = true; });
  await p.evaluateOnNewDocument(() => {
    window.robotGameFrameTimes = [];
    window.robotGameFrameWorks = [];
    let last = 0;
    const record = () => {
      const now = performance.now();
      if (last) {
        window.robotGameFrameTimes.push(now - last);
        window.robotGameFrameWorks.push(window.robotGameFrameWork || 0);
      }
      last = now;
    };
    Object.defineProperty(window, "robotGameFrames", {
      set(v) { record(); this._frames = v; },
      get() { return this._frames; },
    });
    // The frame in which each scene came up, counted as the frame times are.
    window.robotGameSceneFrames = {};
    Object.defineProperty(window, "robotGameScene", {
      set(v) { this._scene = v; window.robotGameSceneFrames[v] = window.robotGameFrameTimes.length; },
      get() { return this._scene; },
    });
  });
  await p.goto(url);
  await p.waitForFunction(() => window.robotGameScene === "MainMenu" && window.robotGameFrames > 30, { timeout: 60000 });
  await tapObject(p, "Canvas/MainPanel/Play");
  await sleep(1000);
  const from = await p.evaluate(() => window.robotGameFrameTimes.length);
  await tapObject(p, "Canvas/LevelSelection/Level 0");
  await p.waitForFunction(() => window.robotGameScene === "gameplay_new", { timeout: 60000 });
  await sleep(6000);
  const times = await p.evaluate((k) => window.robotGameFrameTimes.slice(k), from);
  const works = await p.evaluate((k) => window.robotGameFrameWorks.slice(k), from);
  const levelAt = (await p.evaluate(() => window.robotGameSceneFrames.gameplay_new)) - from;
  await p.close();
  // The level's own frames: the second half of the stretch, once it is running.
  const level = times.slice(Math.floor(times.length / 2));
  const longest = Math.max(...times);
  return { longest, at: times.indexOf(longest), level_came_up_at: levelAt, median: median(level), frames: times.length,
    longest_work: Math.max(...works),
    // Frames over 50 ms: [index, ms between frames, ms of the game's own work in it].
    over_50ms: times.map((t, i) => [i, Math.round(t), Math.round(works[i])]).filter(([, t]) => t > 50) };
}

(async () => {
  const server = await serve();
  const browser = await launch();
  try {
    if (process.env.ONLY === "bot") {
      const sites = (process.env.SITES || SITE).split(",");
      const servers = [server];
      for (const dir of sites.slice(1)) servers.push(await serve(dir));
      const rounds = [];
      for (let i = 0; i < Number(process.env.BOT_RUNS || 5); ++i) {
        const n = nativeBot();
        const round = { native: n.play / n.wall, pages: [] };
        for (const s of servers) {
          const w = await webBot(browser, s.url);
          round.pages.push({ sim_per_wall: w.play / w.wall, ratio: w.play / w.wall / (n.play / n.wall),
            lines: w.lines });
        }
        rounds.push(round);
      }
      const first = rounds[0].pages[0].lines;
      const out = sites.map((dir, k) => ({
        site: dir,
        sim_per_wall: rounds.map((r) => r.pages[k].sim_per_wall),
        ratios: spread(rounds.map((r) => r.pages[k].ratio)),
        lines_as_the_first_site: rounds.every((r) => JSON.stringify(r.pages[k].lines) === JSON.stringify(first)),
      }));
      console.log(JSON.stringify({ native_sim_per_wall: rounds.map((r) => r.native), sites: out,
        lines: first }, null, 2));
      for (const s of servers.slice(1)) s.stop();
      return;
    }
    if (process.env.ONLY === "level") {
      const runs = [];
      for (let i = 0; i < Number(process.env.LEVEL_RUNS || 3); ++i) {
        const r = await levelStart(browser, server.url);
        runs.push({ ...r, limit_ms: Math.max(1.5 * r.median, 50) });
      }
      console.log(JSON.stringify({ level_start: runs }, null, 2));
      return;
    }
    // The bot's runs are a second or two each, so the machine's load moves a single pair by 10 % or
    // more: native and web in turn, the ratio taken pair by pair, medians reported.
    const pairs = [];
    const runs = Number(process.env.BOT_RUNS || 5);
    for (let i = 0; i < runs; ++i) {
      const native = nativeBot();
      const page = await webBot(browser, server.url);
      pairs.push({ native, page, ratio: (page.play / page.wall) / (native.play / native.wall) });
    }
    const mid = [...pairs].sort((a, b) => a.ratio - b.ratio)[Math.floor(pairs.length / 2)];
    const n = mid.native, w = mid.page;
    const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(SITE, f)), { level: 9 }).length;
    const raw = (f) => fs.statSync(path.join(SITE, f)).size;
    const firsts = [];
    for (let i = 0; i < 3; ++i) firsts.push(await firstFrame(browser, server.url));
    const start = await levelStart(browser, server.url);
    const before = await levelStart(browser, server.url, true);
    const out = {
      bot: {
        native: { play_s: n.play, wall_s: n.wall, sim_per_wall: n.play / n.wall },
        chromium: { play_s: w.play, wall_s: w.wall, sim_per_wall: w.play / w.wall },
        ratio: mid.ratio,
        ratios: pairs.map((q) => q.ratio),
        native_sim_per_wall_runs: pairs.map((q) => q.native.play / q.native.wall),
        chromium_sim_per_wall_runs: pairs.map((q) => q.page.play / q.page.wall),
        same_lines: JSON.stringify(n.lines) === JSON.stringify(w.lines),
        differing: w.lines.filter((l, i) => l !== n.lines[i]).map((l) => [l, n.lines[w.lines.indexOf(l)]]),
      },
      bytes: {
        wasm: raw("robot-game.wasm"), data: raw("robot-game.data"),
        wasm_gzip9: gz("robot-game.wasm"), data_gzip9: gz("robot-game.data"),
        js_gzip9: gz("robot-game.js"),
      },
      first_frame_ms: { runs: firsts, median: median(firsts) },
      level_start: { ...start, limit_ms: Math.max(1.5 * start.median, 50) },
      level_start_in_one_frame: { ...before, limit_ms: Math.max(1.5 * before.median, 50) },
    };
    out.bytes.wasm_data_gzip9 = out.bytes.wasm_gzip9 + out.bytes.data_gzip9;
    console.log(JSON.stringify(out, null, 2));
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
