// What the browser tests share: the site served on a loopback port, and Debian's Chromium driven by
// puppeteer-core with a phone's profile.
"use strict";
const { spawn } = require("node:child_process");
const path = require("node:path");
const fs = require("node:fs");
const puppeteer = require("puppeteer-core");

const ROOT = path.resolve(__dirname, "..", "..");
const SITE = process.env.ROBOT_GAME_WEB_SITE || path.join(ROOT, "build", "web", "site");
const CHROMIUM = process.env.ROBOT_GAME_CHROMIUM || "/usr/bin/chromium";

// A landscape phone: 844×390 CSS pixels at three device pixels each, touch, a mobile user agent.
const PHONE = {
  viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent: "Mozilla/5.0 (Linux; Mobile; robot-game browser test) AppleWebKit/537.36 (KHTML, like Gecko) Mobile",
};

// Serves `dir` on a free loopback port; resolves to { url, stop }.
function serve(dir = SITE) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(ROOT, "web", "serve.py"), dir, "--port", "0"], {
      env: { ...process.env, ROBOT_GAME_SERVE_QUIET: "1" },
      stdio: ["ignore", "pipe", "inherit"],
    });
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const m = text.match(/on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve({ url: m[1], stop: () => server.kill() });
    });
    server.on("exit", (code) => reject(new Error("the server stopped (" + code + ")")));
  });
}

// `userDataDir`: a profile folder kept between browsers (saves, caches); `autoplay: false` keeps the
// browser's own rule that audio waits for the player's first gesture; `extra`: more of Chromium's
// switches for one test's browser.
async function launch({ userDataDir, autoplay = true, extra = [] } = {}) {
  const args = [
    // WebGL 2 in software: the test machines have no GPU.
    "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", ...extra,
  ];
  args.push(autoplay ? "--autoplay-policy=no-user-gesture-required" : "--autoplay-policy=document-user-activation-required");
  // Chromium's sandbox cannot start as root (CI runs as root); elsewhere it stays on.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: 240000, userDataDir });
}

// A phone-profile page that records its console lines and page errors.
async function phonePage(browser, profile = PHONE) {
  const page = await browser.newPage();
  await page.setViewport(profile.viewport);
  await page.setUserAgent(profile.userAgent);
  const record = { lines: [], errors: [] };
  page.on("console", (m) => {
    record.lines.push(m.text());
    if (m.type() === "error") record.errors.push("console: " + m.text());
  });
  page.on("pageerror", (e) => record.errors.push("page: " + e.message));
  page.on("requestfailed", (r) => record.errors.push("request: " + r.url() + " " + r.failure().errorText));
  return { page, record };
}

// Waits until the program has exited; its exit status.
async function exitStatus(page, timeout = 180000) {
  await page.waitForFunction(() => window.robotGameExit !== undefined, { timeout, polling: 100 });
  return page.evaluate(() => window.robotGameExit);
}

// Waits for the page's frame number `n` of the game.
async function frame(page, n = 1, timeout = 60000) {
  await page.waitForFunction((k) => (window.robotGameFrames || 0) >= k, { timeout, polling: 50 }, n);
}

// Where an object of the game's UI is on the page (CSS pixels: x, y from the top left, width,
// height), or null while there is no such active object.
async function uiRect(page, objectPath) {
  return page.evaluate((p) => {
    window.Module.ccall("robot_game_ui_rect", null, ["string"], [p]);
    return window.Module.uiRect;
  }, objectPath);
}

// Waits for an object of the UI, then touches its middle and holds the finger a few frames.
async function tapObject(page, objectPath, timeout = 30000) {
  await page.waitForFunction((p) => {
    window.Module.ccall("robot_game_ui_rect", null, ["string"], [p]);
    return window.Module.uiRect !== null;
  }, { timeout, polling: 100 }, objectPath);
  const [x, y, w, h] = await uiRect(page, objectPath);
  await page.touchscreen.touchStart(Math.round(x + w / 2), Math.round(y + h / 2));
  await new Promise((r) => setTimeout(r, 120));
  await page.touchscreen.touchEnd();
}

// The served site and the browser for one test file, started before its tests and stopped after.
function siteAndBrowser(test) {
  const run = {};
  test.before(async () => {
    run.server = await serve();
    run.browser = await launch();
  });
  test.after(async () => {
    if (run.browser) await run.browser.close();
    if (run.server) run.server.stop();
  });
  return run;
}

// Waits until the game has entered the scene `name`.
async function scene(page, name, timeout = 30000) {
  await page.waitForFunction((n) => window.robotGameScene === n, { timeout, polling: 50 }, name);
}

// The number of frames the game has shown.
async function frames(page) {
  return page.evaluate(() => window.robotGameFrames || 0);
}

// The level-0 line of the native bot's recorded table, to hold the page's line to.
function nativeBotLine(level) {
  const table = path.join(ROOT, "tests", "golden", "expected", "bot_levels_0_to_9.txt");
  if (!fs.existsSync(table)) return null;
  return fs.readFileSync(table, "utf8").split("\n").find((l) => l.startsWith("level " + level + ":")) || null;
}

// Puppeteer's own evaluations count as the player's gestures, which would let the page's audio out
// without a touch (the runtime asked for it at the start and the browser holds that until a gesture);
// these, through the page's CDP session, do not.
async function quietly(cdp, expression) {
  const r = await cdp.send("Runtime.evaluate", { expression, returnByValue: true });
  if (r.exceptionDetails) throw new Error(expression + ": " + r.exceptionDetails.text);
  return r.result.value;
}

async function untilQuietly(cdp, expression, timeout = 60000) {
  for (const end = Date.now() + timeout; Date.now() < end; await new Promise((r) => setTimeout(r, 100)))
    if (await quietly(cdp, expression)) return;
  throw new Error("timed out waiting for " + expression);
}

// A phone page at the menu in a browser that holds audio until a gesture, reached with no gesture:
// its audio is still suspended. Also its CDP session, for quiet evaluations.
async function quietMenu(browser, url) {
  const { page, record } = await phonePage(browser);
  const cdp = await page.createCDPSession();
  await page.goto(url);
  await untilQuietly(cdp, "window.robotGameScene === 'MainMenu' && window.robotGameFrames > 30");
  return { page, record, cdp };
}

module.exports = {
  ROOT, SITE, PHONE, serve, launch, phonePage, exitStatus, frame, nativeBotLine, uiRect, tapObject, siteAndBrowser,
  scene, frames, quietly, untilQuietly, quietMenu,
};
