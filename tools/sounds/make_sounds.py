#!/usr/bin/env python3
"""Synthesises every sound effect and both music loops of the game into assets/sounds/.

Run it again after changing a recipe:  python3 tools/sounds/make_sounds.py
Only the standard library and Debian's oggenc (vorbis-tools) are used, and the noise comes from a fixed
seed, so a run writes the same files byte for byte. Everything is 22,050 Hz mono; the effects are
16-bit PCM WAV, the two music loops Ogg Vorbis (a tenth of the bytes to download; the mixer decodes
them when first played). The mixer resamples on load.

Loudness: every file peaks at -1 dBFS. Effects are mixed under the music by the sources' volumes in
the scenes, not here.
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
PEAK = 10 ** (-1 / 20)  # -1 dBFS
TAU = 2 * math.pi


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def env_adsr(n, attack, decay, sustain, release):
    """Linear attack/decay/sustain/release envelope of n samples (times in seconds)."""
    a, d, r = int(attack * RATE), int(decay * RATE), int(release * RATE)
    out = []
    for i in range(n):
        if i < a:
            v = i / max(a, 1)
        elif i < a + d:
            v = 1 - (1 - sustain) * (i - a) / max(d, 1)
        else:
            v = sustain
        if i >= n - r:
            v *= max(0.0, (n - i) / max(r, 1))
        out.append(v)
    return out


def env_exp(n, tau):
    """Exponential decay with time constant tau seconds."""
    k = math.exp(-1 / (tau * RATE))
    v, out = 1.0, []
    for _ in range(n):
        out.append(v)
        v *= k
    return out


def sweep(n, f0, f1, shape="sine", curve=1.0):
    """Oscillator whose frequency glides from f0 to f1 (curve > 1 falls fast, then slowly)."""
    phase, out = 0.0, []
    for i in range(n):
        t = (i / max(n - 1, 1)) ** curve
        f = f0 + (f1 - f0) * t
        phase += f / RATE
        out.append(wave_at(phase, shape))
    return out


def wave_at(phase, shape):
    p = phase % 1.0
    if shape == "sine":
        return math.sin(TAU * p)
    if shape == "square":
        return 1.0 if p < 0.5 else -1.0
    if shape == "saw":
        return 2 * p - 1
    if shape == "tri":
        return 4 * abs(p - 0.5) - 1
    raise ValueError(shape)


def noise(n, rng):
    return [rng.uniform(-1, 1) for _ in range(n)]


def lowpass(x, cutoff_start, cutoff_end=None):
    """One-pole low-pass whose cutoff glides linearly (Hz)."""
    if cutoff_end is None:
        cutoff_end = cutoff_start
    y, out, n = 0.0, [], len(x)
    for i, s in enumerate(x):
        fc = cutoff_start + (cutoff_end - cutoff_start) * i / max(n - 1, 1)
        a = 1 - math.exp(-TAU * fc / RATE)
        y += a * (s - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [s - l for s, l in zip(x, lp)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, s in enumerate(t):
            out[i] += s
    return out


def gain(x, g):
    return [s * g for s in x]


def soft_clip(x):
    return [math.tanh(s) for s in x]


def normalise(x, peak=PEAK):
    m = max((abs(s) for s in x), default=0.0)
    if m == 0:
        return x
    return [s * peak / m for s in x]


def fade_edges(x, seconds=0.004):
    """Short fades so no file starts or ends with a click."""
    n = min(int(seconds * RATE), len(x) // 2)
    x = list(x)
    for i in range(n):
        x[i] *= i / n
        x[-1 - i] *= i / n
    return x


def place(track, clip, at_seconds, g=1.0):
    start = int(at_seconds * RATE)
    for i, s in enumerate(clip):
        j = start + i
        if j >= len(track):
            break
        track[j] += s * g


def place_wrapped(track, clip, at_sample, g=1.0):
    """Adds a clip to a loop; what runs past the end comes back at the start, so the loop has no seam."""
    n = len(track)
    for i, s in enumerate(clip):
        track[(at_sample + i) % n] += s * g


def write(path, samples):
    samples = normalise(samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


# Music quality for oggenc (-1 to 10): 3 keeps the loops clean at a tenth of their PCM size.
OGG_QUALITY = 3


def write_ogg(path, samples):
    """Encodes through a WAV file of the same samples; a fixed stream serial keeps the bytes the same."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "music.wav")
        write(wav, samples)
        subprocess.run(["oggenc", "--quiet", "-q", str(OGG_QUALITY), "--serial", "20261224",
                        "--discard-comments", "-o", path, wav], check=True)


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


# ---- effects -----------------------------------------------------------------------------------


