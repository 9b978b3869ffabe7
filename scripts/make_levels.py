#!/usr/bin/env python3
"""Writes the levels of a gameplay scene from the layouts below: walls, buildings, cover, ramps, patrols,
enemies, traffic, portals, every per-level array of the scene's GamePlayManager, and the level list
(resources/levels.json) that the main menu and the game read. Re-run it after changing a layout; the
rest of the scene file is left as it is.

    scripts/make_levels.py                       # the checkout's assets
    scripts/make_levels.py --assets DIR          # DIR/scenes/gameplay_new.json and DIR/resources/levels.json
    scripts/make_levels.py --extra MORE.json     # the layouts below and then those of MORE.json

The tuning (the layouts and the tables they use) comes first; the tool's code follows it."""
import argparse
import json
import math
import pathlib
import re
import sys

# ---- Tuning: the tables and the layouts ----

KIT_SPOTS = [(6, -8), (-12, 4), (18, 18), (-20, -22)]  # HealthKitSpots, shared by every level
WALL_HUES = ["level_wallslate", "level_wallsand", "level_wallsage", "level_wallbrick", "level_wallstone"]
PREFAB = {"machine": "LevelEnemyMachine", "normal": "LevelEnemyNormal", "boss": "LevelEnemyBoss",
          "zindle": "LevelEnemyZindle", "heli": "LevelEnemyHeli"}
FLYING_HEIGHT = {"zindle": 6, "heli": 14}
FLIGHT_CEILING = 25  # the highest any form flies; the walls' line holds it at every height below
KIND_NAMES = {"machine": ("machine robot", "machine robots"), "normal": ("normal robot", "normal robots"),
              "boss": ("boss robot", "boss robots"), "zindle": ("enemy zindle", "enemy zindles"),
              "heli": ("helicopter", "helicopters")}

# ---- Tuning: how hard each level fights and what it pays, against the bot's styles (docs/LEVELS.md) ----

# Per level, AI_Contoller fields laid over an enemy kind's prefab ("*": every kind of that level).
# speed is the shot's speed and the fire rate (a volley every 12.5 / speed s), Health its hit points,
# PlayerDetectionTreshold the distance from which it engages.
ENEMY_TUNING = {
    0: {"*": {"speed": 5.5}},
    1: {"*": {"speed": 8}, "heli": {"speed": 12}},
    2: {"*": {"speed": 9}, "zindle": {"speed": 24, "Health": 110}},
}
# Coins paid on completing each level (Per_Level_Score): a layout's own "score" wins. One good pass of
# the campaign pays 4000, what robots 1 and 2 cost together.
COINS = [150, 200, 250, 350, 350, 400, 450, 550, 600, 700]
# The second and third stars of each level (a layout's own "par_seconds" and "health_star" win): a time
# from START within the par, and health left (of 100) at least the threshold when the last enemy falls.
PAR_SECONDS = [90, 100, 120, 160, 160, 180, 190, 210, 220, 240]
HEALTH_STAR = [60, 60, 50, 50, 50, 40, 40, 40, 35, 30]


