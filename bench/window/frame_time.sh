#!/usr/bin/env bash
# Median frame time of level 0 at 1280x720 under a virtual display with the software GL driver, for
# one or more builds of the game run one after the other in the same session:
#   bench/window/frame_time.sh BUILD_DIR [BUILD_DIR...]     (each holds app/robot-game)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/swap_timer.so" "$here/swap_timer.c" -ldl
for build in "$@"; do
  game=$build/app/robot-game
  [[ -x $game ]] || game=$build/robot-game
  # Run from the source tree the build belongs to, so each build reads its own assets.
  src=$(grep -E '^CMAKE_HOME_DIRECTORY' "$build/CMakeCache.txt" | cut -d= -f2)
  (cd "$src" && SWAP_TIMER_FROM=8 SWAP_TIMER_TO=${TO:-20} SWAP_TIMER_OUT="$work/out.txt" LIBGL_ALWAYS_SOFTWARE=1 \
     LD_PRELOAD="$work/swap_timer.so" xvfb-run -a -s "-screen 0 1280x720x24" "$game" \
     --script "$here/level0.json" --prefs "$work/prefs.json" --ad-sim "$root/assets/scripts/screenshots/no_ads.json" \
     >/dev/null 2>"$work/err.txt") || { cat "$work/err.txt" >&2; exit 1; }
  rm -f "$work/prefs.json"
  echo "$build: $(cat "$work/out.txt")"
done
