// Starts the game in the page: the options come from the page's address by their long names
// (?scene=Level1&seed=3, ?bot=0, ?headless=1), the program's output goes to the console one line per
// line, and its exit status is the last line.
"use strict";

// This build's version (web/stamp_site.py writes it): the game's files are asked for under it, so the
// service worker (sw.js) answers from this version's cache and a page never mixes two versions.
const SITE_VERSION = "dev";
// The sizes of the two large files, for the loading bar (web/stamp_site.py writes them; a server's
// own lengths are those of the compressed bytes).
const SITE_SIZES = {};

// Options a link may carry. Those that name files (saves, scripts, settings, logs, asset folders,
// the checkers) are not among them: a link anyone can send must not reach the player's files.
const PAGE_FLAGS = ["headless", "dump", "dump-full", "fullscreen", "own-saves"];
const PAGE_VALUES = ["scene", "frames", "seconds", "seed", "window", "bot", "bot-style", "bot-input"];
const FILE_OPTIONS = ["prefs", "script", "ad-sim", "assets", "log", "check-ads", "check-scene", "check-prefab"];

// The program's arguments for a query string, or the reason it is refused.
function pageArguments(query) {
  const args = [];
  for (const [name, value] of new URLSearchParams(query)) {
    if (FILE_OPTIONS.includes(name))
      return { error: "robot-game: --" + name + " names a file, which a page's address may not do" };
    if (PAGE_FLAGS.includes(name)) {
      if (value === "" || value === "1" || value === "true") args.push("--" + name);
      else if (value !== "0" && value !== "false")
        return { error: "robot-game: --" + name + ": '" + value + "' is not 1 or 0" };
    } else if (PAGE_VALUES.includes(name)) {
      args.push("--" + name, value);
    } else {
      return { error: "robot-game: '" + name + "' is not an option the page takes (" +
               PAGE_FLAGS.concat(PAGE_VALUES).join(", ") + ")" };
    }
  }
  return { args };
}

if (typeof module !== "undefined") module.exports = { pageArguments, FILE_OPTIONS };