LEVELS = [
    dict(comment="The yard: two machine robots and a normal robot; one machine walks the gate by the start.",
         start=(0, -45), arena=(-40, 40, -55, 45), kits=1,
         buildings=[(25, 25, 10, 12, 6), (-28, 28, 8, 10, 5)],
         cover=[(8, 10, 3, 2), (-10, 14, 4, 2), (0, -20, 6, 1.5)],
         enemies=[("machine", 10, -30, [(10, -30), (-8, -34), (0, -25)]),
                  ("machine", -22, 10, [(-22, 10), (-30, 0), (-15, 18)]),
                  ("normal", 5, 35, [(5, 35), (15, 40), (-5, 38)])]),
    dict(comment="The depot: machine robots between sheds, a normal robot, and a helicopter over the lot.",
         start=(-30, -45), arena=(-45, 45, -55, 50), kits=1,
         buildings=[(0, 5, 12, 8, 6), (30, -25, 8, 14, 5), (-30, 30, 10, 10, 7)],
         cover=[(-15, -30, 4, 1.5), (12, 20, 3, 3), (25, 10, 5, 1.5)],
         ramps=[(-5, -15, 0)],
         enemies=[("machine", -20, -30, [(-20, -30), (-35, -35), (-25, -20)]),
                  ("machine", 20, -10, [(20, -10), (35, 0), (25, 5)]),
                  ("machine", 10, 25, [(10, 25), (0, 35), (20, 35)]),
                  ("normal", -15, 20, [(-15, 20), (-5, 30), (-20, 38)]),
                  ("heli", 30, 30)]),
    dict(comment="Main street: traffic through the middle, machine and normal robots either side, an enemy zindle above.",
         start=(0, -45), arena=(-45, 45, -55, 55), kits=1,
         buildings=[(-25, -25, 10, 12, 6), (25, -20, 10, 10, 5), (-25, 25, 12, 10, 7), (28, 30, 8, 12, 6)],
         cover=[(-8, 0, 2, 4), (10, 8, 2, 4), (0, 30, 5, 1.5)],
         traffic=[((-3, -50), (-3, 50)), ((3, 50), (3, -50))],
         enemies=[("machine", -15, -30, [(-15, -30), (-12, -40), (-8, -32)]),
                  ("machine", 15, 0, [(15, 0), (35, 5), (20, 12)]),
                  ("machine", -15, 10, [(-15, 10), (-35, 8), (-20, 0)]),
                  ("normal", 15, 40, [(15, 40), (5, 45), (20, 48)]),
                  ("normal", -10, 42, [(-10, 42), (-20, 45), (-5, 48)]),
                  ("zindle", 0, 20)]),
    dict(comment="The canal gate: clear the ground yard, then take the portal as the Zindle into the walled yard.",
         start=(0, -45), arena=(-45, 45, -55, 60), kits=2, divider=25,
         buildings=[(-28, -5, 10, 14, 6), (28, -10, 10, 10, 5)],
         cover=[(-10, -25, 4, 1.5), (12, -20, 2, 4), (0, 5, 6, 1.5)],
         portal=(0, 15), exit=(0, 31),
         enemies=[("machine", -12, -35, [(-12, -35), (-25, -40), (-15, -28)]),
                  ("machine", 15, 0, [(15, 0), (35, 10), (20, 15)]),
                  ("machine", -15, 12, [(-15, 12), (-35, 15), (-25, 5)]),
                  ("normal", 10, -30, [(10, -30), (25, -35), (15, -25)])],
         portal_enemies=[("zindle", -15, 45), ("zindle", 15, 48), ("heli", 0, 52)]),
    dict(comment="The plaza: all five kinds at once, with a boss robot at the fountain.",
         start=(0, -50), arena=(-50, 50, -58, 55), kits=2,
         buildings=[(-30, -30, 10, 10, 6), (30, -30, 10, 10, 6), (-32, 30, 10, 12, 7), (32, 32, 10, 10, 5)],
         cover=[(0, 10, 8, 8), (-12, -12, 3, 1.5), (12, -5, 3, 1.5)],
         ramps=[(-8, -30, 0), (8, 20, 180)],
         enemies=[("machine", -10, -38, [(-10, -38), (10, -42), (0, -30)]),
                  ("machine", 20, -10, [(20, -10), (40, -15), (30, 0)]),
                  ("machine", -20, 5, [(-20, 5), (-40, 10), (-25, 15)]),
                  ("normal", 15, 25, [(15, 25), (20, 45), (5, 40)]),
                  ("normal", -15, 40, [(-15, 40), (-5, 48), (-20, 48)]),
                  ("boss", 0, 30, [(0, 30), (10, 40), (-10, 40)]),
                  ("zindle", -25, -10), ("heli", 25, 10)]),
    dict(comment="The freight yard: traffic to blow up, a boss among containers, flyers over the cranes.",
         start=(-35, -48), arena=(-50, 50, -58, 58), kits=2,
         buildings=[(-5, -30, 6, 16, 5), (20, -30, 6, 16, 5), (-30, 15, 14, 6, 6), (10, 25, 14, 6, 7), (35, 40, 8, 8, 6)],
         cover=[(-20, -35, 3, 3), (35, -10, 3, 3), (-5, 45, 4, 1.5)],
         traffic=[((-45, 0), (45, 0)), ((45, 5), (-45, 5))],
         enemies=[("machine", -30, -35, [(-30, -35), (-40, -25), (-20, -25)]),
                  ("machine", 8, -40, [(8, -40), (8, -20), (35, -40)]),
                  ("machine", 35, -20, [(35, -20), (40, -5), (30, -10)]),
                  ("machine", -35, 35, [(-35, 35), (-20, 45), (-40, 45)]),
                  ("normal", 25, 12, [(25, 12), (40, 20), (30, 25)]),
                  ("normal", -10, 30, [(-10, 30), (-20, 38), (0, 38)]),
                  ("boss", 20, 45, [(20, 45), (5, 48), (25, 50)]),
                  ("zindle", 0, 10), ("heli", -25, 0)]),
    dict(comment="The dam: fight across the spillway, then the portal to the control yard with its flyers.",
         start=(0, -50), arena=(-50, 50, -58, 62), kits=2, divider=28,
         buildings=[(-30, -25, 10, 10, 6), (30, -25, 10, 12, 6), (-28, 10, 8, 10, 5), (30, 12, 10, 8, 7)],
         cover=[(-10, -15, 4, 1.5), (10, -10, 4, 1.5), (0, 20, 6, 1.5)],
         ramps=[(0, -30, 0)],
         portal=(0, 18), exit=(0, 34),
         enemies=[("machine", -15, -38, [(-15, -38), (-5, -45), (-20, -45)]),
                  ("machine", 15, -38, [(15, -38), (25, -45), (10, -45)]),
                  ("machine", -40, -5, [(-40, -5), (-40, 15), (-35, 5)]),
                  ("machine", 40, -5, [(40, -5), (40, 20), (42, 5)]),
                  ("normal", -15, 0, [(-15, 0), (-5, 5), (-20, 20)]),
                  ("normal", 15, 0, [(15, 0), (5, 5), (18, 22)]),
                  ("boss", 0, 5, [(0, 5), (8, 12), (-8, 12)])],
         portal_enemies=[("zindle", -20, 48), ("zindle", 20, 50), ("heli", 0, 55)]),
    dict(comment="Downtown: blocks of buildings, two enemy zindles and a boss robot at the crossing.",
         start=(0, -50), arena=(-50, 50, -58, 58), kits=3,
         buildings=[(-32, -32, 12, 12, 7), (32, -32, 12, 12, 6), (-32, 32, 12, 12, 8), (32, 32, 12, 12, 7),
                    (-35, 0, 10, 10, 5), (35, 0, 10, 10, 5)],
         cover=[(-8, -25, 3, 1.5), (8, -25, 3, 1.5), (0, 0, 4, 4), (-8, 25, 3, 1.5), (8, 25, 3, 1.5)],
         traffic=[((7, -52), (7, 52))],
         enemies=[("machine", -12, -40, [(-12, -40), (-20, -45), (-15, -30)]),
                  ("machine", 12, -40, [(12, -40), (20, -45), (15, -30)]),
                  ("machine", -20, -12, [(-20, -12), (-25, 12), (-15, 0)]),
                  ("machine", 20, -12, [(20, -12), (25, 12), (15, 0)]),
                  ("machine", 0, 40, [(0, 40), (-15, 45), (15, 45)]),
                  ("normal", -15, 15, [(-15, 15), (-20, 22), (-10, 20)]),
                  ("normal", 15, 15, [(15, 15), (20, 22), (10, 20)]),
                  ("normal", 0, 25, [(0, 25), (-5, 35), (5, 35)]),
                  ("boss", 0, 10, [(0, 10), (5, 15), (-5, 15)]),
                  ("zindle", -20, 30), ("zindle", 20, 30), ("heli", 0, 45)]),
    dict(comment="The refinery: two boss robots behind tanks and pipes; health kits where the fight is thick.",
         start=(-40, -50), arena=(-52, 52, -58, 60), kits=3, fail_on_fall=True,
         buildings=[(-10, -30, 8, 8, 6), (10, -30, 8, 8, 6), (-30, 5, 8, 14, 7), (30, 5, 8, 14, 7),
                    (0, 40, 16, 8, 6), (40, 42, 8, 8, 5)],
         cover=[(-20, -40, 3, 3), (20, -40, 3, 3), (0, -12, 6, 1.5), (0, 22, 6, 1.5)],
         ramps=[(-35, -30, 90), (35, -25, 270)],
         enemies=[("machine", -30, -35, [(-30, -35), (-45, -40), (-35, -25)]),
                  ("machine", 30, -35, [(30, -35), (45, -40), (35, -25)]),
                  ("machine", -42, -10, [(-42, -10), (-45, 15), (-40, 25)]),
                  ("machine", 42, -10, [(42, -10), (45, 15), (40, 25)]),
                  ("machine", 0, -45, [(0, -45), (-5, -38), (5, -38)]),
                  ("normal", -15, 10, [(-15, 10), (-20, 25), (-10, 25)]),
                  ("normal", 15, 10, [(15, 10), (20, 25), (10, 25)]),
                  ("normal", 0, 0, [(0, 0), (-8, 5), (8, 5)]),
                  ("boss", -20, 45, [(-20, 45), (-25, 52), (-15, 52)]),
                  ("boss", 22, 30, [(22, 30), (28, 35), (18, 38)]),
                  ("zindle", -25, 20), ("zindle", 25, 20), ("heli", 0, 30)]),
    dict(comment="The citadel: every kind in numbers, two bosses and two helicopters; the hardest fight.",
         start=(0, -52), arena=(-55, 55, -60, 60), kits=3, fail_on_fall=True,
         buildings=[(-35, -35, 10, 10, 6), (35, -35, 10, 10, 6), (-40, 5, 8, 16, 7), (40, 5, 8, 16, 7),
                    (-20, 40, 10, 8, 8), (20, 40, 10, 8, 8)],
         cover=[(-10, -30, 4, 1.5), (10, -30, 4, 1.5), (0, -5, 8, 2), (-15, 20, 3, 3), (15, 20, 3, 3)],
         ramps=[(0, -40, 0), (-25, 0, 90)],
         traffic=[((-50, 30), (50, 30))],
         enemies=[("machine", -15, -42, [(-15, -42), (-25, -48), (-8, -48)]),
                  ("machine", 15, -42, [(15, -42), (25, -48), (8, -48)]),
                  ("machine", -25, -15, [(-25, -15), (-48, -15), (-30, -5)]),
                  ("machine", 25, -15, [(25, -15), (48, -15), (30, -5)]),
                  ("machine", -48, 25, [(-48, 25), (-35, 25), (-48, 40)]),
                  ("machine", 48, 25, [(48, 25), (35, 25), (48, 40)]),
                  ("normal", -10, 5, [(-10, 5), (-25, 12), (-5, 15)]),
                  ("normal", 10, 5, [(10, 5), (25, 12), (5, 15)]),
                  ("normal", 0, 50, [(0, 50), (-10, 55), (10, 55)]),
                  ("normal", -35, 50, [(-35, 50), (-45, 55), (-30, 55)]),
                  ("boss", -5, 28, [(-5, 28), (5, 35), (-10, 35)]),
                  ("boss", 35, 52, [(35, 52), (45, 55), (30, 55)]),
                  ("zindle", -20, 25), ("zindle", 20, 25), ("heli", -25, 45), ("heli", 25, -25)]),
]


