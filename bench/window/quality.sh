#!/usr/bin/env bash
# Level 0 at 1280x720 under a virtual display with the software GL driver, for each render quality
# of each build given, the builds and levels interleaved, in one session:
#   bench/window/quality.sh BUILD_DIR [BUILD_DIR...]     (each holds app/robot-game)
#   ROUNDS=3 QUALITIES="low medium high" bench/window/quality.sh ...
# Per run: mean, median and 99th-percentile frame time from 8 s to 20 s (the car firing), the scene's
# draw calls per frame (UI apart), and the longest frame from the level button's click (3.5 s) to a
# second after START (4.5 s), with slack for the clock a long frame holds back. Mesa's shader cache is
# off and every run starts with empty user folders (no settings but the quality, no nav cache), so a
# level start compiles what it needs as a player's first start does. A build without quality levels
# runs once a round, as "-".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/swap_timer.so" "$here/swap_timer.c" -ldl
rounds=${ROUNDS:-2}
qualities=${QUALITIES:-low medium high}
run() {  # build quality
  local build=$1 quality=$2 game=$1/app/robot-game src home
  src=$(grep -E '^CMAKE_HOME_DIRECTORY' "$build/CMakeCache.txt" | cut -d= -f2)
  home=$work/home
  rm -rf "$home"
  mkdir -p "$home/config/robot-game" "$home/data" "$home/state" "$home/cache"
  [[ $quality == - ]] || echo "{\"quality\": \"$quality\"}" >"$home/config/robot-game/settings.json"
  # Run from the source tree the build belongs to, so each build reads its own assets.
  (cd "$src" && XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
     XDG_CACHE_HOME=$home/cache MESA_SHADER_CACHE_DISABLE=true LIBGL_ALWAYS_SOFTWARE=1 \
     SWAP_TIMER_FROM=8 SWAP_TIMER_TO=20 SWAP_TIMER_PEAK_FROM=3.4 SWAP_TIMER_PEAK_TO=6.2 \
     SWAP_TIMER_OUT="$work/out.txt" LD_PRELOAD="$work/swap_timer.so" \
     xvfb-run -a -s "-screen 0 1280x720x24" "$game" --script "$here/level0.json" --prefs "$home/prefs.json" \
     --ad-sim "$root/assets/scripts/screenshots/no_ads.json" >/dev/null 2>"$work/err.txt") ||
    { cat "$work/err.txt" >&2; exit 1; }
  echo "$build $quality: $(cat "$work/out.txt")"
}
for ((r = 1; r <= rounds; ++r)); do
  for build in "$@"; do
    if grep -q '"QualitySwitch"' "$(grep -E '^CMAKE_HOME_DIRECTORY' "$build/CMakeCache.txt" | cut -d= -f2)/assets/scenes/MainMenu.json"; then
      for q in $qualities; do run "$build" "$q"; done
    else
      run "$build" -
    fi
  done
done