def gun_shot(rng, f0, f1, length, body_cut, bright):
    """A short noise burst over a falling tone: the player's guns."""
    n = int(length * RATE)
    tone = mul(sweep(n, f0, f1, "square", 0.5), env_exp(n, length / 5))
    crack = mul(lowpass(noise(n, rng), bright, body_cut), env_exp(n, length / 8))
    return fade_edges(mix(gain(tone, 0.5), crack))


# Explosions: a falling thump under a noise body, and crackles scattered over the tail.
def explosion(rng, length, thump_hz, crackle):
    n = int(length * RATE)
    thump = mul(sweep(n, thump_hz, 30, "sine", 0.35), env_exp(n, length / 6))
    body = mul(lowpass(noise(n, rng), 1800, 250), env_exp(n, length / 3.5))
    tail = [0.0] * n
    for _ in range(int(crackle * length)):  # crackles scattered over the tail
        at = int(rng.uniform(0.05, 0.9) * n)
        m = int(rng.uniform(0.003, 0.012) * RATE)
        amp = rng.uniform(0.2, 0.6) * (1 - at / n)
        for i in range(m):
            if at + i < n:
                tail[at + i] += rng.uniform(-1, 1) * amp * (1 - i / m)
    return fade_edges(soft_clip(gain(mix(gain(thump, 1.5), body, gain(tail, 0.8)), 1.6)))


# Engine and hum loops: whole periods only, so they loop without a seam; pitch is set at play time.
def loop_tone(rng, seconds, base, partials, wobble_hz, noise_level, cut):
    n = int(seconds * RATE)
    out = [0.0] * n
    for mult, amp in partials:
        f = round(base * mult * seconds) / seconds  # a whole number of cycles in the loop
        for i in range(n):
            out[i] += amp * wave_at(f * i / RATE, "saw" if mult == 1 else "sine")
    wob = round(wobble_hz * seconds) / seconds
    out = [s * (0.8 + 0.2 * math.sin(TAU * wob * i / RATE)) for i, s in enumerate(out)]
    # Noise made a little longer than the loop; its extra end is cross-faded onto the start so the
    # loop point is smooth.
    m = n // 8
    nz = lowpass(noise(n + m, rng), cut)
    for i in range(m):
        w = i / m
        nz[i] = nz[i] * w + nz[n + i] * (1 - w)
    nz = nz[:n]
    raw = [s + noise_level * z for s, z in zip(out, nz)]
    # Filter two turns of the loop and keep the second, so the filter's state wraps round too.
    return lowpass(raw + raw, cut * 2)[n:]


# Stings: a rising major arpeggio for completion, a falling minor line for failure.
def sting(notes, step, hold, shape):
    n = int((step * len(notes) + hold) * RATE)
    out = [0.0] * n
    for k, m in enumerate(notes):
        length = int((hold + step * (len(notes) - k)) * RATE)
        tone = mix(sweep(length, note_hz(m), note_hz(m), shape), gain(sweep(length, note_hz(m + 12), note_hz(m + 12)), 0.3))
        place(out, lowpass(mul(tone, env_adsr(length, 0.01, 0.15, 0.5, hold * 0.8)), 3500), k * step)
    return fade_edges(out)


# The recipes draw on one noise source in turn: their order is part of every file's bytes.
def weapon_sounds(rng):
    """The forms' shots, the missile, the enemy's shot, the hits and the explosions."""
    r = {}
    r["shot_humanoid"] = gun_shot(rng, 420, 90, 0.16, 900, 6000)
    r["shot_car"] = gun_shot(rng, 300, 70, 0.2, 700, 4500)
    r["shot_zindle"] = gun_shot(rng, 700, 220, 0.12, 1500, 8000)

    # Missile: a whoosh, band-limited noise sweeping up then fading, with a low rumble under it.
    n = int(0.9 * RATE)
    whoosh = mul(highpass(lowpass(noise(n, rng), 400, 4000), 200), env_adsr(n, 0.08, 0.3, 0.5, 0.45))
    rumble = mul(lowpass(noise(n, rng), 180), env_adsr(n, 0.02, 0.2, 0.6, 0.5))
    r["missile_launch"] = fade_edges(mix(whoosh, gain(rumble, 1.4)))

    # Enemy shot: thinner and higher, a zap that falls quickly.
    n = int(0.14 * RATE)
    zap = mul(sweep(n, 1900, 500, "saw", 0.4), env_exp(n, 0.04))
    r["enemy_shot"] = fade_edges(mix(lowpass(zap, 5000), gain(mul(noise(n, rng), env_exp(n, 0.01)), 0.2)))

    # Hits: on the player a dull metallic thud, on an enemy a bright clank.
    n = int(0.25 * RATE)
    thud = mul(sweep(n, 160, 60, "sine", 0.5), env_exp(n, 0.07))
    r["hit_player"] = fade_edges(mix(thud, gain(mul(lowpass(noise(n, rng), 1200), env_exp(n, 0.03)), 0.6)))
    n = int(0.18 * RATE)
    clank = mix(
        mul(sweep(n, 1250, 1150, "tri"), env_exp(n, 0.05)),
        gain(mul(sweep(n, 1870, 1800, "sine"), env_exp(n, 0.04)), 0.6),
        gain(mul(highpass(noise(n, rng), 2000), env_exp(n, 0.012)), 0.5),
    )
    r["hit_enemy"] = fade_edges(clank)

    r["explosion_small"] = explosion(rng, 0.9, 110, 40)
    r["explosion_large"] = explosion(rng, 1.6, 80, 70)
    r["nuke"] = explosion(rng, 3.0, 55, 110)
    return r


