// The ads in the page, with Debian's headless Chromium in a phone's profile: a configuration that names
// a newer one fetches it with the browser's fetch (over HTTPS, from a server started here with a
// certificate made for this run) without holding up the first frame; a good file is applied at the
// next scene load, a bad signature or a slow server leaves the bundled one with one log line. And the
// game's privacy screen, switched on by the configuration, asks before any network starts.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync, spawn } = require("node:child_process");
const { ROOT, SITE, launch, phonePage, frame, tapObject, uiRect } = require("./browser.js");

const SHIPPED = JSON.parse(fs.readFileSync(path.join(ROOT, "assets", "resources", "Ad Sequence.json"), "utf8"));
const SHOTS = process.env.ROBOT_GAME_WEB_SCREENSHOTS;
const SLOW_SECONDS = 6;

let dir, server, browser, keys;

// A test authority and a certificate for 127.0.0.1 signed by it, made with openssl.
function certificates(where) {
  const run = (...args) => execFileSync("openssl", args, { cwd: where, stdio: "ignore" });
  run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "1",
    "-subj", "/CN=Test authority");
  run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1");
  fs.writeFileSync(path.join(where, "ext.cnf"), "subjectAltName=IP:127.0.0.1\n");
  run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
    "server.pem", "-days", "1", "-extfile", "ext.cnf");
  // Chromium trusts this one server key and nothing more.
  const spki = new crypto.X509Certificate(fs.readFileSync(path.join(where, "server.pem")))
    .publicKey.export({ type: "spki", format: "der" });
  return crypto.createHash("sha256").update(spki).digest("base64");
}

// The site and the test's files, served over HTTPS on a free loopback port (tests/ads/https_server.py,
// which answers paths under /slow/ only after SLOW_SECONDS).
function serveHttps(root) {
  return new Promise((resolve, reject) => {
    const p = spawn("python3", [path.join(ROOT, "tests", "ads", "https_server.py"), root,
      path.join(dir, "server.pem"), path.join(dir, "server.key"), String(SLOW_SECONDS)],
      { stdio: ["ignore", "pipe", "inherit"] });
    p.stdout.once("data", (d) => resolve({ url: "https://127.0.0.1:" + String(d).trim() + "/", stop: () => p.kill() }));
    p.on("exit", (code) => reject(new Error("the HTTPS server stopped (" + code + ")")));
  });
}

const sign = (text) => crypto.sign(null, Buffer.from(text), keys.privateKey).toString("hex");
const publicHex = () => keys.publicKey.export({ type: "spki", format: "der" }).subarray(-32).toString("hex");

// Puts a configuration of the test's in the place of the bundled one before the program starts.
async function withConfiguration(page, config) {
  await page.evaluateOnNewDocument((text) => {
    window.robotGameBeforeMain = (M) => M.FS.writeFile("/assets/resources/Ad Sequence.json", text);
  }, JSON.stringify(config));
}

// The bundled configuration of a run: the shipped one, version 1, fetching `name` from the server.
function bundled(name, timeout = 5) {
  return { ...SHIPPED, version: 1, remote: { url: server.url + name, timeout, publicKey: publicHex() } };
}

async function scene(page, name, timeout = 60000) {
  await page.waitForFunction((n) => window.robotGameScene === n, { timeout, polling: 50 }, name);
}

// From the menu into level 0 by taps: the next scene load.
async function intoLevel0(page) {
  await tapObject(page, "Canvas/MainPanel/Play");
  await tapObject(page, "Canvas/LevelSelection/Level 0");
  await scene(page, "gameplay_new");
  await frame(page, (await page.evaluate(() => window.robotGameFrames)) + 10);
}

// A phone page in a context of its own: nothing saved or cached by another test (the saves, the
// cached configuration, the privacy choices) is there.
async function freshPage() {
  return phonePage(await browser.createBrowserContext());
}

const remoteLines = (record) => record.lines.filter((l) => l.includes("Remote ad configuration"));