# ---- The tool ----

ASSETS = pathlib.Path(__file__).resolve().parent.parent / "assets"
SCENE_NAME = "gameplay_new"


def enemy_options(x, z, more):
    """An enemy entry after its kind and place: a patrol route (a list of points; none: it stands), and
    options such as {"prefab": "LevelEnemyMachineFast"} for a variant of the kind's prefab."""
    route = next((m for m in more if isinstance(m, list)), None)
    options = next((m for m in more if isinstance(m, dict)), {})
    return (route if route else [(x, z)]), options


def box(name, pos, size, material, rot=None, comment=None):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    t = {"position": [round(v, 2) for v in pos]}
    if rot:
        t["rotation"] = rot
    o["transform"] = t
    o["components"] = [{"type": "BoxCollider", "fields": {"size": list(size)}}]
    o["children"] = [{"name": "Model", "transform": {"scale": list(size)},
                      "components": [{"type": "MeshRenderer", "fields": {"mesh": "primitive:cube",
                                                                          "material": f"materials/{material}.json"}}]}]
    return o


def arena(n, d):
    """The level's ground: the start, the walls and their striped tops, the street, the buildings, cover,
    ramps and divider. Returns the objects and the walls' lines (x0, x1, z0, z1)."""
    kids = [{"name": "Start", "transform": {"position": [d["start"][0], 0, d["start"][1]]}}]
    x0, x1, z0, z1 = d["arena"]
    # Room behind the start for the follow camera, which trails the form by 8 units.
    z0 = min(z0, d["start"][1] - 14)
    x0, x1 = min(x0, d["start"][0] - 10), max(x1, d["start"][0] + 10)
    h = 4
    kids += [box("Wall South", ((x0 + x1) / 2, h / 2, z0), (x1 - x0 + 1, h, 1), "level_concrete"),
             box("Wall North", ((x0 + x1) / 2, h / 2, z1), (x1 - x0 + 1, h, 1), "level_concrete"),
             box("Wall West", (x0, h / 2, (z0 + z1) / 2), (1, h, z1 - z0 + 1), "level_concrete"),
             box("Wall East", (x1, h / 2, (z0 + z1) / 2), (1, h, z1 - z0 + 1), "level_concrete")]
    # The walls' top is striped: the edge the bounds hold every form to, the Zindle above the walls too.
    for side, pos, size in [("North", ((x0 + x1) / 2, h + 0.2, z1), (x1 - x0 + 1, 0.4, 1.1)),
                            ("South", ((x0 + x1) / 2, h + 0.2, z0), (x1 - x0 + 1, 0.4, 1.1)),
                            ("West", (x0, h + 0.2, (z0 + z1) / 2), (1.1, 0.4, z1 - z0 + 1)),
                            ("East", (x1, h + 0.2, (z0 + z1) / 2), (1.1, 0.4, z1 - z0 + 1))]:
        kids.append(box(f"Edge {side}", pos, size, "world_hazard"))
        kids[-1]["components"] = []
    kids.append(box("Street", ((x0 + x1) / 2, 0.01, (z0 + z1) / 2), (12, 0.02, z1 - z0 - 2), "level_asphalt"))
    kids[-1]["components"] = []  # a painted strip, not an obstacle
    for i, (x, z, w, dep, ht) in enumerate(d.get("buildings", [])):
        # A kit spot stays in the open: a building that covers one moves away from it.
        for sx, sz in d.get("kit_spots", KIT_SPOTS):
            while not (abs(sx - x) > w / 2 + 2 or abs(sz - z) > dep / 2 + 2):
                x += 1 if x >= sx else -1
                z += 1 if z >= sz else -1
        kids.append(box(f"Building {i + 1}", (x, ht / 2, z), (w, ht, dep), WALL_HUES[(i + n) % len(WALL_HUES)]))
    for i, (x, z, w, dep) in enumerate(d.get("cover", [])):
        kids.append(box(f"Cover {i + 1}", (x, 0.6, z), (w, 1.2, dep), "level_concrete"))
    for i, (x, z, yaw) in enumerate(d.get("ramps", [])):
        kids.append(box(f"Ramp {i + 1}", (x, 0.9, z), (5, 0.4, 10), "level_asphalt", rot=[-12, yaw, 0],
                        comment="a ramp to jump the car over the cover"))
    if "divider" in d:
        z = d["divider"]
        kids.append(box("Divider", ((x0 + x1) / 2, 3, z), (x1 - x0, 6, 1), "level_wallbrick",
                        comment="the far yard is reached through the portal"))
    return kids, (x0, x1, z0, z1)


