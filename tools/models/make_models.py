#!/usr/bin/env python3
"""Writes the game's models: prefabs of the engine's mesh shapes under assets/prefabs/models/ and
their materials under assets/materials/models/.

    tools/models/make_models.py            # rewrite every model
    tools/models/make_models.py --check    # exit 1 when a written file differs from what it makes

Every model is a tree of MeshRenderer objects. Axes: +Y up, +Z the model's front, +X its right; a
model's origin is where it stands (its feet, its wheels' contact, a flyer's centre). Sizes follow the
colliders of the objects that wear them, which the models never change.
"""
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# ---- palette ----

STEEL = "#E8ECF2"
SIGNAL = "#2F7BFF"
CYAN = "#5CF2FF"
GUNMETAL = "#3A3F4B"
HAZARD = "#FF7A1A"
RED_GLOW = "#FF3040"
GOLD = "#E0B040"
TIRE = "#1E2127"
JOINT = "#4A5262"
GLASS = "#1A2A44"

materials = {}


def mat(name, color, emission=None, alpha=None, unlit=False):
    """A material file materials/models/NAME.json; returns its asset path."""
    doc = {"name": name, "shader": "Unlit/Color" if unlit else "Standard", "colors": {"_Color": color}}
    if alpha is not None:
        doc["colors"]["_Color"] = hex_rgba(color, alpha)
    if emission:
        doc["colors"]["_EmissionColor"] = emission
    path = "materials/models/%s.json" % name
    if name in materials and materials[name] != doc:
        raise SystemExit("material %s defined twice with different values" % name)
    materials[name] = doc
    return path


def hex_rgba(color, alpha):
    return color + "%02X" % int(round(alpha * 255))


def dim(color, k):
    """The colour scaled toward black, as an emission that glows less than the lit colour."""
    r, g, b = (int(color[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(c * k))) for c in (r, g, b))


# ---- objects ----


def num(v):
    v = round(float(v), 4)
    return int(v) if v == int(v) else v


def vec(v):
    return [num(x) for x in v]


