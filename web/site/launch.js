// Starts the game in the page: the options come from the page's address by their long names
// (?scene=Level1&seed=3, ?bot=0, ?headless=1), the program's output goes to the console one line per
// line, and its exit status is the last line.
"use strict";

// Options a link may carry. Those that name files (saves, scripts, settings, logs, asset folders,
// the checkers) are not among them: a link anyone can send must not reach the player's files.
const PAGE_FLAGS = ["headless", "dump", "dump-full", "fullscreen"];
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
  const parsed = pageArguments(window.location.search);
  window.Module = {
    canvas: document.getElementById("canvas"),
    noInitialRun: true,
    print: (line) => console.log(line),
    // The log and the reasons for refusals; the last of them is what the page shows if the run fails.
    printErr: (line) => {
      console.warn(line);
      if (line.startsWith("robot-game: ") || line.startsWith("demo: ")) lastError = line;
    },
    setStatus: () => {},
    // Each frame the game shows; the tests and the figures read these.
    onGameScene: (name) => {
      window.robotGameScene = name;
    },
    onGameFrame: (n) => {
      window.robotGameFrames = n;
      if (n === 1) window.robotGameFirstFrame = performance.now();
    },
    onRuntimeInitialized: () => {
      show("");
      window.robotGameStarted = performance.now();
      window.Module.callMain(parsed.args);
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
    },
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
