// The canvas holds at most two device pixels a CSS pixel: SDL sizes the canvas's backing store by this
// answer. At three, a frame in software WebGL took a third longer than at one for the same scene (the
// UI, the scene's stretch and the page's compositing over 2.25 times the pixels of two), and two keep
// the UI's text and edges sharp on a phone. Screens under two keep their own. The page's own code may
// set another cap (window.robotGameMaxPixelRatio) to measure against (bench/web/pixel_ratio.js).
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__sig: "d",
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == "number" && devicePixelRatio) || 1.0;
    var cap = (typeof window == "object" && window.robotGameMaxPixelRatio) || 2.0;
    return Math.min(ratio, cap);
  },
});