def node(name, mesh=None, material=None, pos=None, rot=None, scale=None, children=(), components=(),
         active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    t = {}
    if pos is not None and any(abs(x) > 1e-9 for x in pos):
        t["position"] = vec(pos)
    if rot is not None and any(abs(x) > 1e-9 for x in rot):
        t["rotation"] = vec(rot)
    if scale is not None and any(abs(x - 1) > 1e-9 for x in scale):
        t["scale"] = vec(scale)
    if t:
        o["transform"] = t
    comps = []
    if mesh:
        comps.append({"type": "MeshRenderer", "fields": {"mesh": "primitive:" + mesh, "material": material}})
    comps.extend(components)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = list(children)
    return o


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def box(name, material, pos, size, rot=None, bevel=None):
    return node(name, "bevel_box(%s)" % bevel if bevel else "cube", material, pos, rot, size)


def rod(name, material, start, end, radius, sides=8):
    """A cylinder from `start` to `end` (the cylinder primitive is 2 long along Y)."""
    sx, sy, sz = start
    ex, ey, ez = end
    dx, dy, dz = ex - sx, ey - sy, ez - sz
    length = math.sqrt(dx * dx + dy * dy + dz * dz)
    # Pitch then yaw turn +Y onto the direction.
    pitch = math.degrees(math.atan2(math.sqrt(dx * dx + dz * dz), dy))
    yaw = math.degrees(math.atan2(dx, dz))
    return node(name, "cylinder(%d)" % sides, material, ((sx + ex) / 2, (sy + ey) / 2, (sz + ez) / 2),
                (pitch, yaw, 0), (radius * 2, length / 2, radius * 2))


def wheel(name, pos, radius, width, tire, hub, spin=True):
    """A wheel turning about X with the distance its model rolls."""
    comps = [comp("Spinner", axis=[1, 0, 0], degrees_per_unit=num(360 / (2 * math.pi * radius)))] if spin else []
    return node(name, pos=pos, components=comps, children=[
        node("Tire", "cylinder(12)", tire, rot=(0, 0, 90), scale=(radius * 2, width / 2, radius * 2)),
        node("Hub", "cylinder(6)", hub, (math.copysign(width * 0.06, pos[0]), 0, 0), (0, 0, 90),
             (radius * 1.0, width / 2 + 0.02, radius * 1.0)),
    ])


def write(rel, doc):
    path = os.path.join(ASSETS, rel)
    text = json.dumps(doc, indent=1) + "\n"
    outputs[path] = text


outputs = {}

# ---- the player's robots ----

# Five designs, every one on the player's side of the palette: cool, bright, with a light of its own.
DESIGNS = [
    {"name": "Vanguard", "body": STEEL, "trim": SIGNAL, "glow": CYAN, "dark": JOINT,
     "head": "box", "shoulder": "box", "crest": "fin", "rotors": 4, "car": "wedge"},
    {"name": "Cobalt", "body": "#3C6FE0", "trim": STEEL, "glow": "#9AF6FF", "dark": "#26324A",
     "head": "dome", "shoulder": "round", "crest": "antenna", "rotors": 4, "car": "round"},
    {"name": "Glacier", "body": "#CFE8F6", "trim": "#23A9C0", "glow": "#7CFFE0", "dark": "#3C5566",
     "head": "hex", "shoulder": "spike", "crest": "twin", "rotors": 3, "car": "wedge"},
    {"name": "Aurora", "body": "#E4E0FA", "trim": "#6A5CFF", "glow": "#C8A8FF", "dark": "#3E3A5C",
     "head": "dome", "shoulder": "round", "crest": "halo", "rotors": 0, "car": "round"},
    {"name": "Titan", "body": "#AEB9C9", "trim": "#1F3F96", "glow": CYAN, "dark": "#2A3140",
     "head": "box", "shoulder": "heavy", "crest": "twin", "rotors": 4, "car": "heavy"},
]


def robot_materials(i, d):
    return {
        "body": mat("robot%d_body" % i, d["body"]),
        "trim": mat("robot%d_trim" % i, d["trim"]),
        "dark": mat("robot%d_dark" % i, d["dark"]),
        "glow": mat("robot%d_glow" % i, d["glow"], emission=d["glow"]),
        "glass": mat("robot%d_glass" % i, GLASS, emission=dim(d["glow"], 0.25)),
        "tire": mat("tire", TIRE),
    }


def head(d, m):
    kind = d["head"]
    y = 1.84
    parts = []
    if kind == "dome":
        parts.append(node("Skull", "hemisphere(10)", m["body"], (0, y - 0.12, 0), scale=(0.36, 0.5, 0.36)))
        parts.append(box("Jaw", m["dark"], (0, y - 0.1, 0), (0.3, 0.08, 0.3)))
    elif kind == "hex":
        parts.append(node("Skull", "cylinder(6)", m["body"], (0, y, 0), scale=(0.36, 0.15, 0.34)))
    else:
        parts.append(box("Skull", m["body"], (0, y, 0), (0.32, 0.28, 0.3), bevel=0.15))
    parts.append(box("Visor", m["glow"], (0, y + 0.01, 0.16), (0.26, 0.07, 0.03)))
    crest = d["crest"]
    if crest == "fin":
        parts.append(node("Crest", "wedge(0.2)", m["trim"], (0, y + 0.2, -0.02), scale=(0.05, 0.14, 0.3)))
    elif crest == "antenna":
        parts.append(rod("Antenna", m["dark"], (0.1, y + 0.1, -0.05), (0.14, y + 0.42, -0.08), 0.015, 6))
        parts.append(node("Tip", "sphere(6)", m["glow"], (0.14, y + 0.44, -0.08), scale=(0.06, 0.06, 0.06)))
    elif crest == "twin":
        for s in (-1, 1):
            parts.append(node("Horn %s" % ("L" if s < 0 else "R"), "cone(0,4)", m["trim"],
                              (0.12 * s, y + 0.2, -0.03), (0, 0, -20 * s), (0.07, 0.2, 0.07)))
    elif crest == "halo":
        parts.append(node("Halo", "torus(0.12,16)", m["glow"], (0, y + 0.24, 0), (15, 0, 0), (0.36, 0.36, 0.36),
                          components=[comp("GlowPulse", color=d["glow"], low=0.5, period=1.6)]))
    return node("Head", pos=(0, 0, 0), children=[rod("Neck", m["dark"], (0, 1.62, 0), (0, y - 0.1, 0), 0.07)] + parts)


def shoulder(d, m, side):
    x = 0.5 * side
    kind = d["shoulder"]
    if kind == "round":
        return node("Shoulder", "sphere(8)", m["trim"], (x, 1.58, 0), scale=(0.32, 0.3, 0.32))
    if kind == "spike":
        return node("Shoulder", pos=(x, 1.58, 0), children=[
            box("Pad", m["trim"], (0, 0, 0), (0.3, 0.22, 0.32), bevel=0.12),
            node("Spike", "cone(0,4)", m["glow"], (0.08 * side, 0.16, 0), (0, 0, -25 * side), (0.1, 0.22, 0.1))])
    if kind == "heavy":
        return node("Shoulder", pos=(x + 0.04 * side, 1.6, 0), children=[
            box("Pad", m["trim"], (0, 0, 0), (0.4, 0.3, 0.42), bevel=0.12),
            box("Plate", m["body"], (0.05 * side, 0.18, 0), (0.34, 0.06, 0.38))])
    return box("Shoulder", m["trim"], (x, 1.58, 0), (0.3, 0.24, 0.34), bevel=0.12)


def leg(name, m, x, heavy):
    w = 0.24 if heavy else 0.2
    return node(name, pos=(x, 0.92, 0), children=[
        box("Thigh", m["body"], (0, -0.22, 0), (w, 0.44, 0.24), bevel=0.15),
        box("Knee", m["dark"], (0, -0.45, 0.02), (w * 0.9, 0.1, 0.22)),
        box("Shin", m["body"], (0, -0.66, 0), (w + 0.02, 0.38, 0.26), bevel=0.15),
        box("Stripe", m["trim"], (0, -0.62, 0.135), (w * 0.6, 0.24, 0.02)),
        box("Foot", m["dark"], (0, -0.87, 0.06), (w + 0.06, 0.1, 0.4), bevel=0.2),
    ])


def humanoid(i, d):
    """2 units tall on its feet; the gun arm on the right ends in three barrels around the point the
    form's gun fires from (0.4, 1.3, 1)."""
    m = robot_materials(i, d)
    heavy = d["shoulder"] == "heavy"
    chest_w = 0.86 if heavy else 0.78
    torso = [
        box("Hips", m["dark"], (0, 0.98, 0), (0.52, 0.18, 0.32)),
        box("Belly", m["dark"], (0, 1.12, 0), (0.44, 0.2, 0.3)),
        box("Chest", m["body"], (0, 1.4, 0), (chest_w, 0.5, 0.44), bevel=0.14),
        box("Plate", m["trim"], (0, 1.44, 0.215), (chest_w * 0.55, 0.26, 0.04), bevel=0.2),
        node("Core", "cube", m["glow"], (0, 1.46, 0.24), scale=(0.12, 0.1, 0.03),
             components=[comp("GlowPulse", color=d["glow"], low=0.45, period=1.4)]),
        box("Back Pack", m["dark"], (0, 1.42, -0.27), (0.5, 0.36, 0.12), bevel=0.2),
        shoulder(d, m, -1) | {"name": "Shoulder L"},
        shoulder(d, m, 1) | {"name": "Shoulder R"},
    ]
    left_arm = node("Arm L", pos=(-0.52, 1.5, 0), children=[
        box("Upper", m["body"], (0, -0.2, 0), (0.17, 0.38, 0.19), bevel=0.15),
        box("Fore", m["dark"], (0, -0.55, 0.02), (0.16, 0.34, 0.18), bevel=0.15),
        box("Hand", m["trim"], (0, -0.76, 0.03), (0.14, 0.12, 0.16), bevel=0.2),
    ])
    gun = node("Gun Arm", children=[
        box("Upper", m["body"], (0.52, 1.4, 0.0), (0.2, 0.3, 0.22), bevel=0.15),
        # Long and wide enough to show past the chest from behind, with a glowing cell at its back end.
        box("Housing", m["dark"], (0.47, 1.3, 0.34), (0.3, 0.3, 0.76), bevel=0.15),
        box("Cell", m["glow"], (0.47, 1.3, -0.05), (0.18, 0.14, 0.03)),
        box("Band", m["trim"], (0.47, 1.3, 0.56), (0.32, 0.32, 0.07)),
    ] + [
        node("Barrel %d" % (k + 1), children=[
            rod("Tube", m["dark"], (0.4 + dx, 1.3 + dy, 0.6), (0.4 + dx, 1.3 + dy, 0.97), 0.04, 8),
            rod("Muzzle", m["glow"], (0.4 + dx, 1.3 + dy, 0.96), (0.4 + dx, 1.3 + dy, 1.0), 0.03, 8)])
        for k, (dx, dy) in enumerate([(0, 0.075), (-0.065, -0.04), (0.065, -0.04)])
    ])
    pod = node("Missile Pod", children=[
        box("Case", m["trim"], (-0.45, 1.66, 0.3), (0.24, 0.2, 0.5), bevel=0.15),
        box("Front", m["glow"], (-0.45, 1.66, 0.56), (0.16, 0.1, 0.02)),
    ])
    legs = [leg("Leg L", m, -0.17, heavy), leg("Leg R", m, 0.17, heavy)]
    body = node("Design %d %s" % (i, d["name"]), components=[
        comp("WalkCycle", left_leg="Design %d %s/Leg L" % (i, d["name"]),
             right_leg="Design %d %s/Leg R" % (i, d["name"]), left_arm="Design %d %s/Arm L" % (i, d["name"]),
             stride=1.4, swing=32, bob=0.05, full_speed=3)],
        children=legs + torso + [head(d, m), left_arm, gun, pod])
    return body


def car(i, d):
    """The car form's 2 x 1.2 x 4 body: a low wedge on four wheels; the gun on the hood ends at the point
    it fires from (0.4, 1.0, 1)."""
    m = robot_materials(i, d)
    style = d["car"]
    parts = [box("Chassis", m["dark"], (0, 0.42, 0), (1.84, 0.3, 3.9), bevel=0.2)]
    if style == "round":
        parts.append(box("Body", m["body"], (0, 0.72, 0), (1.8, 0.36, 3.7), bevel=0.35))
        parts.append(node("Canopy", "hemisphere(10)", m["glass"], (0, 0.86, -0.35), scale=(1.25, 0.7, 1.7)))
    else:
        parts.append(node("Body", "wedge(0.35)", m["body"], (0, 0.8, -0.05), scale=(1.8, 0.5, 3.6)))
        parts.append(node("Canopy", "wedge(0.15)", m["glass"], (0, 1.16, -0.55), scale=(1.2, 0.3, 1.3)))
    if style == "heavy":
        parts.append(box("Bumper", m["trim"], (0, 0.45, 1.98), (1.9, 0.26, 0.16), bevel=0.3))
        parts.append(box("Roof Plate", m["trim"], (0, 1.07, -1.3), (1.5, 0.08, 0.8)))
    for s in (-1, 1):
        parts.append(box("Stripe %s" % ("L" if s < 0 else "R"), m["trim"], (0.93 * s, 0.5, 0), (0.03, 0.09, 3.5)))
        parts.append(box("Headlight %s" % ("L" if s < 0 else "R"), m["glow"], (0.6 * s, 0.55, 1.94),
                         (0.34, 0.1, 0.04)))
        parts.append(box("Taillight %s" % ("L" if s < 0 else "R"), mat("taillight", "#7A1830", emission="#C02848"),
                         (0.65 * s, 0.6, -1.95), (0.3, 0.08, 0.03)))
    parts.append(box("Hood Stripe", m["trim"], (0, 0.92, 0.75), (0.34, 0.02, 1.3), rot=(-5, 0, 0)))
    parts.append(node("Headlight Beam", pos=(0, 0.7, 2.0), rot=(20, 0, 0), components=[
        comp("Light", type="spot", color=d["glow"], intensity=1.6, range=16, spot_angle=60)]))
    if style != "round":
        parts.append(node("Spoiler", children=[
            box("Wing", m["trim"], (0, 1.3, -1.75), (1.6, 0.05, 0.3)),
            box("Post L", m["dark"], (-0.55, 1.18, -1.75), (0.06, 0.2, 0.1)),
            box("Post R", m["dark"], (0.55, 1.18, -1.75), (0.06, 0.2, 0.1))]))
    parts.append(node("Hood Gun", children=[
        box("Mount", m["dark"], (0.4, 0.97, 0.62), (0.24, 0.14, 0.5), bevel=0.2),
        rod("Barrel", m["dark"], (0.4, 1.0, 0.8), (0.4, 1.0, 0.97), 0.05, 8),
        rod("Muzzle", m["glow"], (0.4, 1.0, 0.96), (0.4, 1.0, 1.0), 0.035, 8)]))
    parts.append(node("Roof Rack", children=[
        box("Rack", m["dark"], (-0.4, 1.24, 0.3), (0.32, 0.18, 0.6), bevel=0.2),
        box("Front", m["glow"], (-0.4, 1.24, 0.61), (0.22, 0.08, 0.02))]))
    r = 0.46 if style == "heavy" else 0.42
    for name, x, z in (("Wheel FL", -0.95, 1.3), ("Wheel FR", 0.95, 1.3), ("Wheel RL", -0.95, -1.3),
                       ("Wheel RR", 0.95, -1.3)):
        parts.append(wheel(name, (x, r, z), r, 0.34, m["tire"], m["trim"]))
    return node("Design %d %s" % (i, d["name"]), children=parts)


def zindle(i, d):
    """The flying form: a disc about its centre, the gun underneath its front ending at (0.4, 0, 1)."""
    m = robot_materials(i, d)
    parts = [
        node("Disc", "cylinder(16)", m["body"], scale=(1.1, 0.09, 1.1)),
        node("Rim", "torus(0.06,24)", m["trim"], scale=(1.16, 1.4, 1.16)),
        node("Dome", "hemisphere(10)", m["glass"], (0, 0.08, 0.05), scale=(0.6, 0.5, 0.6)),
        box("Eye", m["glow"], (0, 0.16, 0.33), (0.28, 0.06, 0.04), rot=(-20, 0, 0)),
        node("Ring Light", "torus(0.05,24)", m["glow"], (0, -0.12, 0), scale=(0.8, 1, 0.8),
             components=[comp("GlowPulse", color=d["glow"], low=0.55, period=0.9)]),
        node("Gun", children=[
            box("Mount", m["dark"], (0.4, -0.02, 0.66), (0.14, 0.12, 0.3)),
            rod("Barrel", m["dark"], (0.4, 0, 0.8), (0.4, 0, 0.97), 0.04, 8),
            rod("Muzzle", m["glow"], (0.4, 0, 0.96), (0.4, 0, 1.0), 0.03, 8)]),
        box("Launcher", m["trim"], (-0.4, 0.2, 0.4), (0.18, 0.14, 0.34), bevel=0.2),
    ]
    n = d["rotors"]
    if n == 0:
        # A thruster ring instead of rotors.
        parts.append(node("Thruster Ring", "torus(0.09,24)", m["trim"], (0, -0.02, 0), scale=(1.7, 1.2, 1.7)))
        parts.append(node("Thruster Glow", "torus(0.04,24)", m["glow"], (0, -0.06, 0), scale=(1.66, 1, 1.66),
                          components=[comp("Spinner", axis=[0, 1, 0], degrees_per_second=90),
                                      comp("GlowPulse", color=d["glow"], low=0.6, period=0.5)]))
    for k in range(n):
        a = math.radians(45 + 360 * k / n) if n == 4 else math.radians(360 * k / n)
        x, z = math.sin(a) * 0.78, math.cos(a) * 0.78
        parts.append(node("Rotor %d" % (k + 1), pos=(x, 0.06, z), children=[
            rod("Arm", m["dark"], (-x * 0.45, -0.02, -z * 0.45), (0, -0.02, 0), 0.05, 6),
            node("Guard", "torus(0.05,16)", m["trim"], scale=(0.64, 1.2, 0.64)),
            node("Blades", pos=(0, 0.02, 0),
                 components=[comp("Spinner", axis=[0, 1, 0], degrees_per_second=1500 + 120 * k)],
                 children=[box("Blade A", m["dark"], (0, 0, 0), (0.5, 0.02, 0.07)),
                           box("Blade B", m["dark"], (0, 0, 0), (0.07, 0.02, 0.5))]),
        ]))
    return node("Design %d %s" % (i, d["name"]), components=[comp("Hover", height=0.06, period=1.6, lean=2.2)],
                children=parts)


# ---- the enemies ----

E_METAL = mat("enemy_metal", GUNMETAL)
E_DARK = mat("enemy_dark", "#24272F")
E_ORANGE = mat("enemy_orange", HAZARD)
E_RED = mat("enemy_red_glow", RED_GLOW, emission=RED_GLOW)
E_ORANGE_GLOW = mat("enemy_orange_glow", HAZARD, emission=HAZARD)
E_GOLD = mat("enemy_gold", GOLD)
E_GLASS = mat("enemy_glass", "#2A1810", emission="#5A2008")
E_BLUR = mat("rotor_blur", "#20232A", alpha=0.28)


def health_bar(root, height, width):
    """The unit's health bar, `height` over its feet: a dark frame and a fill the bar shrinks."""
    back = mat("bar_back", "#141A26", alpha=0.85, unlit=True)
    fill = mat("bar_fill", "#FF5030", unlit=True)
    return node("Health Bar", pos=(0, height, 0), components=[
        comp("UnitHealthBar", fill="%s/Health Bar/Fill" % root, width=width)], children=[
        node("Frame", "quad", back, (0, 0, 0.01), scale=(width + 0.08, 0.2, 1)),
        node("Fill", "quad", fill, scale=(width, 0.12, 1))])


def machine_robot():
    """1.6 wide tracked base, a square turret and one long barrel toward its gun point (0, 1.2, 0.8)."""
    parts = [box("Hull", E_METAL, (0, 0.58, 0), (1.0, 0.34, 1.3), bevel=0.15)]
    for s in (-1, 1):
        side = "L" if s < 0 else "R"
        parts.append(box("Track %s" % side, E_DARK, (0.58 * s, 0.26, 0), (0.38, 0.44, 1.62), bevel=0.35))
        for k, z in enumerate((-0.55, 0, 0.55)):
            parts.append(node("Roller %s%d" % (side, k), "cylinder(8)", E_ORANGE, (0.79 * s, 0.26, z), (0, 0, 90),
                              (0.3, 0.02, 0.3)))
    parts += [
        box("Turret", E_METAL, (0, 1.0, -0.05), (0.8, 0.42, 0.8), bevel=0.1),
        box("Hazard L", E_ORANGE, (-0.405, 1.0, -0.05), (0.02, 0.14, 0.7)),
        box("Hazard R", E_ORANGE, (0.405, 1.0, -0.05), (0.02, 0.14, 0.7)),
        box("Eye", E_RED, (0.22, 1.1, 0.36), (0.14, 0.08, 0.03)),
        box("Mantlet", E_DARK, (0, 1.2, 0.38), (0.26, 0.22, 0.1)),
        rod("Barrel", E_DARK, (0, 1.2, 0.4), (0, 1.2, 0.78), 0.06, 8),
        rod("Muzzle", E_RED, (0, 1.2, 0.77), (0, 1.2, 0.81), 0.045, 8),
        rod("Antenna", E_DARK, (-0.3, 1.2, -0.35), (-0.3, 1.75, -0.4), 0.015, 5),
        node("Antenna Tip", "sphere(6)", E_RED, (-0.3, 1.77, -0.4), scale=(0.06, 0.06, 0.06),
             components=[comp("GlowPulse", color=RED_GLOW, low=0.2, period=0.8)]),
        health_bar("Machine Model", 2.1, 1.4),
    ]
    return node("Machine Model", children=parts)


def biped(name, scale, gun_point, boss=False):
    """A dark, hunched biped; `scale` of the normal robot's 2.2 units; its rifle ends at `gun_point`."""
    k = scale

    def p(x, y, z):
        return (x * k, y * k, z * k)

    def sz(x, y, z):
        return (x * k, y * k, z * k)

    legs = []
    for s in (-1, 1):
        side = "L" if s < 0 else "R"
        legs.append(node("Leg " + side, pos=p(0.2 * s, 1.0, 0), children=[
            box("Thigh", E_METAL, p(0, -0.25, 0), sz(0.24, 0.5, 0.28), bevel=0.15),
            box("Knee", E_ORANGE, p(0, -0.5, 0.05), sz(0.2, 0.1, 0.2)),
            box("Shin", E_METAL, p(0, -0.74, -0.02), sz(0.26, 0.42, 0.3), bevel=0.15),
            box("Foot", E_DARK, p(0, -0.96, 0.06), sz(0.32, 0.09, 0.46), bevel=0.2)]))
    torso = node("Torso", pos=p(0, 1.1, 0), rot=(14, 0, 0), children=[
        box("Chest", E_METAL, p(0, 0.42, 0), sz(0.86, 0.56, 0.5), bevel=0.12),
        box("Belly", E_DARK, p(0, 0.08, 0), sz(0.5, 0.22, 0.36)),
        box("Stripe", E_ORANGE, p(0, 0.5, 0.255), sz(0.5, 0.08, 0.02)),
        box("Head", E_DARK, p(0, 0.84, 0.12), sz(0.3, 0.24, 0.3), bevel=0.2),
        box("Eye", E_ORANGE_GLOW, p(0, 0.86, 0.275), sz(0.2, 0.06, 0.03)),
        box("Shoulder L", E_ORANGE, p(-0.52, 0.58, 0), sz(0.28, 0.22, 0.36), bevel=0.15),
        box("Shoulder R", E_ORANGE, p(0.52, 0.58, 0), sz(0.28, 0.22, 0.36), bevel=0.15),
    ])
    gx, gy, gz = gun_point
    arms = [
        node("Arm L", pos=p(-0.55, 1.55, 0.05), children=[
            box("Upper", E_METAL, p(0, -0.2, 0.05), sz(0.17, 0.4, 0.2), bevel=0.15),
            box("Fore", E_DARK, p(0.1, -0.38, 0.22), sz(0.15, 0.15, 0.4), rot=(0, 20, 0))]),
        node("Rifle", children=[
            box("Stock", E_DARK, (gx + 0.12 * k, gy - 0.08 * k, gz - 0.62 * k), sz(0.14, 0.18, 0.5), bevel=0.2),
            box("Body", E_METAL, (gx + 0.06 * k, gy - 0.04 * k, gz - 0.3 * k), sz(0.16, 0.16, 0.4)),
            rod("Barrel", E_DARK, (gx, gy, gz - 0.12 * k), (gx, gy, gz - 0.02 * k), 0.04 * k, 8),
            rod("Muzzle", E_RED, (gx, gy, gz - 0.03 * k), (gx, gy, gz), 0.03 * k, 8)]),
    ]
    parts = legs + [torso] + arms
    if boss:
        # Shoulder cannons, gold trim and a red core that pulses.
        for s in (-1, 1):
            side = "L" if s < 0 else "R"
            parts.append(node("Cannon " + side, pos=p(0.62 * s, 1.92, 0.1), children=[
                box("Base", E_GOLD, (0, 0, 0), sz(0.34, 0.22, 0.4), bevel=0.2),
                rod("Tube", E_METAL, p(0, 0.1, -0.1), p(0, 0.1, 0.62), 0.1 * k, 10),
                rod("Ring", E_GOLD, p(0, 0.1, 0.5), p(0, 0.1, 0.56), 0.115 * k, 10),
                rod("Glow", E_RED, p(0, 0.1, 0.6), p(0, 0.1, 0.64), 0.07 * k, 10)]))
        parts.append(node("Core", "sphere(8)", mat("boss_core", RED_GLOW, emission=RED_GLOW), p(0, 1.62, 0.36),
                          scale=sz(0.24, 0.24, 0.12),
                          components=[comp("GlowPulse", color=RED_GLOW, low=0.15, period=0.9)]))
        parts.append(box("Gold Belt", E_GOLD, p(0, 1.12, 0.02), sz(0.62, 0.08, 0.42)))
        parts.append(node("Crown", "cone(0.6,6)", E_GOLD, p(0, 2.16, 0.2), scale=sz(0.34, 0.1, 0.34)))
    parts.append(health_bar(name, 2.55 * k, 1.0 * k ** 0.5 + 0.1))
    names = (name + "/Leg L", name + "/Leg R", name + "/Arm L")
    return node(name, components=[comp("WalkCycle", left_leg=names[0], right_leg=names[1], left_arm=names[2],
                                       stride=1.3 * k, swing=26, bob=0.05 * k, full_speed=2.5)],
                children=parts)


def enemy_zindle():
    """A spiked disc with a red ring light, bobbing; its gun point is (0, 0.38, 0.6)."""
    spikes = []
    for k in range(8):
        a = 360 * k / 8 + 22.5
        r = math.radians(a)
        spikes.append(node("Spike %d" % (k + 1), "cone(0,4)", E_ORANGE, (math.sin(r) * 0.72, 0.25, math.cos(r) * 0.72),
                           (90, a, 0), (0.12, 0.36, 0.12)))
    parts = [
        node("Disc", "cylinder(10)", E_METAL, (0, 0.25, 0), scale=(1.2, 0.08, 1.2)),
        node("Dome", "hemisphere(8)", E_DARK, (0, 0.3, 0), scale=(0.62, 0.42, 0.62)),
        box("Eye", E_RED, (0, 0.4, 0.28), (0.22, 0.05, 0.03), rot=(-25, 0, 0)),
        node("Ring Light", "torus(0.05,20)", E_RED, (0, 0.12, 0), scale=(0.9, 1, 0.9),
             components=[comp("GlowPulse", color=RED_GLOW, low=0.35, period=0.7)]),
        rod("Gun", E_DARK, (0, 0.38, 0.3), (0, 0.38, 0.57), 0.04, 8),
        rod("Muzzle", E_RED, (0, 0.38, 0.56), (0, 0.38, 0.6), 0.03, 8),
        health_bar("Zindle Model", 1.1, 1.0),
    ] + spikes
    return node("Zindle Model", components=[comp("Hover", height=0.18, period=1.8, lean=1.5)],
                children=[node("Spin", components=[comp("Spinner", axis=[0, 1, 0], degrees_per_second=25)],
                               children=[parts[0]] + parts[7:])] + parts[1:7])


def helicopter():
    """A 3 x 1.2 x 4 helicopter: rounded body, tail boom, spinning main and tail rotors; gun point (0, 0.9, 2)."""
    return node("Heli Model", components=[comp("Hover", height=0.12, period=2.6, lean=0)], children=[
        node("Body", "sphere(10)", E_METAL, (0, 0.62, 0.45), scale=(1.6, 1.15, 2.5)),
        node("Canopy", "sphere(10)", E_GLASS, (0, 0.82, 1.05), scale=(1.2, 0.7, 1.3)),
        box("Stripe L", E_ORANGE, (-0.78, 0.6, 0.4), (0.04, 0.14, 1.6)),
        box("Stripe R", E_ORANGE, (0.78, 0.6, 0.4), (0.04, 0.14, 1.6)),
        rod("Boom", E_METAL, (0, 0.78, -0.6), (0, 0.9, -2.6), 0.16, 8),
        node("Fin", "wedge(0.3)", E_ORANGE, (0, 1.2, -2.45), (0, 180, 0), (0.06, 0.6, 0.5)),
        box("Tail Wing", E_METAL, (0, 0.9, -2.2), (0.9, 0.05, 0.28)),
        node("Tail Rotor", pos=(0.14, 1.02, -2.5),
             components=[comp("Spinner", axis=[1, 0, 0], degrees_per_second=2000)],
             children=[box("Blade A", E_DARK, (0, 0, 0), (0.03, 0.7, 0.08)),
                       box("Blade B", E_DARK, (0, 0, 0), (0.03, 0.08, 0.7))]),
        rod("Mast", E_DARK, (0, 1.2, 0.35), (0, 1.48, 0.35), 0.07, 6),
        node("Main Rotor", pos=(0, 1.5, 0.35),
             components=[comp("Spinner", axis=[0, 1, 0], degrees_per_second=1080)],
             children=[box("Blade A", E_DARK, (0, 0, 0), (4.4, 0.04, 0.22)),
                       box("Blade B", E_DARK, (0, 0, 0), (0.22, 0.04, 4.4))]),
        node("Rotor Blur", "cylinder(24)", E_BLUR, (0, 1.5, 0.35), scale=(4.4, 0.004, 4.4)),
        box("Skid L", E_DARK, (-0.62, 0.03, 0.4), (0.08, 0.06, 2.4)),
        box("Skid R", E_DARK, (0.62, 0.03, 0.4), (0.08, 0.06, 2.4)),
        rod("Strut FL", E_DARK, (-0.62, 0.05, 1.0), (-0.45, 0.3, 1.0), 0.03, 5),
        rod("Strut FR", E_DARK, (0.62, 0.05, 1.0), (0.45, 0.3, 1.0), 0.03, 5),
        rod("Strut RL", E_DARK, (-0.62, 0.05, -0.3), (-0.45, 0.3, -0.3), 0.03, 5),
        rod("Strut RR", E_DARK, (0.62, 0.05, -0.3), (0.45, 0.3, -0.3), 0.03, 5),
        rod("Gun", E_DARK, (0, 0.9, 1.65), (0, 0.9, 1.96), 0.05, 8),
        rod("Muzzle", E_RED, (0, 0.9, 1.95), (0, 0.9, 2.0), 0.04, 8),
        node("Nose Light", "sphere(6)", E_RED, (0, 0.35, 1.6), scale=(0.12, 0.12, 0.12),
             components=[comp("GlowPulse", color=RED_GLOW, low=0.1, period=1.0)]),
        health_bar("Heli Model", 2.2, 2.0),
    ])


# ---- the world ----


def health_kit():
    white = mat("kit_white", "#F2F5F8", emission="#303438")
    cross = mat("kit_cross", "#3CE070", emission="#3CE070")
    faces = []
    for name, rot in (("Front", (0, 0, 0)), ("Back", (0, 180, 0)), ("Left", (0, -90, 0)), ("Right", (0, 90, 0))):
        faces.append(node(name, rot=rot, children=[
            box("Bar H", cross, (0, 0, 0.36), (0.42, 0.13, 0.02)),
            box("Bar V", cross, (0, 0, 0.36), (0.13, 0.42, 0.02))]))
    return node("Kit Model", components=[comp("Hover", height=0.08, period=1.4, lean=0)], children=[
        node("Spin", components=[comp("Spinner", axis=[0, 1, 0], degrees_per_second=90)],
             children=[box("Case", white, (0, 0, 0), (0.7, 0.7, 0.7), bevel=0.12),
                       node("Top Cross", rot=(-90, 0, 0), children=[
                           box("Bar H", cross, (0, 0, 0.36), (0.42, 0.13, 0.02)),
                           box("Bar V", cross, (0, 0, 0.36), (0.13, 0.42, 0.02))])] + faces),
        node("Halo", "torus(0.04,24)", mat("kit_halo", "#3CE070", emission="#2AB050"), (0, -0.45, 0),
             scale=(1.2, 1, 1.2), components=[comp("GlowPulse", color="#3CE070", low=0.3, period=1.4)]),
    ])


def portal():
    """A standing ring of cyan light 5 units across, facing +Z, its foot at the origin."""
    ring = mat("portal_ring", CYAN, emission=CYAN)
    veil = mat("portal_veil", "#5CF2FF", alpha=0.22, unlit=True)
    frame = mat("portal_frame", "#8A8F99")
    return node("Portal Model", children=[
        node("Ring", "torus(0.05,40)", ring, (0, 2.8, 0), (90, 0, 0), (5, 5, 5),
             components=[comp("GlowPulse", color=CYAN, low=0.6, period=1.1)]),
        node("Inner Ring", "torus(0.04,32)", ring, (0, 2.8, 0), (90, 0, 0), (4.2, 4.2, 4.2),
             components=[comp("Spinner", axis=[0, 1, 0], degrees_per_second=-60)]),
        node("Veil", "cylinder(32)", veil, (0, 2.8, 0), (90, 0, 0), (4.4, 0.01, 4.4)),
        box("Base", frame, (0, 0.15, 0), (3.2, 0.3, 1.2), bevel=0.2),
        box("Pillar L", frame, (-2.3, 0.8, 0), (0.4, 1.6, 0.6), bevel=0.2),
        box("Pillar R", frame, (2.3, 0.8, 0), (0.4, 1.6, 0.6), bevel=0.2),
    ])


def traffic_car(name, paint):
    """A boxy sedan 2 x 1.5 x 4 in a muted colour, wheels turning as it drives."""
    body = mat("sedan_" + name, paint)
    trim = mat("sedan_trim", "#2B2E35")
    glass = mat("sedan_glass", "#28323F")
    lamp = mat("sedan_lamp", "#FFF2C8", emission="#C8B890")
    tail = mat("taillight", "#7A1830", emission="#C02848")
    parts = [
        box("Body", body, (0, 0.65, 0), (1.8, 0.6, 3.9), bevel=0.12),
        box("Cabin", body, (0, 1.15, -0.2), (1.6, 0.5, 2.0), bevel=0.15),
        box("Windows", glass, (0, 1.15, -0.2), (1.64, 0.36, 1.84)),
        box("Windscreen", glass, (0, 1.12, 0.82), (1.5, 0.42, 0.06), rot=(-30, 0, 0)),
        box("Bumper F", trim, (0, 0.42, 1.96), (1.82, 0.18, 0.1)),
        box("Bumper R", trim, (0, 0.42, -1.96), (1.82, 0.18, 0.1)),
        box("Lamp L", lamp, (-0.62, 0.72, 1.96), (0.3, 0.12, 0.03)),
        box("Lamp R", lamp, (0.62, 0.72, 1.96), (0.3, 0.12, 0.03)),
        box("Tail L", tail, (-0.62, 0.75, -1.96), (0.3, 0.1, 0.03)),
        box("Tail R", tail, (0.62, 0.75, -1.96), (0.3, 0.1, 0.03)),
    ]
    for wname, x, z in (("Wheel FL", -0.9, 1.25), ("Wheel FR", 0.9, 1.25), ("Wheel RL", -0.9, -1.25),
                        ("Wheel RR", 0.9, -1.25)):
        parts.append(wheel(wname, (x, 0.36, z), 0.36, 0.26, mat("tire", TIRE), mat("sedan_hub", "#9098A4")))
    return node("Sedan Model", children=parts)


def nuke():
    """The bomb that sets off the blast: a fat capsule on a stand with hazard bands and a warning light."""
    shell = mat("nuke_shell", "#5A6070")
    band = mat("nuke_band", "#F5C542")
    warn = mat("nuke_light", RED_GLOW, emission=RED_GLOW)
    return node("Nuke Model", children=[
        node("Shell", "capsule", shell, (0, 1.0, 0), (90, 0, 0), (0.9, 0.9, 0.9)),
        rod("Band A", band, (0, 1.0, 0.3), (0, 1.0, 0.42), 0.47, 16),
        rod("Band B", band, (0, 1.0, -0.42), (0, 1.0, -0.3), 0.47, 16),
        node("Nose", "sphere(8)", warn, (0, 1.0, 0.92), scale=(0.18, 0.18, 0.18),
             components=[comp("GlowPulse", color=RED_GLOW, low=0.05, period=0.6)]),
        node("Fins", pos=(0, 1.0, -0.85), children=[
            box("Fin V", shell, (0, 0, 0), (0.05, 1.1, 0.4)),
            box("Fin H", shell, (0, 0, 0), (1.1, 0.05, 0.4))]),
        box("Cradle", mat("nuke_cradle", "#2B2E35"), (0, 0.3, 0), (0.8, 0.6, 1.2), bevel=0.2),
    ])


def props():
    concrete = mat("prop_concrete", "#8A8F99")
    wood = mat("prop_crate", "#9C7A4E")
    band = mat("prop_band", "#5A4630")
    orange = mat("prop_orange", HAZARD)
    white = mat("prop_white", "#EDEFF2")
    barrel = mat("prop_barrel", "#3E6E8E")
    lamp = mat("prop_lamp", "#FFE0A0", emission="#FFD080")
    pole = mat("prop_pole", "#3A3F4B")
    write("prefabs/models/props/Crate.json", node("Crate", children=[
        box("Box", wood, (0, 0.5, 0), (1, 1, 1), bevel=0.06),
        box("Band A", band, (0, 0.5, 0), (1.02, 0.12, 1.02)),
        box("Band B", band, (0, 0.5, 0), (0.12, 1.02, 1.02))]))
    write("prefabs/models/props/Barrel.json", node("Barrel", children=[
        node("Drum", "cylinder(12)", barrel, (0, 0.6, 0), scale=(0.8, 0.6, 0.8)),
        node("Rim A", "torus(0.04,12)", pole, (0, 0.2, 0), scale=(0.84, 1, 0.84)),
        node("Rim B", "torus(0.04,12)", pole, (0, 1.0, 0), scale=(0.84, 1, 0.84)),
        box("Stripe", orange, (0, 0.6, 0.4), (0.3, 0.5, 0.02))]))
    write("prefabs/models/props/TrafficCone.json", node("Traffic Cone", children=[
        box("Foot", orange, (0, 0.03, 0), (0.6, 0.06, 0.6)),
        node("Cone", "cone(0.15,10)", orange, (0, 0.42, 0), scale=(0.45, 0.75, 0.45)),
        node("Band", "cone(0.6,10)", white, (0, 0.5, 0), scale=(0.3, 0.12, 0.3))]))
    write("prefabs/models/props/LampPost.json", node("Lamp Post", children=[
        node("Foot", "cylinder(8)", concrete, (0, 0.15, 0), scale=(0.5, 0.15, 0.5)),
        rod("Pole", pole, (0, 0.3, 0), (0, 5, 0), 0.08, 8),
        rod("Arm", pole, (0, 4.9, 0), (0, 5.1, 1.0), 0.05, 6),
        box("Head", pole, (0, 5.05, 1.1), (0.5, 0.14, 0.7), bevel=0.2),
        box("Light", lamp, (0, 4.97, 1.1), (0.4, 0.03, 0.6))]))
    write("prefabs/models/props/Barrier.json", node("Barrier", children=[
        box("Block", concrete, (0, 0.45, 0), (3, 0.9, 0.6), bevel=0.15),
        box("Stripe A", orange, (-0.8, 0.62, 0.31), (0.5, 0.16, 0.02), rot=(0, 0, 30)),
        box("Stripe B", orange, (0.8, 0.62, 0.31), (0.5, 0.16, 0.02), rot=(0, 0, 30))]))


def gate_frame():
    """The race gate's frame around its 6 x 6 pane: neon tubes on four posts, lit like the pane."""
    neon = mat("gate_neon", CYAN, emission=CYAN)
    post = mat("gate_post", "#3A3F4B")
    return node("Gate Frame", children=[
        rod("Top", neon, (-3.1, 3.1, 0), (3.1, 3.1, 0), 0.09, 8),
        rod("Bottom", neon, (-3.1, -3.1, 0), (3.1, -3.1, 0), 0.09, 8),
        rod("Left", neon, (-3.1, -3.1, 0), (-3.1, 3.1, 0), 0.09, 8),
        rod("Right", neon, (3.1, -3.1, 0), (3.1, 3.1, 0), 0.09, 8),
        box("Post L", post, (-3.5, 0, 0), (0.4, 6.8, 0.5), bevel=0.2),
        box("Post R", post, (3.5, 0, 0), (0.4, 6.8, 0.5), bevel=0.2),
        box("Cap L", neon, (-3.5, 3.45, 0), (0.42, 0.1, 0.52)),
        box("Cap R", neon, (3.5, 3.45, 0), (0.42, 0.1, 0.52)),
    ])


def transformation():
    """What plays while the robot switches: a faceted core in rings of light that spin and swell."""
    core = mat("transform_core", CYAN, emission="#3AB8D0")
    ring = mat("transform_ring", "#FFFFFF", emission=CYAN)
    return node("Transformation", children=[
        node("Core", "sphere(8)", core, scale=(0.9, 0.9, 0.9)),
        node("Ring A", "torus(0.05,24)", ring, rot=(90, 0, 0), scale=(1.6, 1.6, 1.6)),
        node("Ring B", "torus(0.05,24)", ring, rot=(0, 0, 90), scale=(1.4, 1.4, 1.4)),
        node("Ring C", "torus(0.04,24)", ring, scale=(1.9, 1.9, 1.9)),
    ])


def flash_shell():
    return node("Flash", "sphere(10)", mat("form_flash", "#BFF8FF", alpha=0.6, unlit=True), (0, 0.8, 0),
                active=False)


# ---- review scenes: every model side by side, for looking at them and for the screenshots ----


def instance(prefab, name, pos, rot=(0, 0, 0), scale=None):
    o = {"prefab": prefab, "name": name, "transform": {"position": vec(pos)}}
    if any(rot):
        o["transform"]["rotation"] = vec(rot)
    if scale:
        o["transform"]["scale"] = vec(scale)
    return o


def label(name, text, anchor, offset, size=(400, 60), font=30, color="#F4F6FA"):
    return {"name": name, "components": [
        {"type": "UIRect", "fields": {"anchor": vec(anchor), "offset": vec(offset), "size": vec(size)}},
        {"type": "Text", "fields": {"text": text, "font_size": font, "color": color}}]}


def stage(camera_pos, camera_rot, ground_size, fov=50):
    return [
        {"name": "Camera", "tag": "MainCamera", "transform": {"position": vec(camera_pos), "rotation": vec(camera_rot)},
         "components": [{"type": "Camera", "fields": {"field_of_view": fov, "background": "#2C3E73"}}]},
        {"name": "Sun", "transform": {"rotation": [40, -35, 0]},
         "components": [{"type": "Light", "fields": {"type": "directional", "color": "#FFE2C0", "intensity": 1.0}}]},
        {"name": "Sky Fill", "transform": {"rotation": [-30, 150, 0]},
         "components": [{"type": "Light", "fields": {"type": "directional", "color": "#8FA8E0", "intensity": 0.35}}]},
        node("Floor", "cube", mat("review_floor", "#2B2E35"), (0, -0.05, 0), scale=(ground_size, 0.1, ground_size)),
    ]


def robot_lineup():
    objects = stage((0, 5.4, -14.5), (14, 0, 0), 140)
    texts = []
    for i, d in enumerate(DESIGNS):
        x = (i - 2) * 4.6
        objects.append(instance("models/robots/Car%d" % i, "Car %d" % i, (x, 0, 5.5), (0, 200, 0)))
        objects.append(instance("models/robots/Zindle%d" % i, "Zindle %d" % i, (x, 3.4, 2.6), (0, 200, 0)))
        objects.append(instance("models/robots/Humanoid%d" % i, "Humanoid %d" % i, (x, 0, 0), (0, 200, 0)))
        texts.append(label("Name %d" % i, "%d  %s" % (i, d["name"]), (0.1 + 0.2 * i, 0), (0, 70), font=34))
    objects.append({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        label("Title", "The five robots", (0.5, 1), (0, -60), (1200, 80), 48)] + texts})
    return {"comment": "Written by tools/models/make_models.py: the five robot designs in their three forms.",
            "objects": objects}


