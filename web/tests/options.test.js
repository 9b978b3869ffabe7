// The page's address becomes the program's options by their long names; options naming files are refused.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { pageArguments, FILE_OPTIONS } = require("../site/launch.js");

test("the address's options reach the program by their long names", () => {
  const cases = [
    ["", []],
    ["?scene=Level1&seed=3", ["--scene", "Level1", "--seed", "3"]],
    ["?bot=0&seed=1&dump=1", ["--bot", "0", "--seed", "1", "--dump"]],
    ["?headless=1", ["--headless"]],
    ["?headless=0&bot=0-2", ["--bot", "0-2"]],
    ["?bot-style=idle&bot=1", ["--bot-style", "idle", "--bot", "1"]],
    ["?scene=A%20B", ["--scene", "A B"]],
    // A value is one argument, however it starts: it cannot smuggle in another option.
    ["?scene=--prefs", ["--scene", "--prefs"]],
  ];
  for (const [query, args] of cases) assert.deepStrictEqual(pageArguments(query), { args }, query);
});

test("options that name files are refused with a message, and so are unknown ones", () => {
  for (const name of FILE_OPTIONS) {
    const r = pageArguments("?scene=MainMenu&" + name + "=/tmp/x");
    assert.strictEqual(r.args, undefined, name);
    assert.match(r.error, new RegExp("--" + name + " names a file"), name);
  }
  assert.match(pageArguments("?list-everything=1").error, /is not an option the page takes/);
  assert.match(pageArguments("?dump=yes").error, /'yes' is not 1 or 0/);
});