def enemy_groups(n, d, root):
    """The enemies of the ground and of the portal's yard, the patrol routes they walk, and the count of
    each kind."""
    enemies = []
    patrols = []
    counts = {}

    def add_enemy(group, kind, x, z, route, options):
        counts[kind] = counts.get(kind, 0) + 1
        name = f"{kind.capitalize()} {counts[kind]}"
        y = FLYING_HEIGHT.get(kind, 0)
        e = {"prefab": options.get("prefab", PREFAB[kind]), "name": name, "transform": {"position": [x, y, z], "rotation": [0, 180, 0]}}
        fields = {}
        if route:
            pname = f"Patrol {len(patrols) + 1}"
            patrols.append({"name": pname, "children": [
                {"name": f"Point {j}", "transform": {"position": [px, 0, pz]}} for j, (px, pz) in enumerate(route)]})
            fields["WayPoints"] = f"{root}/{pname}"
        tuning = ENEMY_TUNING.get(n, {})
        fields.update(tuning.get("*", {}))
        fields.update(tuning.get(kind, {}))
        if fields:
            e["overrides"] = [{"object": "", "component": "AI_Contoller", "fields": fields}]
        group.append(e)

    for kind, x, z, *more in d["enemies"]:
        add_enemy(enemies, kind, x, z, *enemy_options(x, z, more))
    portal_group = []
    for kind, x, z, *more in d.get("portal_enemies", []):
        add_enemy(portal_group, kind, x, z, *enemy_options(x, z, more))
    return enemies, portal_group, patrols, counts


