#!/usr/bin/env bash
# A level at 1280x720 under a virtual display with the software GL driver, for each level, render
# quality and build given, the builds interleaved, in one session:
#   bench/window/quality.sh BUILD_DIR [BUILD_DIR...]     (each holds app/robot-game)
#   ROUNDS=3 LEVELS="0 9" QUALITIES="low medium high" bench/window/quality.sh ...
# Per run: mean, median and 99th-percentile frame time from 8 s to 20 s (the car firing; FRAMES_FROM,
# FRAMES_TO), the scene's draw calls per frame (UI apart), and the longest frame from the level
# button's click (3.5 s of the game's clock; the shim's clock starts at the first frame shown, about
# 0.2 s later) to a second after START (4.5 s), with slack for the clock a long frame holds back
# (PEAK_FROM, PEAK_TO). Mesa's shader cache is off and every run starts with empty user folders (no
# settings but the quality, no nav cache), so a level start compiles what it needs as a player's
# first start does. A level past 0 is opened in the saves with the lessons learnt.
# SWAP_TIMER_TRACE_DIR keeps each run's frame-by-frame trace of the start. A build without quality
# levels runs once a level and round, as "-".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/swap_timer.so" "$here/swap_timer.c" -ldl
rounds=${ROUNDS:-2}
qualities=${QUALITIES:-low medium high}
levels=${LEVELS:-0}
trace_dir=${SWAP_TIMER_TRACE_DIR:-}
run() {  # build level quality
  local build=$1 level=$2 quality=$3 game=$1/app/robot-game src home trace=/dev/null
  src=$(grep -E '^CMAKE_HOME_DIRECTORY' "$build/CMakeCache.txt" | cut -d= -f2)
  home=$work/home
  rm -rf "$home"
  mkdir -p "$home/config/robot-game" "$home/data" "$home/state" "$home/cache"
  [[ $quality == - ]] || echo "{\"quality\": \"$quality\"}" >"$home/config/robot-game/settings.json"
  # A later level as a player who reached it has it: opened, the lessons learnt.
  local done='"TutorialMove": {"int": 1}, "TutorialFire": {"int": 1}, "TutorialToRobot": {"int": 1}, "TutorialToZindle": {"int": 1}, "TutorialLanding": {"int": 1}, "TutorialToCar": {"int": 1}, "TutorialHealthKit": {"int": 1}, "TutorialPortal": {"int": 1}'
  ((level == 0)) || echo "{\"version\": 1, \"values\": {\"UnlockedLevels\": {\"int\": $level}, $done}}" >"$home/prefs.json"
  sed "s/LEVEL/$level/g" "$here/level_start.json" >"$work/script.json"
  [[ -z $trace_dir ]] || trace=$trace_dir/$(basename "$build")-level$level-$quality-$(date +%s%N).txt
  # Run from the source tree the build belongs to, so each build reads its own assets.
  (cd "$src" && XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
     XDG_CACHE_HOME=$home/cache ROBOT_GAME_ASSETS=$src/assets MESA_SHADER_CACHE_DISABLE=true LIBGL_ALWAYS_SOFTWARE=1 \
     SWAP_TIMER_FROM=${FRAMES_FROM:-8} SWAP_TIMER_TO=${FRAMES_TO:-20} SWAP_TIMER_PEAK_FROM=${PEAK_FROM:-3.1} SWAP_TIMER_PEAK_TO=${PEAK_TO:-6.2} \
     SWAP_TIMER_OUT="$work/out.txt" SWAP_TIMER_TRACE="$trace" LD_PRELOAD="$work/swap_timer.so" \
     xvfb-run -a -s "-screen 0 1280x720x24" "$game" --script "$work/script.json" --prefs "$home/prefs.json" \
     --ad-sim "$root/assets/scripts/screenshots/no_ads.json" >/dev/null 2>"$work/err.txt") ||
    { cat "$work/err.txt" >&2; exit 1; }
  echo "$build level $level $quality: $(cat "$work/out.txt")"
}
for ((r = 1; r <= rounds; ++r)); do
  for level in $levels; do
    for q in $qualities; do
      for build in "$@"; do
        if grep -q '"QualitySwitch"' "$(grep -E '^CMAKE_HOME_DIRECTORY' "$build/CMakeCache.txt" | cut -d= -f2)/assets/scenes/MainMenu.json"; then
          run "$build" "$level" "$q"
        elif [[ $q == "${qualities%% *}" ]]; then
          run "$build" "$level" -
        fi
      done
    done
  done
done