test.before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "robot-game-ads-"));
  const spki = certificates(dir);
  keys = crypto.generateKeyPairSync("ed25519");
  // The site's files beside the configurations the runs fetch.
  const www = path.join(dir, "www");
  fs.mkdirSync(www);
  for (const f of fs.readdirSync(SITE)) fs.symlinkSync(path.join(SITE, f), path.join(www, f));
  const good = JSON.stringify({ ...SHIPPED, version: 2 }, null, 2);
  fs.writeFileSync(path.join(www, "good.json"), good);
  fs.writeFileSync(path.join(www, "good.json.sig"), sign(good) + "\n");
  fs.writeFileSync(path.join(www, "forged.json"), JSON.stringify({ ...SHIPPED, version: 3, hideAds: true }));
  fs.writeFileSync(path.join(www, "forged.json.sig"), sign(good) + "\n");
  server = await serveHttps(www);
  browser = await launch({ extra: ["--ignore-certificate-errors-spki-list=" + spki] });
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

test("a newer signed configuration is fetched by the page and applied at the next scene load", async () => {
  const { page, record } = await freshPage();
  await withConfiguration(page, bundled("good.json"));
  await page.goto(server.url + "index.html");
  await scene(page, "MainMenu");
  await frame(page, 30);
  // Fetched by now, but kept for the next scene load.
  await new Promise((r) => setTimeout(r, 500));
  assert.deepStrictEqual(remoteLines(record), []);
  await intoLevel0(page);
  assert.deepStrictEqual(remoteLines(record).map((l) => l.replace(/^.*?Remote/, "Remote")),
    ["Remote ad configuration version 2 applied"]);
  assert.deepStrictEqual(record.errors, []);
  await page.browserContext().close();
});

test("a configuration whose signature does not match is refused with one log line", async () => {
  const { page, record } = await freshPage();
  await withConfiguration(page, bundled("forged.json"));
  await page.goto(server.url + "index.html");
  await scene(page, "MainMenu");
  await frame(page, 30);
  await new Promise((r) => setTimeout(r, 500));
  await intoLevel0(page);
  assert.deepStrictEqual(remoteLines(record).map((l) => l.replace(/^.*?Remote/, "Remote")),
    ["Remote ad configuration not used (the signature does not match); using the bundled one, version 1"]);
  await page.browserContext().close();
});

test("a slow server holds up no frame and is given up after the time-out", async () => {
  const { page, record } = await freshPage();
  await withConfiguration(page, bundled("slow/good.json", 1));
  const started = Date.now();
  await page.goto(server.url + "index.html");
  await frame(page, 1);
  assert.ok(Date.now() - started < SLOW_SECONDS * 1000, "the first frame came before the server answered");
  await scene(page, "MainMenu");
  await new Promise((r) => setTimeout(r, 2000));
  await intoLevel0(page);
  const lines = remoteLines(record).map((l) => l.replace(/^.*?Remote/, "Remote"));
  assert.strictEqual(lines.length, 1, lines.join("\n"));
  assert.match(lines[0], /^Remote ad configuration not used \(fetching it failed: timed out after 1000 ms\); using the bundled one, version 1$/);
  await page.browserContext().close();
});

test("the privacy screen asks before any network starts, in the phone's words", async () => {
  const { page, record } = await freshPage();
  await withConfiguration(page, { ...SHIPPED, Init: "OnDemad", logType: "Full",
    consentScreen: { enable: true, settingsPanel: "Canvas/SettingsPanel" } });
  await page.goto(server.url + "index.html");
  await scene(page, "MainMenu");
  await frame(page, 30);
  assert.ok(await uiRect(page, "ConsentScreen/Shade/Box/Accept"), "the screen is up");
  assert.ok(!record.lines.some((l) => l.includes("Initialized")), "no network started before the choice");
  // A tap on the age choice: the hint speaks of taps from then on.
  await tapObject(page, "ConsentScreen/Shade/Box/Age");
  await frame(page, (await page.evaluate(() => window.robotGameFrames)) + 5);
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, "web_consent.png") });
  await tapObject(page, "ConsentScreen/Shade/Box/Accept");
  await frame(page, (await page.evaluate(() => window.robotGameFrames)) + 5);
  assert.strictEqual(await uiRect(page, "ConsentScreen/Shade/Box/Accept"), null, "the screen closed");
  const privacy = record.lines.find((l) => l.includes("Privacy: consent"));
  assert.match(privacy, /Privacy: consent Revoked, TCF string set, US privacy '1YYN', child-directed no, under the age of consent yes/);
  assert.ok(record.lines.some((l) => l.includes("Quillon Initialized")), "the networks started after it");
  assert.deepStrictEqual(record.errors, []);
  await page.browserContext().close();
});
