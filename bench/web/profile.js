// Where the page's bot spends its time: Chromium's sampling profiler over `?bot=0-9&seed=1`, from the
// program's start to its exit, self time summed by function (JavaScript ones with their file and
// line), the top ones printed. Function names need a page linked with --profiling-funcs; the site is
// build/web/site or ROBOT_GAME_WEB_SITE.
// Usage: node bench/web/profile.js [TOP]
"use strict";
const path = require("node:path");
const web = path.join(__dirname, "..", "..", "web", "tests", "browser.js");
const { serve, launch, exitStatus } = require(web);

(async () => {
  const top = Number(process.argv[2] || 40);
  const server = await serve();
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 844, height: 390 });
    const cdp = await page.target().createCDPSession();
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
    // The page's console starts and ends the profile, so that it holds the run alone.
    const finished = new Promise((resolve) => cdp.on("Profiler.consoleProfileFinished", (e) => resolve(e.profile)));
    await page.evaluateOnNewDocument(() => {
      window.robotGameBeforeMain = () => console.profile("run");
      Object.defineProperty(window, "robotGameEnded", {
        set(v) { console.profileEnd("run"); this._ended = v; },
        get() { return this._ended; },
      });
    });
    await page.goto(server.url + "?bot=0-9&seed=1");
    await exitStatus(page, 600000);
    const profile = await finished;
    const wall = await page.evaluate(() => window.robotGameEnded - window.robotGameStarted);
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const self = new Map();
    let total = 0;
    profile.samples.forEach((id, i) => {
      const dt = profile.timeDeltas[i] || 0;
      const f = byId.get(id).callFrame;
      const where = f.url ? ` ${path.basename(f.url)}:${f.lineNumber + 1}` : "";
      const name = (f.functionName || "(anonymous)") + (f.url.endsWith(".wasm") || f.url.includes("wasm://") ? "" : where);
      self.set(name, (self.get(name) || 0) + dt);
      total += dt;
    });
    const rows = [...self].sort((a, b) => b[1] - a[1]).slice(0, top);
    console.log(`bot run ${wall.toFixed(0)} ms in the page; ${(total / 1000).toFixed(0)} ms sampled`);
    for (const [name, us] of rows)
      console.log(`${(us / 1000).toFixed(1).padStart(8)} ms ${((100 * us) / total).toFixed(1).padStart(5)} %  ${name}`);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