def portal_objects(d, root, portal_group):
    """The far yard's enemies, off until the portal is taken, the portal itself, its sign and the exit."""
    px, pz = d["portal"]
    ex, ez = d["exit"]
    out = [{"name": "Portal Enemies", "active": False, "children": portal_group}]
    # The Zindle comes out turned toward the new group, with room before it to see them: it keeps no
    # heading of its own through the portal, so one that flew in backwards would face the divider.
    gx = sum(e[1] for e in d["portal_enemies"]) / len(d["portal_enemies"])
    gz = sum(e[2] for e in d["portal_enemies"]) / len(d["portal_enemies"])
    exit_yaw = round(math.degrees(math.atan2(gx - ex, gz - ez)), 1)
    out.append({"name": "Exit", "comment": "where the Zindle comes out of the portal, facing the flyers",
                "transform": {"position": [ex, 4, ez], "rotation": [0, exit_yaw, 0]}})
    out.append({"name": "Portal", "comment": "only the Zindle passes; it comes out at the level's exit",
                "transform": {"position": [px, 3, pz]},
                "components": [{"type": "SphereCollider", "fields": {"radius": 2.5, "is_trigger": True}},
                               {"type": "Dron_Portal", "fields": {"NewEnemies": f"{root}/Portal Enemies"}}],
                "children": [{"name": "Light", "components": [{"type": "Light", "fields": {
                    "type": "point", "color": [0.36, 0.95, 1.0], "intensity": 3, "range": 8}}]}]})
    out.append({"name": "Portal Sign", "active": False, "comment": "shown when the ground quota is met",
                "transform": {"position": [px, 7, pz]},
                "components": [{"type": "Light", "fields": {"type": "point", "color": [0.36, 0.95, 1.0],
                                                             "intensity": 4, "range": 12}}]})
    return out