def world_sounds(rng):
    """The pick-up, the portal, the form switch, the engine and hum loops and the race gate."""
    r = {}
    # Pick-up: a rising two-note chime.
    n = int(0.5 * RATE)
    bell1 = mul(sweep(n, note_hz(76), note_hz(76), "sine"), env_exp(n, 0.12))
    bell2 = [0.0] * n
    place(bell2, mul(sweep(n, note_hz(83), note_hz(83), "sine"), env_exp(n, 0.2)), 0.09)
    r["pickup"] = fade_edges(mix(bell1, bell2, gain(mul(sweep(n, note_hz(95), note_hz(95)), env_exp(n, 0.05)), 0.2)))

    # Portal: a shimmering upward swell.
    n = int(1.4 * RATE)
    shimmer = mix(
        mul(sweep(n, 220, 880, "sine", 1.5), env_adsr(n, 0.5, 0.3, 0.7, 0.5)),
        gain(mul(sweep(n, 331, 1320, "tri", 1.5), env_adsr(n, 0.6, 0.3, 0.6, 0.4)), 0.5),
        gain(mul(lowpass(noise(n, rng), 3000), env_adsr(n, 0.9, 0.1, 0.5, 0.4)), 0.3),
    )
    r["portal"] = fade_edges(shimmer)

    # Form switch: a servo whirr up and a latch click.
    n = int(0.45 * RATE)
    whirr = mul(sweep(n, 180, 720, "saw", 0.8), env_adsr(n, 0.02, 0.1, 0.6, 0.12))
    latch = [0.0] * n
    place(latch, mul(highpass(noise(int(0.03 * RATE), rng), 1500), env_exp(int(0.03 * RATE), 0.006)), 0.38)
    r["transform"] = fade_edges(mix(lowpass(whirr, 2500), latch))

    r["car_engine_loop"] = loop_tone(rng, 1.0, 55, [(1, 1.0), (2, 0.5), (3, 0.25)], 14, 0.6, 600)
    r["zindle_hum_loop"] = loop_tone(rng, 1.0, 150, [(1, 0.5), (2, 0.8), (4, 0.3)], 30, 0.3, 2400)

    # Gate pass: a quick bright double blip.
    n = int(0.3 * RATE)
    g = [0.0] * n
    blip = mul(sweep(int(0.09 * RATE), note_hz(88), note_hz(88), "square"), env_exp(int(0.09 * RATE), 0.03))
    place(g, lowpass(blip, 4000), 0.0)
    place(g, lowpass(blip, 4000), 0.11, 0.8)
    r["gate"] = fade_edges(g)
    return r


def ui_sounds(rng):
    """The level's end stings, the button tick and the coin."""
    r = {}
    r["level_complete"] = sting([60, 64, 67, 72, 76], 0.12, 0.9, "saw")
    r["level_failed"] = sting([67, 63, 60, 55], 0.22, 1.0, "tri")

    # UI: a soft tick; the coin: two bright pings.
    n = int(0.05 * RATE)
    r["click"] = fade_edges(mix(mul(sweep(n, 2400, 1800, "sine"), env_exp(n, 0.008)), gain(mul(lowpass(noise(n, rng), 5000), env_exp(n, 0.003)), 0.4)), 0.001)
    n = int(0.45 * RATE)
    coin = [0.0] * n
    ping = mul(mix(sweep(int(0.3 * RATE), note_hz(93), note_hz(93)), gain(sweep(int(0.3 * RATE), note_hz(105), note_hz(105)), 0.3)), env_exp(int(0.3 * RATE), 0.08))
    place(coin, ping, 0.0, 0.8)
    place(coin, ping, 0.08)
    r["coin"] = fade_edges(coin)
    return r


def recipes(rng):
    r = weapon_sounds(rng)
    r.update(world_sounds(rng))
    r.update(ui_sounds(rng))
    return r


# ---- music -------------------------------------------------------------------------------------


def synth_note(midi, seconds, shape, cut, attack=0.01, release=0.08, detune=0.0):
    n = int(seconds * RATE)
    f = note_hz(midi)
    a = sweep(n, f, f, shape)
    if detune:
        b = sweep(n, f * (1 + detune), f * (1 + detune), shape)
        a = [0.5 * (x + y) for x, y in zip(a, b)]
    return lowpass(mul(a, env_adsr(n, attack, 0.1, 0.7, release)), cut)