def look_from(name, eye, target):
    """A marked spot at `eye` looking at `target`, for the showcase camera."""
    dx, dy, dz = (target[i] - eye[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.sqrt(dx * dx + dz * dz)))
    return {"name": name, "transform": {"position": vec(eye), "rotation": vec((pitch, yaw, 0))}}


def model_lineup():
    """Enemies in the front row, the world's models behind; the camera's spots: 0 all of them, 1 to 5
    each enemy kind close up, 6 the kit, 7 the portal, 8 the traffic cars, 9 the nuke and props."""
    objects = stage((0, 9, -24), (18, 0, 0), 140, 55)
    row = [("models/enemies/Machine", "Machine robot", (-16, 0, 0), 1.0), ("models/enemies/Normal", "Normal robot", (-8, 0, 0), 1.2),
           ("models/enemies/Boss", "Boss robot", (0, 0, 0), 2.0), ("models/enemies/Zindle", "Enemy zindle", (8, 2.0, 0), 0.5),
           ("models/enemies/Heli", "Helicopter", (17, 3.0, 0), 1.0)]
    back = [("models/HealthKit", "Health kit", (-18, 0.7, 14)), ("models/Portal", "Portal", (-10, 0, 16)),
            ("models/TrafficCar", "Traffic car", (-1, 0, 14)), ("models/TrafficCarGrey", "Traffic car grey", (3, 0, 15)),
            ("models/TrafficCarTeal", "Traffic car teal", (7, 0, 14)), ("models/Nuke", "Nuke", (13, 0, 14)),
            ("models/props/Crate", "Crate", (17, 0, 15)), ("models/props/Barrel", "Barrel", (19, 0, 13.5)),
            ("models/props/TrafficCone", "Traffic cone", (16, 0, 12.5)), ("models/props/LampPost", "Lamp post", (21, 0, 16)),
            ("models/props/Barrier", "Barrier", (-22, 0, 18)), ("models/Transformation", "Transformation", (-4, 3, 22))]
    spots = [look_from("Spot 0", (0, 9, -24), (0, 1.5, 6))]
    for prefab, text, pos, size in row:
        objects.append(instance(prefab, text, pos, (0, 150, 0)))
        x, y, z = pos
        spots.append(look_from("Spot %d" % len(spots), (x - 2.4 * size, y + 1.5 * size, z - 5.0 * size),
                               (x, y + 0.9 * size, z)))
    for prefab, text, pos in back:
        objects.append(instance(prefab, text, pos, (0, 205, 0)))
    for name, target, dist in (("Health kit", (-18, 0.9, 14), 3), ("Portal", (-10, 2.6, 16), 9),
                               ("Traffic car", (3, 0.8, 14.5), 9), ("Nuke", (15, 1.0, 14), 7)):
        x, y, z = target
        spots.append(look_from("Spot %d" % len(spots), (x - 0.4 * dist, y + 0.35 * dist, z - dist), target))
    objects.append({"name": "Spots", "children": spots})
    objects[0]["components"].append({"type": "ShowcaseCamera",
                                     "fields": {"spots": ["Spots/%s" % sp["name"] for sp in spots]}})
    return {"comment": "Written by tools/models/make_models.py: the enemy kinds and the world's models.",
            "objects": objects}