if (typeof window !== "undefined") {
  const status = document.getElementById("status");
  let lastError = "";
  const show = (text, error) => {
    status.textContent = text;
    status.className = error ? "error" : "";
    status.style.display = text ? "" : "none";
  };
  // The loading bar: the bytes of the .wasm and the .data that have come, of both together.
  const progress = document.getElementById("progress");
  const loaded = { wasm: 0, data: 0 };
  const showProgress = () => {
    const total = (SITE_SIZES["robot-game.wasm"] || 0) + (SITE_SIZES["robot-game.data"] || 0);
    if (!total || !progress) return;
    const share = Math.min(1, (loaded.wasm + loaded.data) / total);
    progress.firstElementChild.style.width = (share * 100).toFixed(1) + "%";
    progress.setAttribute("aria-valuenow", Math.round(share * 100));
  };
  // The .wasm, compiled while it downloads, its bytes counted on the way.
  const instantiateWasm = (imports, done) => {
    const counted = (response) => {
      if (!response.ok) throw new Error("robot-game.wasm: " + response.status + " " + response.statusText);
      const reader = response.body.getReader();
      const body = new ReadableStream({
        async pull(controller) {
          const { value, done: end } = await reader.read();
          if (end) return controller.close();
          loaded.wasm += value.byteLength;
          showProgress();
          controller.enqueue(value);
        },
      });
      return new Response(body, { headers: { "Content-Type": "application/wasm" } });
    };
    fetch("robot-game.wasm?v=" + SITE_VERSION, { credentials: "same-origin" })
      .then((response) => WebAssembly.instantiateStreaming(counted(response), imports))
      .then((result) => done(result.instance, result.module))
      .catch((e) => window.Module.onAbort(String(e.message || e)));
    return {};
  };
  const parsed = pageArguments(window.location.search);
  const saves = createSaves(window);
  window.robotGameSaves = saves;
  window.Module = {
    canvas: document.getElementById("canvas"),
    noInitialRun: true,
    // The saves are in memory before the program reads them (web/site/saves.js).
    preRun: [
      () => {
        const M = window.Module;
        M.addRunDependency("saves");
        saves.load(M.FS).then(() => M.removeRunDependency("saves"));
      },
    ],
    locateFile: (name) => name + "?v=" + SITE_VERSION,
    robotGameSavesLock: () => saves.lockState(),
    robotGameFileSaved: () => saves.fileSaved(window.Module.FS),
    print: (line) => console.log(line),
    // The log and the reasons for refusals; the last of them is what the page shows if the run fails.
    printErr: (line) => {
      console.warn(line);
      if (line.startsWith("robot-game: ") || line.startsWith("demo: ")) lastError = line;
    },
    instantiateWasm,
    // The data file's download, as the runtime reports it ("Downloading data... (12/34)").
    setStatus: (text) => {
      const m = /\((\d+)\/(\d+)\)/.exec(text || "");
      if (!m) return;
      loaded.data = (SITE_SIZES["robot-game.data"] || 0) * (Number(m[1]) / Math.max(1, Number(m[2])));
      showProgress();
    },
    // Each frame the game shows; the tests and the figures read these.
    onGameScene: (name) => {
      window.robotGameScene = name;
    },
    onGameFrame: (n, workMs) => {
      window.robotGameFrameWork = workMs;
      window.robotGameFrames = n;
      if (n === 1) {
        window.robotGameFirstFrame = performance.now();
        keepOffline();
      }
    },
    onRuntimeInitialized: () => {
      show("");
      if (progress) progress.style.display = "none";
      window.robotGameStarted = performance.now();
      // The browser tests' way to put files in place (a configuration of their own); only code already
      // running in the page can set it, never its address.
      if (typeof window.robotGameBeforeMain === "function") window.robotGameBeforeMain(window.Module);
      window.Module.callMain(parsed.args);
      saves.started();
      watchPage();
    },
    onExit: (code) => {
      // The runtime may report one exit more than once on its way out.
      if (window.robotGameExit !== undefined) return;
      window.robotGameEnded = performance.now();
      console.log("exit status " + code);
      window.robotGameExit = code;
      if (code !== 0) show(lastError || "The game stopped (exit status " + code + ").", true);
    },
    onAbort: (what) => {
      console.error("robot-game: stopped: " + what);
      console.log("exit status 1");
      window.robotGameExit = 1;
      show("The game stopped: " + what, true);
      if (progress) progress.style.display = "none";
    },
  };
  // The page's life: hidden (another app or tab, the phone locked), the game hears of it at once,
  // pauses a level and saves, and its sound stops; shown again, nothing resumes by itself.
  // Browsers hold a page's audio until the player first touches, clicks or types; it is let out
  // inside that gesture, without the sounds that were started before it and would only sound late.
  let touched = false;
  const audio = () => (window.Module.SDL2 || {}).audioContext;
  const letAudioOut = () => {
    const ctx = audio();
    if (!ctx || document.hidden || ctx.state === "running" || !touched) return;
    window.Module.ccall("robot_game_audio_starting", null, [], []);
    ctx.resume().catch(() => {});
  };
  // A phone's first tap asks for the whole screen, turned to landscape where the browser allows it
  // (a refusal, or leaving full screen later, changes nothing else). Both want the tap's gesture.
  let askedFullScreen = false;
  const fullScreen = () => {
    if (askedFullScreen || !document.fullscreenEnabled || document.fullscreenElement) return;
    askedFullScreen = true;
    document.documentElement
      .requestFullscreen({ navigationUI: "hide" })
      .then(() => (screen.orientation && screen.orientation.lock ? screen.orientation.lock("landscape") : null))
      .catch(() => {});
  };
  const gesture = (e) => {
    // The events a browser counts as the player's own activation.
    if (e.type === "pointerdown" && e.pointerType !== "mouse") return;
    touched = true;
    letAudioOut();
    if (e.type === "pointerup" && e.pointerType === "touch") fullScreen();
  };
  const watchPage = () => {
    for (const type of ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"])
      window.addEventListener(type, gesture, { capture: true, passive: true });
    document.addEventListener("visibilitychange", () => {
      if (window.robotGameExit !== undefined) return;
      const hidden = document.hidden;
      window.Module.ccall("robot_game_page_hidden", null, ["number"], [hidden ? 1 : 0]);
      const ctx = audio();
      if (hidden && ctx && ctx.state === "running") ctx.suspend().catch(() => {});
      if (!hidden) letAudioOut();
    });
  };
  // Kept for the next start without a network, once this one has its first frame (so the copy
  // does not compete with the game's own download).
  const keepOffline = () => {
    if (!("serviceWorker" in navigator)) return;
    // A new build is looked for at each start; the worker fetches it whole before it is used.
    navigator.serviceWorker
      .register("sw.js")
      .then((registration) => registration.update())
      .catch((e) => console.warn("robot-game: cannot keep the game for offline play: " + e.message));
  };
  if (parsed.error) {
    // Nothing starts: the page says why, as the program would on its command line.
    window.Module.onRuntimeInitialized = () => {
      console.warn(parsed.error);
      console.log("exit status 2");
      window.robotGameExit = 2;
      show(parsed.error, true);
    };
  }
}

// The game draws with WebGL 2; a browser without it (or with it switched off) gets a message, not a
// download that cannot run.
const NO_WEBGL2 = "This game draws with WebGL 2, which this browser does not offer or has switched off. " +
  "An up-to-date browser with hardware acceleration allowed in its settings runs it.";

if (typeof window !== "undefined") {
  window.robotGameVersion = SITE_VERSION;
  let gl = null;
  try {
    gl = document.createElement("canvas").getContext("webgl2");
  } catch (e) {
    gl = null;
  }
  if (gl) {
    const program = document.createElement("script");
    program.src = "robot-game.js?v=" + SITE_VERSION;
    document.body.appendChild(program);
  } else {
    const status = document.getElementById("status");
    status.textContent = NO_WEBGL2;
    status.className = "error";
    document.getElementById("progress").style.display = "none";
    console.warn("robot-game: " + NO_WEBGL2);
    window.robotGameExit = 1;
  }
}
