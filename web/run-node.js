// Runs the web build's program under node with the given arguments: the same .js, .wasm and .data
// as the page, without a window. Usage: node --no-experimental-fetch web/run-node.js SITE [ARGS...]
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");
const [site, ...args] = process.argv.slice(2);
const dir = path.resolve(site);
// The program's script looks for its settings in a global Module, as in the page.
global.Module = {
  noInitialRun: true,
  locateFile: (name) => path.join(dir, name),
  onRuntimeInitialized: () => global.Module.callMain(args),
  onExit: (code) => process.exit(code),
};
global.require = require;
global.__dirname = dir;
vm.runInThisContext(fs.readFileSync(path.join(dir, "robot-game.js"), "utf8"), { filename: "robot-game.js" });