def traffic(d, root):
    """The cars that drive to and fro between the two ends of each traffic line."""
    out = []
    for i, (a, b) in enumerate(d.get("traffic", [])):
        out.append({"name": f"Traffic {i + 1}", "components": [{"type": "moving_car", "fields": {
            "car": "prefab:LevelTrafficCar", "pos1": f"{root}/Traffic {i + 1}/A", "pos2": f"{root}/Traffic {i + 1}/B"}}],
            "children": [{"name": "A", "transform": {"position": [a[0], 0, a[1]],
                                                       "rotation": [0, math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])), 0]}},
                         {"name": "B", "transform": {"position": [b[0], 0, b[1]],
                                                       "rotation": [0, math.degrees(math.atan2(a[0] - b[0], a[1] - b[1])), 0]}}]})
    return out


def level(n, d):
    root = f"Level {n}"
    kids, (x0, x1, z0, z1) = arena(n, d)
    enemies, portal_group, patrols, counts = enemy_groups(n, d, root)
    kids += patrols
    kids.append({"name": "Enemies", "children": enemies})
    if "kit_spots" in d:
        kids.append({"name": "Kit Spots", "comment": "where this level's health kits may be placed",
                     "children": [{"name": f"Spot {j}", "transform": {"position": [x, 0, z]}}
                                  for j, (x, z) in enumerate(d["kit_spots"])]})
    if "portal" in d:
        kids += portal_objects(d, root, portal_group)
    kids += traffic(d, root)
    obj = {"name": root, "comment": d["comment"],
           "components": [{"type": "LevelBounds", "fields": {
               "floor_height": -10, "fail_on_fall": d.get("fail_on_fall", False),
               "x_min": x0 + 1.5, "x_max": x1 - 1.5, "z_min": z0 + 1.5, "z_max": z1 - 1.5, "ceiling": FLIGHT_CEILING}}],
           "children": kids}
    total = dict(counts)
    return obj, total


def objective(counts, portal):
    order = ["machine", "normal", "boss", "zindle", "heli"]
    parts = [f"{counts[k]} {KIND_NAMES[k][0 if counts[k] == 1 else 1]}" for k in order if counts.get(k)]
    text = "Destroy " + (", ".join(parts[:-1]) + " and " + parts[-1] if len(parts) > 1 else parts[0])
    if portal:
        text += ". Clear the ground, then take the portal as the Zindle"
    return text


