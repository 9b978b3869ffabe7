#!/bin/sh
# Screenshots of the models: the garage with its five robots, the five robots in their three forms,
# and the enemy kinds and world models, overall and close up.
#
#   tools/models/screenshots.sh [OUTDIR]     (default docs/screenshots)
#
# Runs the built game (ROBOT_GAME, default build/debug/app/robot-game) in a 1280x720 window, under a
# virtual display of its own when there is no DISPLAY. Writes garage.png, garage_locked.png,
# menu_robot.png, robots.png, enemies.png, enemy_machine.png, enemy_normal.png, enemy_boss.png,
# enemy_zindle.png, enemy_heli.png, world_kit.png, world_portal.png, world_traffic.png, world_nuke.png.
set -eu
cd "$(dirname "$0")/../.."
OUT=${1:-docs/screenshots}
GAME=${ROBOT_GAME:-build/debug/app/robot-game}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# Window settings of their own: the player's remembered window size must not shape the pictures, and
# these runs must not change it.
export XDG_CONFIG_HOME="$TMP/config"

run() {  # scene script
    if [ -n "${DISPLAY:-}" ]; then
        "$GAME" --scene "$1" --script "$2" --prefs "$TMP/prefs.json" >"$TMP/log" 2>&1
    else
        xvfb-run -a -s "-screen 0 1280x720x24" "$GAME" --scene "$1" --script "$2" --prefs "$TMP/prefs.json" \
            >"$TMP/log" 2>&1
    fi || { cat "$TMP/log" >&2; echo "screenshots: the $1 run failed" >&2; exit 1; }
}

# A player with two robots bought, Cobalt in use, and coins toward the next.
cat >"$TMP/prefs.json" <<JSON
{"version": 1, "values": {"FirstTime": {"int": 1}, "Char_01": {"int": 0}, "Char_02": {"int": 2500},
 "Char_03": {"int": 3500}, "Char_04": {"int": 0}, "TotalEarnings": {"int": 2750},
 "SelectedRobot": {"int": 1}, "UnlockedLevels": {"int": 3}}}
JSON
cat >"$TMP/garage.json" <<JSON
[
 {"at": 1.0, "screenshot": "$OUT/menu_robot.png"},
 {"at": 1.1, "click": "Canvas/MainPanel/Garage"},
 {"at": 2.2, "screenshot": "$OUT/garage.png"},
 {"at": 2.3, "click": "Canvas/StorePanel/Robot 3"},
 {"at": 3.6, "screenshot": "$OUT/garage_locked.png"},
 {"at": 3.7, "quit": true}
]
JSON
run MainMenu "$TMP/garage.json"

cat >"$TMP/robots.json" <<JSON
[{"at": 0.8, "screenshot": "$OUT/robots.png"}, {"at": 0.9, "quit": true}]
JSON
run RobotLineup "$TMP/robots.json"

{
    echo '[{"at": 0.6, "screenshot": "'"$OUT"'/enemies.png"}'
    t=1
    for shot in enemy_machine enemy_normal enemy_boss enemy_zindle enemy_heli world_kit world_portal \
        world_traffic world_nuke; do
        echo ', {"at": '"$t"'.0, "call": {"object": "Camera", "component": "ShowcaseCamera", "method": "show", "arg": '"$t"'}}'
        echo ', {"at": '"$t"'.6, "screenshot": "'"$OUT/$shot"'.png"}'
        t=$((t + 1))
    done
    echo ', {"at": '"$t"'.0, "quit": true}]'
} >"$TMP/lineup.json"
run ModelLineup "$TMP/lineup.json"
echo "screenshots: models written to $OUT"