def kick():
    n = int(0.3 * RATE)
    return mul(sweep(n, 140, 45, "sine", 0.3), env_exp(n, 0.08))


def hat(rng, length=0.05):
    n = int(length * RATE)
    return mul(highpass(noise(n, rng), 6000), env_exp(n, length / 4))


def snare(rng):
    n = int(0.2 * RATE)
    return mix(gain(mul(lowpass(noise(n, rng), 5000), env_exp(n, 0.05)), 0.9), gain(mul(sweep(n, 220, 180), env_exp(n, 0.04)), 0.5))


def song(rng, bpm, bars, chords, lead, drums, pad_shape, bass_shape, lead_cut):
    """A looping minor-key tune; every note that rings past the end wraps to the start."""
    beat = 60 / bpm
    n = int(bars * 4 * beat * RATE)
    out = [0.0] * n
    k, h, s = kick(), hat(rng), snare(rng)
    for bar in range(bars):
        root = chords[bar % len(chords)]
        t0 = bar * 4 * beat
        # Pad: the chord held over the bar.
        for iv in (0, 3, 7):
            place_wrapped(out, synth_note(root + 12 + iv, 4 * beat, pad_shape, 1200, 0.3, 0.6, 0.004), int(t0 * RATE), 0.12)
        # Bass: root on eighths (driving) or on the beats (calm).
        step = beat / 2 if drums == "driving" else beat
        for i in range(int(4 * beat / step)):
            m = root - 12 + (7 if drums == "driving" and i % 4 == 3 else 0)
            place_wrapped(out, synth_note(m, step * 0.9, bass_shape, 500), int((t0 + i * step) * RATE), 0.35)
        # Lead: a phrase of eighth notes from the scale, one per bar.
        phrase = lead[bar % len(lead)]
        for i, deg in enumerate(phrase):
            if deg is None:
                continue
            place_wrapped(out, synth_note(root + 24 + deg, beat / 2 * 0.95, "square", lead_cut, 0.005, 0.05), int((t0 + i * beat / 2) * RATE), 0.12)
        # Drums.
        for b in range(4):
            tb = t0 + b * beat
            if drums == "driving":
                place_wrapped(out, k, int(tb * RATE), 0.9)
                if b % 2 == 1:
                    place_wrapped(out, s, int(tb * RATE), 0.45)
                place_wrapped(out, h, int(tb * RATE), 0.15)
                place_wrapped(out, h, int((tb + beat / 2) * RATE), 0.25)
            else:
                if b == 0:
                    place_wrapped(out, k, int(tb * RATE), 0.5)
                place_wrapped(out, h, int((tb + beat / 2) * RATE), 0.08)
    return soft_clip(gain(out, 1.2))


def music(rng):
    # A minor, calm, 100 bpm: Am F C G.
    menu = song(
        rng, 100, 16, [57, 53, 48, 55],
        [[0, None, 3, None, 7, None, 5, 3], [0, None, None, 3, 5, None, 3, None],
         [7, None, 5, None, 3, None, 2, None], [3, None, 2, None, 0, None, None, None],
         [None, None, None, None, None, None, None, None], [12, None, 10, None, 7, None, None, None],
         [7, None, 8, None, 7, None, 5, None], [3, None, None, None, 2, None, None, None]],
        "calm", "tri", "sine", 1800,
    )
    # D minor, driving, 120 bpm: Dm Bb C Am.
    level = song(
        rng, 120, 16, [50, 46, 48, 45],
        [[0, 3, 7, 3, 10, 7, 3, 0], [7, 5, 3, 5, 7, None, 12, 10],
         [3, 5, 7, 10, 12, 10, 7, 5], [7, None, 5, 3, 2, 3, 5, None],
         [12, None, 12, 10, 12, None, 15, 12], [10, None, 7, None, 10, 12, 10, 7],
         [8, 7, 5, 3, 5, 7, 8, 10], [12, None, 10, None, 7, None, None, None]],
        "driving", "saw", "saw", 2600,
    )
    return {"music_menu": menu, "music_level": level}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = os.path.normpath(os.path.join(here, "..", "..", "assets", "sounds"))
    if len(sys.argv) > 1:
        out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(20261224)
    sounds = recipes(rng)
    songs = music(rng)
    for name, samples in sorted(sounds.items()):
        path = os.path.join(out_dir, name + ".wav")
        write(path, samples)
        print(f"{path}: {len(samples) / RATE:.2f} s")
    for name, samples in sorted(songs.items()):
        path = os.path.join(out_dir, name + ".ogg")
        write_ogg(path, samples)
        print(f"{path}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