def set_field(text, name, value, before=None):
    """Replaces the value of one field of the scene's GamePlayManager, keeping the file's layout; a field
    the file lacks is added before the field `before`."""
    pat = re.compile(r'(\n            "' + name + r'": )(\[[^\[\]]*?(\[[^\[\]]*\][^\[\]]*?)*\]|\[\]|"[^"]*"|[^,\n]+)(,?\n)', re.S)
    m = pat.search(text)
    if m:
        return text[:m.start(2)] + value + text[m.end(2):]
    at = text.index('\n            "' + before + '": ')
    return text[:at] + '\n            "' + name + '": ' + value + "," + text[at:]


def listed(values):
    return json.dumps(values, indent=2).replace("\n", "\n            ")


def write_levels(assets, layouts):
    scene = assets / "scenes" / f"{SCENE_NAME}.json"
    text = scene.read_text()
    levels, totals = [], []
    for n, d in enumerate(layouts):
        obj, counts = level(n, d)
        levels.append(obj)
        totals.append(counts)
    # The level objects sit between the third form's camera and the kit spots.
    start = text.index('    {\n      "name": "Level 0",')
    end = text.index('    {\n      "name": "HealthKitSpots"')
    block = "".join("    " + json.dumps(o, indent=2).replace("\n", "\n    ") + ",\n" for o in levels)
    text = text[:start] + block + text[end:]

    dumps = json.dumps
    portal = ["portal" in d for d in layouts]
    text = set_field(text, "Levels", listed([f"Level {n}" for n in range(len(layouts))]))
    text = set_field(text, "Player_Positions", listed([f"Level {n}/Start" for n in range(len(layouts))]))
    text = set_field(text, "Per_Level_Time", dumps([d.get("time", 0) for d in layouts]))
    text = set_field(text, "Per_Level_Score",
                     dumps([d.get("score", COINS[n] if n < len(COINS) else 0) for n, d in enumerate(layouts)]))
    text = set_field(text, "EnemiesCount", dumps([sum(c.values()) for c in totals]))
    text = set_field(text, "HealthKits", dumps([d["kits"] for d in layouts]))
    text = set_field(text, "Pipe_Pos", dumps([f"Level {n}/Exit" if p else "Level 0/Start" for n, p in enumerate(portal)]))
    text = set_field(text, "dron_array", dumps([f"Level {n}/Portal Sign" if p else None for n, p in enumerate(portal)]))
    if any("kit_spots" in d for d in layouts):
        text = set_field(text, "Level_Kit_Spots",
                         dumps([f"Level {n}/Kit Spots" if "kit_spots" in d else None for n, d in enumerate(layouts)]),
                         before="Pipe_Pos")
    text = set_field(text, "Objective_Texts", listed([objective(c, p) for c, p in zip(totals, portal)]))
    ev = [{"HealthKitToPic": d["kits"], "total_machine_rebort": c.get("machine", 0),
           "total_normal_rebort": c.get("normal", 0), "total_boss_rebort": c.get("boss", 0),
           "total_zindel": c.get("zindle", 0), "total_heli": c.get("heli", 0),
           "Total_Level_Enemy": sum(c.values()), "Portal": None} for c, d in zip(totals, layouts)]
    text = set_field(text, "EV", listed(ev))
    scene.write_text(text)

    # The one list of levels: the menu makes a button for each, and play unlocks up to the last.
    listing = {"comment": "written by scripts/make_levels.py: the levels of the gameplay scene, in order",
               "scene": SCENE_NAME,
               "levels": [{"root": f"Level {n}", "comment": d["comment"],
                           "par_seconds": d.get("par_seconds", PAR_SECONDS[n] if n < len(PAR_SECONDS) else 0),
                           "health_star": d.get("health_star", HEALTH_STAR[n] if n < len(HEALTH_STAR) else 0)}
                          for n, d in enumerate(layouts)]}
    (assets / "resources").mkdir(parents=True, exist_ok=True)
    (assets / "resources" / "levels.json").write_text(json.dumps(listing, indent=2) + "\n")


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the gameplay scene's levels and the level list.")
    parser.add_argument("--assets", type=pathlib.Path, default=ASSETS,
                        help="the assets folder to write into (default: the checkout's)")
    parser.add_argument("--extra", type=pathlib.Path, action="append", default=[],
                        help="a JSON file with a list of further layouts, appended after the built-in ones")
    args = parser.parse_args(argv)
    layouts = list(LEVELS)
    for extra in args.extra:
        layouts += json.loads(extra.read_text())
    write_levels(args.assets, layouts)


if __name__ == "__main__":
    main(sys.argv[1:])