def main():
    check = "--check" in sys.argv
    for i, d in enumerate(DESIGNS):
        write("prefabs/models/robots/Humanoid%d.json" % i, humanoid(i, d))
        write("prefabs/models/robots/Car%d.json" % i, car(i, d))
        write("prefabs/models/robots/Zindle%d.json" % i, zindle(i, d))
    write("prefabs/models/enemies/Machine.json", machine_robot())
    write("prefabs/models/enemies/Normal.json", biped("Normal Model", 1.0, (0, 1.65, 0.5)))
    write("prefabs/models/enemies/Boss.json", biped("Boss Model", 1.64, (0, 2.7, 1.2), boss=True))
    write("prefabs/models/enemies/Zindle.json", enemy_zindle())
    write("prefabs/models/enemies/Heli.json", helicopter())
    write("prefabs/models/HealthKit.json", health_kit())
    write("prefabs/models/Portal.json", portal())
    write("prefabs/models/TrafficCar.json", traffic_car("sand", "#B8A27A"))
    write("prefabs/models/TrafficCarGrey.json", traffic_car("grey", "#7D8590"))
    write("prefabs/models/TrafficCarTeal.json", traffic_car("teal", "#4F7F7A"))
    write("prefabs/models/Nuke.json", nuke())
    write("prefabs/models/GateFrame.json", gate_frame())
    write("prefabs/models/Transformation.json", transformation())
    write("prefabs/models/FormFlash.json", flash_shell())
    props()
    write("scenes/RobotLineup.json", robot_lineup())
    write("scenes/ModelLineup.json", model_lineup())
    for name, doc in sorted(materials.items()):
        write("materials/models/%s.json" % name, doc)

    stale = []
    for path, text in sorted(outputs.items()):
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        stale.append(os.path.relpath(path, ROOT))
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    print("%d files, %d %s" % (len(outputs), len(stale), "out of date" if check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
