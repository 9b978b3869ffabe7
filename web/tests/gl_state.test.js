// The page answers the viewport, scissor and blend queries from the state it keeps (web/site/
// gl_state.js): after every kind of call that sets them, valid or not, the answer is the browser's own.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { SITE, launch } = require("./browser.js");

const run = {};
test.before(async () => {
  run.browser = await launch();
});
test.after(async () => {
  if (run.browser) await run.browser.close();
});

test("the kept WebGL state answers as the browser does, after valid and refused calls alike", async () => {
  const page = await run.browser.newPage();
  await page.goto("about:blank");
  // The browser's own query, taken before the page's script replaces it.
  await page.evaluate(() => {
    window.browserGetParameter = WebGL2RenderingContext.prototype.getParameter;
  });
  await page.addScriptTag({ content: fs.readFileSync(path.join(SITE, "gl_state.js"), "utf8") });
  const mismatches = await page.evaluate(() => {
    const gl = document.createElement("canvas").getContext("webgl2");
    const G = WebGL2RenderingContext;
    const queries = [G.VIEWPORT, G.SCISSOR_BOX, G.BLEND_SRC_RGB, G.BLEND_DST_RGB, G.BLEND_SRC_ALPHA,
      G.BLEND_DST_ALPHA, G.BLEND_EQUATION_RGB, G.BLEND_EQUATION_ALPHA];
    const cases = [
      ["the state as the context starts", () => {}],
      ["viewport", () => gl.viewport(3, 4, 200, 100)],
      ["a viewport of negative width (refused)", () => gl.viewport(1, 1, -5, 10)],
      ["a viewport larger than the browser takes (clamped)", () => gl.viewport(0, 0, 100000, 100000)],
      ["a viewport at fractional numbers", () => gl.viewport(1.7, 2.2, 30.9, 40.5)],
      ["scissor", () => gl.scissor(5, 6, 70, 80)],
      ["blendFunc", () => gl.blendFunc(G.SRC_ALPHA, G.ONE_MINUS_SRC_ALPHA)],
      ["blendFuncSeparate", () => gl.blendFuncSeparate(G.ONE, G.ZERO, G.DST_ALPHA, G.ONE_MINUS_DST_COLOR)],
      ["a blend factor that is no factor (refused)", () => gl.blendFunc(G.FUNC_ADD, G.ONE)],
      ["constant colour with constant alpha (refused)", () => gl.blendFunc(G.CONSTANT_COLOR, G.CONSTANT_ALPHA)],
      ["blendEquation", () => gl.blendEquation(G.FUNC_SUBTRACT)],
      ["blendEquationSeparate", () => gl.blendEquationSeparate(G.MIN, G.FUNC_REVERSE_SUBTRACT)],
      ["an equation that is none (refused)", () => gl.blendEquation(G.ONE)],
    ];
    const text = (v) => JSON.stringify(ArrayBuffer.isView(v) ? Array.from(v) : v);
    const out = [];
    for (const [name, call] of cases) {
      call();
      while (gl.getError() !== gl.NO_ERROR);
      for (const q of queries) {
        const kept = text(gl.getParameter(q));
        const real = text(window.browserGetParameter.call(gl, q));
        if (kept !== real) out.push(`${name}: query ${q} answered ${kept}, the browser ${real}`);
      }
    }
    return out;
  });
  await page.close();
  assert.deepStrictEqual(mismatches, []);
});
