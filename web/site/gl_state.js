// WebGL answers a query of the viewport, the scissor box or the blend state only once the GPU process
// has caught up with every command before it. The UI's renderer reads that state back each frame to
// restore it afterwards, which held a frame for as long as the scene before it took to draw (50 ms and
// more with software GL). The page keeps that state itself, from the calls that set it, and answers
// those queries without a round trip; every other query goes to the browser as before.
"use strict";
(function () {
  const Gl = window.WebGL2RenderingContext;
  if (!Gl) return;
  const proto = Gl.prototype;
  const real = {
    getParameter: proto.getParameter,
    viewport: proto.viewport,
    scissor: proto.scissor,
    blendFunc: proto.blendFunc,
    blendFuncSeparate: proto.blendFuncSeparate,
    blendEquation: proto.blendEquation,
    blendEquationSeparate: proto.blendEquationSeparate,
  };
  const BOXES = [Gl.VIEWPORT, Gl.SCISSOR_BOX];
  const ENUMS = [Gl.BLEND_SRC_RGB, Gl.BLEND_DST_RGB, Gl.BLEND_SRC_ALPHA, Gl.BLEND_DST_ALPHA,
    Gl.BLEND_EQUATION_RGB, Gl.BLEND_EQUATION_ALPHA];
  const kept = new WeakMap();

  // The context's state as the browser has it, read once (and again after the context is restored).
  function state(gl) {
    let s = kept.get(gl);
    if (s) return s;
    s = new Map();
    if (gl.isContextLost()) return s;
    for (const p of BOXES) s.set(p, Int32Array.from(real.getParameter.call(gl, p)));
    for (const p of ENUMS) s.set(p, real.getParameter.call(gl, p));
    kept.set(gl, s);
    const canvas = gl.canvas;
    if (canvas && canvas.addEventListener) canvas.addEventListener("webglcontextlost", () => kept.delete(gl), { once: true });
    return s;
  }

  proto.getParameter = function (p) {
    if (!this.isContextLost() && (BOXES.includes(p) || ENUMS.includes(p))) {
      const v = state(this).get(p);
      if (v !== undefined) return v instanceof Int32Array ? Int32Array.from(v) : v;
    }
    return real.getParameter.call(this, p);
  };
  const FACTORS = [Gl.ZERO, Gl.ONE, Gl.SRC_COLOR, Gl.ONE_MINUS_SRC_COLOR, Gl.DST_COLOR, Gl.ONE_MINUS_DST_COLOR,
    Gl.SRC_ALPHA, Gl.ONE_MINUS_SRC_ALPHA, Gl.DST_ALPHA, Gl.ONE_MINUS_DST_ALPHA, Gl.SRC_ALPHA_SATURATE];
  const EQUATIONS = [Gl.FUNC_ADD, Gl.FUNC_SUBTRACT, Gl.FUNC_REVERSE_SUBTRACT, Gl.MIN, Gl.MAX];
  // A setter's arguments become the state when they are plainly ones the browser takes as they are;
  // anything else (an error, a size it would clamp, the constant colours) makes the next query ask.
  function setter(name, plain, apply) {
    proto[name] = function (...args) {
      const s = state(this);
      real[name].apply(this, args);
      if (plain(args)) apply(s, args);
      else kept.delete(this);
    };
  }
  const boxOk = ([x, y, w, h]) => [x, y, w, h].every(Number.isInteger) && w >= 0 && h >= 0 && w <= 4096 && h <= 4096;
  const box = (p) => (s, [x, y, w, h]) => s.set(p, Int32Array.of(x, y, w, h));
  const factors = (args) => args.every((a) => FACTORS.includes(a));
  const equations = (args) => args.every((a) => EQUATIONS.includes(a));
  setter("viewport", boxOk, box(Gl.VIEWPORT));
  setter("scissor", boxOk, box(Gl.SCISSOR_BOX));
  setter("blendFunc", factors, (s, [src, dst]) => {
    s.set(Gl.BLEND_SRC_RGB, src).set(Gl.BLEND_SRC_ALPHA, src);
    s.set(Gl.BLEND_DST_RGB, dst).set(Gl.BLEND_DST_ALPHA, dst);
  });
  setter("blendFuncSeparate", factors, (s, [sr, dr, sa, da]) => {
    s.set(Gl.BLEND_SRC_RGB, sr).set(Gl.BLEND_DST_RGB, dr).set(Gl.BLEND_SRC_ALPHA, sa).set(Gl.BLEND_DST_ALPHA, da);
  });
  setter("blendEquation", equations, (s, [mode]) => {
    s.set(Gl.BLEND_EQUATION_RGB, mode).set(Gl.BLEND_EQUATION_ALPHA, mode);
  });
  setter("blendEquationSeparate", equations, (s, [rgb, alpha]) => {
    s.set(Gl.BLEND_EQUATION_RGB, rgb).set(Gl.BLEND_EQUATION_ALPHA, alpha);
  });
})();
