#!/usr/bin/env python3
"""Generates DemoMusic.ogg, the music of the bundled show.

Everything is synthesised here from oscillators, envelopes, seeded noise,
state-variable and biquad filters, a ping-pong delay and a small comb/all-pass
reverb; no recorded samples are used. The output is deterministic (fixed seed).

The piece: 100 BPM, 4/4, A minor, 44 bars plus a 2 s tail of decay, 48000 Hz
stereo, peak at -1 dBFS. One beat is exactly 28800 samples and one bar 2.4 s,
so bar n (counting from 0) starts at n * 2.4 s in the file. A kick sounds on
every beat, louder on beat 1; the pads and arpeggio duck under each kick; a
crash marks the start of every 4-bar block, so downbeats and section changes
are plain.

  bars  0-1   intro   kick, off-beat hats, soft Am pad, crash on bar 0
  bars  2-5   A1      + bass in quarters, eighth hats           (Am F C G)
  bars  6-9   A2      full pads, bass in eighths, clap on 2 and 4
  bars 10-13  B1      + lead theme, sixteenth hats
  bars 14-17  B2      lead answer, open hats, snare fill into 18
  bars 18-21  C1      breakdown: no bass, softer kick, arpeggio (Dm Am F E)
  bars 22-25  C2      build: long bass notes, snare roll, noise riser
  bars 26-29  D1      drop: full kit, bass with octaves, second theme (Am F C G)
  bars 30-33  D2      second theme answered in harmony, arpeggio, fill into 34
  bars 34-37  E1      driving bass, third theme                 (F G Em Am)
  bars 38-41  E2      climax: third theme in harmony, arpeggio  (F G Em E), fill
  bar  42     outro   Am, kick on every beat, held lead note
  bar  43     end     one last hit on beat 1, left to ring into the tail

The show starts the music at bar 2.

Regenerate (Python 3 standard library, libsndfile through ctypes, about 25 s):
    python3 Content/Audio/generate_music.py [--out PATH]
The default writes Ogg Vorbis; a path ending in .flac writes 16-bit FLAC.
"""

import argparse
import ctypes
import ctypes.util
import math
import os
import random
import sys
import time
from array import array

SR = 48000
BPM = 100
BEAT = SR * 60 // BPM          # 28800 samples
BAR = BEAT * 4                 # 115200 samples = 2.4 s
STEP = BEAT // 4               # sixteenth note
NUM_BARS = 44
TAIL = 2 * SR
LENGTH = NUM_BARS * BAR + TAIL
SEED = 100044
TWO_PI = 2.0 * math.pi

rng = random.Random(SEED)


def midi_hz(m):
	return 440.0 * 2.0 ** ((m - 69) / 12.0)


def noise(n):
	r = rng.random
	return [2.0 * r() - 1.0 for _ in range(n)]


def biquad(x, kind, fc, q=0.7071):
	"""Second-order low- or high-pass (bilinear transform of the analogue prototype)."""
	w = TWO_PI * fc / SR
	alpha = math.sin(w) / (2.0 * q)
	cw = math.cos(w)
	if kind == "low":
		b0 = b2 = (1.0 - cw) / 2.0
		b1 = 1.0 - cw
	else:
		b0 = b2 = (1.0 + cw) / 2.0
		b1 = -(1.0 + cw)
	a0 = 1.0 + alpha
	b0, b1, b2 = b0 / a0, b1 / a0, b2 / a0
	a1, a2 = -2.0 * cw / a0, (1.0 - alpha) / a0
	x1 = x2 = y1 = y2 = 0.0
	out = [0.0] * len(x)
	for i, v in enumerate(x):
		y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
		x2, x1, y2, y1 = x1, v, y1, y
		out[i] = y
	return out


def band_noise(n, lo, hi):
	"""White noise kept between lo and hi; nothing is left near the top of the band,
	which keeps the encoded file small."""
	x = biquad(biquad(noise(n), "high", lo), "high", lo)
	return biquad(biquad(x, "low", hi), "low", hi)


def one_pole(x, fc):
	a = 1.0 - math.exp(-TWO_PI * fc / SR)
	s = 0.0
	out = [0.0] * len(x)
	for i, v in enumerate(x):
		s += a * (v - s)
		out[i] = s
	return out


def fade_end(x, n):
	n = min(n, len(x))
	for k in range(n):
		x[len(x) - n + k] *= (n - k) / n
	return x


# ---------------------------------------------------------------- drums

def make_kick():
	n = int(0.45 * SR)
	out = [0.0] * n
	ph = 0.0
	drive = 1.8
	norm = math.tanh(drive)
	for i in range(n):
		t = i / SR
		ph += (55.0 + 110.0 * math.exp(-t * 38.0)) / SR
		a = math.exp(-t * 7.0) * min(1.0, i / 48.0)
		out[i] = math.tanh(drive * math.sin(TWO_PI * ph) * a) / norm
	click = one_pole(noise(int(0.004 * SR)), 6000.0)
	for i, v in enumerate(click):
		out[i] += 0.5 * v * math.exp(-i / (0.0012 * SR))
	return fade_end(out, int(0.02 * SR))


def make_clap():
	n = int(0.32 * SR)
	x = biquad(biquad(noise(n), "high", 800.0), "low", 2600.0)
	out = [0.0] * n
	for i in range(n):
		t = i / SR
		e = 0.0
		for t0 in (0.0, 0.011, 0.022):
			if t >= t0:
				e = max(e, math.exp(-(t - t0) * 280.0))
		if t >= 0.03:
			e = max(e, 0.75 * math.exp(-(t - 0.03) * 20.0))
		out[i] = 2.2 * x[i] * e
	return fade_end(out, int(0.02 * SR))


def make_snare():
	n = int(0.25 * SR)
	x = band_noise(n, 1500.0, 9000.0)
	out = [0.0] * n
	ph = 0.0
	for i in range(n):
		t = i / SR
		ph += 185.0 / SR
		out[i] = 0.55 * math.sin(TWO_PI * ph) * math.exp(-t * 30.0) + 0.7 * x[i] * math.exp(-t * 17.0)
	return fade_end(out, int(0.02 * SR))


def make_hat(decay, length):
	n = int(length * SR)
	x = band_noise(n, 7000.0, 12000.0)
	return fade_end([v * math.exp(-(i / SR) * decay) for i, v in enumerate(x)], int(0.01 * SR))


def make_crash():
	n = int(2.0 * SR)
	common = band_noise(n, 4000.0, 11000.0)
	chans = []
	for _ in range(2):
		own = band_noise(n, 4000.0, 11000.0)
		x = [0.8 * a + 0.35 * b for a, b in zip(common, own)]
		chans.append(fade_end([v * math.exp(-(i / SR) * 2.6) * min(1.0, i / 48.0) for i, v in enumerate(x)], int(0.2 * SR)))
	return chans


def make_riser(n):
	x = noise(n)
	out = [0.0] * n
	low = band = 0.0
	f = 0.0
	for i in range(n):
		p = i / n
		if i % 32 == 0:
			f = 2.0 * math.sin(math.pi * 400.0 * 20.0 ** p / SR)
		low += f * band
		high = x[i] - low - 0.7 * band
		band += f * high
		out[i] = band * p * p
	return fade_end(out, int(0.01 * SR))


# ---------------------------------------------------------------- tonal voices

def saw_blep(t, dt):
	"""Saw at phase t with a poly-BLEP correction of its jump, dt = phase step."""
	v = 2.0 * t - 1.0
	if t < dt:
		u = t / dt
		v -= u + u - u * u - 1.0
	elif t > 1.0 - dt:
		u = (t - 1.0) / dt
		v -= u * u + u + u + 1.0
	return v


def saw_stack(freqs, n, attack, release, fc, phases):
	"""Sum of band-limited (poly-BLEP) saws through a four-pole low-pass, with an AR envelope."""
	incs = [f / SR for f in freqs]
	ph = list(phases)
	k = len(freqs)
	f = 2.0 * math.sin(math.pi * fc / SR)
	low = band = low2 = band2 = 0.0
	out = [0.0] * n
	att = max(1, int(attack * SR))
	rel = max(1, int(release * SR))
	rel_start = n - rel
	scale = 1.0 / k
	for i in range(n):
		s = 0.0
		for j in range(k):
			t = ph[j] + incs[j]
			if t >= 1.0:
				t -= 1.0
			ph[j] = t
			s += saw_blep(t, incs[j])
		low += f * band
		band += f * (s * scale - low - 1.2 * band)
		low2 += f * band2
		band2 += f * (low - low2 - 1.4 * band2)
		e = 1.0
		if i < att:
			e = i / att
		if i > rel_start:
			e *= (n - i) / rel
		out[i] = low2 * e
	return out


_pad_cache = {}


def pad_note(m, hold, release=0.9):
	"""Stereo pad note held for `hold` samples, with its release after."""
	key = (m, hold, release)
	if key not in _pad_cache:
		f = midi_hz(m)
		n = hold + int(release * SR)
		cents = lambda c: f * 2.0 ** (c / 1200.0)
		phases = [rng.random() for _ in range(4)]
		left = saw_stack([cents(-8), cents(4)], n, 0.35, release, 1500.0, phases[:2])
		right = saw_stack([cents(8), cents(-4)], n, 0.35, release, 1500.0, phases[2:])
		_pad_cache[key] = (left, right)
	return _pad_cache[key]


def swept_saw(f0, n, phase, fc_floor, fc_sweep, fc_rate, damp):
	"""Band-limited saw through a two-pole low-pass whose cutoff falls from
	fc_floor + fc_sweep towards fc_floor at fc_rate per second."""
	inc = f0 / SR
	ph = phase
	low = band = 0.0
	fcoef = 0.0
	out = [0.0] * n
	for i in range(n):
		if i % 16 == 0:
			fc = fc_floor + fc_sweep * math.exp(-i / SR * fc_rate)
			fcoef = 2.0 * math.sin(math.pi * fc / SR)
		ph += inc
		if ph >= 1.0:
			ph -= 1.0
		low += fcoef * band
		band += fcoef * (saw_blep(ph, inc) - low - damp * band)
		out[i] = low
	return out


_bass_cache = {}


def bass_note(m, hold, bright=1.0):
	"""Filtered saw over a sine an octave below, held for `hold` samples."""
	key = (m, hold, bright)
	if key in _bass_cache:
		return _bass_cache[key]
	f0 = midi_hz(m)
	rel = int(0.03 * SR)
	n = hold + rel
	saw = swept_saw(f0, n, 0.0, 180.0, bright * 1700.0, 12.0, 0.9)
	sub_inc = 0.5 * f0 / SR
	out = [0.0] * n
	for i in range(n):
		t = i / SR
		e = min(1.0, i / (0.004 * SR)) * (0.75 + 0.25 * math.exp(-t * 8.0))
		if i >= hold:
			e *= (n - i) / rel
		out[i] = (0.8 * saw[i] + 0.6 * math.sin(TWO_PI * sub_inc * i)) * e
	_bass_cache[key] = out
	return out


_lead_cache = {}


def lead_note(m, hold):
	key = (m, hold)
	if key in _lead_cache:
		return _lead_cache[key]
	f0 = midi_hz(m)
	rel = int(0.12 * SR)
	n = hold + rel
	ph = 0.0
	ph2 = rng.random()
	low = band = 0.0
	fcoef = 2.0 * math.sin(math.pi * 3200.0 / SR)
	out = [0.0] * n
	for i in range(n):
		t = i / SR
		vib = 1.0 + 0.006 * min(1.0, max(0.0, (t - 0.18) * 4.0)) * math.sin(TWO_PI * 5.5 * t)
		inc = f0 * vib / SR
		ph += inc
		if ph >= 1.0:
			ph -= 1.0
		ph2 += inc * 1.004
		if ph2 >= 1.0:
			ph2 -= 1.0
		# 35% pulse as the difference of two band-limited saws, plus a detuned saw
		v = saw_blep(ph, inc) - saw_blep((ph + 0.65) % 1.0, inc)
		v = 0.6 * v + 0.5 * saw_blep(ph2, inc)
		low += fcoef * band
		band += fcoef * (v - low - 1.1 * band)
		e = min(1.0, i / (0.006 * SR)) * (0.7 + 0.3 * math.exp(-t * 7.0))
		if i >= hold:
			e *= (n - i) / rel
		out[i] = low * e
	_lead_cache[key] = out
	return out


_pluck_cache = {}


def pluck_note(m):
	if m in _pluck_cache:
		return _pluck_cache[m]
	n = int(0.4 * SR)
	saw = swept_saw(midi_hz(m), n, rng.random(), 300.0, 5200.0, 22.0, 0.8)
	out = [v * math.exp(-(i / SR) * 9.0) * min(1.0, i / 96.0) for i, v in enumerate(saw)]
	fade_end(out, int(0.02 * SR))
	_pluck_cache[m] = out
	return out


# ---------------------------------------------------------------- mixing

class Stereo:
	def __init__(self, n):
		self.l = [0.0] * n
		self.r = [0.0] * n

	def add(self, start, sig, gain=1.0, pan=0.0, sig_r=None):
		if sig_r is None:
			a = (pan + 1.0) * math.pi / 4.0
			gl, gr = gain * math.cos(a) * math.sqrt(2.0), gain * math.sin(a) * math.sqrt(2.0)
			sig_r = sig
		else:
			gl = gr = gain
		add_into(self.l, start, sig, gl)
		add_into(self.r, start, sig_r, gr)


def add_into(buf, start, sig, gain):
	end = min(start + len(sig), len(buf))
	if end > start:
		buf[start:end] = [a + gain * b for a, b in zip(buf[start:end], sig)]


def comb(x, d, g):
	"""y[n] = x[n] + g*y[n-d], computed a block of d samples at a time."""
	y = x[:d] + [0.0] * (len(x) - d)
	for s in range(d, len(x), d):
		e = min(s + d, len(x))
		y[s:e] = [a + g * b for a, b in zip(x[s:e], y[s - d:e - d])]
	return y


def allpass(x, d, g):
	y = [-g * a for a in x[:d]] + [0.0] * (len(x) - d)
	for s in range(d, len(x), d):
		e = min(s + d, len(x))
		y[s:e] = [-g * a + b + g * c for a, b, c in zip(x[s:e], x[s - d:e - d], y[s - d:e - d])]
	return y


def reverb(send):
	x = one_pole(send, 3500.0)
	pre = int(0.02 * SR)
	x = [0.0] * pre + x[:len(x) - pre]
	outs = []
	for spread in (0, 25):
		acc = [0.0] * len(x)
		for d in (1557, 1617, 1491, 1422):
			c = comb(x, int((d + spread) * SR / 44100), 0.8)
			acc = [a + b for a, b in zip(acc, c)]
		for d in (556, 441):
			acc = allpass(acc, int((d + spread) * SR / 44100), 0.5)
		outs.append(acc)
	return outs


def ping_pong(send, d, fb):
	"""Echoes at d, 2d, 3d... alternating left and right, each fb quieter."""
	x = one_pole(send, 4000.0)
	n = len(x)
	left = [0.0] * n
	# left[i] = x[i-d] + fb^2 * left[i-2d]; right[i] = fb * left[i-d]
	left[d:2 * d] = x[0:d]
	fb2 = fb * fb
	for s in range(2 * d, n, d):
		e = min(s + d, n)
		left[s:e] = [a + fb2 * b for a, b in zip(x[s - d:e - d], left[s - 2 * d:e - 2 * d])]
	right = [0.0] * d + [fb * v for v in left[:n - d]]
	return left, right


# ---------------------------------------------------------------- the score

CHORDS = {
	"Am": ([57, 60, 64], 45),
	"F": ([57, 60, 65], 41),
	"C": ([55, 60, 64], 48),
	"G": ([55, 59, 62], 43),
	"Dm": ([57, 62, 65], 38),
	"Em": ([55, 59, 64], 40),
	"E": ([56, 59, 64], 40),
}

P1 = ["Am", "F", "C", "G"]
P2 = ["Dm", "Am", "F", "E"]
P3 = ["F", "G", "Em", "Am"]
P3_END = ["F", "G", "Em", "E"]

PROGRESSION = (["Am", "Am"] + P1 * 4 + P2 * 2 + P1 * 2 + P3 + P3_END + ["Am", "Am"])
assert len(PROGRESSION) == NUM_BARS

SECTIONS = [
	(0, "intro"), (2, "a1"), (6, "a2"), (10, "b1"), (14, "b2"), (18, "c1"), (22, "c2"),
	(26, "d1"), (30, "d2"), (34, "e1"), (38, "e2"), (42, "outro"), (43, "end"),
]

# melodies: (sixteenth from block start, length in sixteenths, midi note), four bars each
THEME_1 = [
	(0, 6, 76), (6, 2, 74), (8, 4, 72), (12, 4, 69),
	(16, 6, 72), (22, 2, 74), (24, 8, 77),
	(32, 6, 76), (38, 2, 74), (40, 4, 72), (44, 4, 67),
	(48, 8, 71), (56, 4, 74), (60, 4, 71),
]
THEME_1_ANSWER = [
	(0, 4, 76), (4, 4, 79), (8, 6, 81), (14, 2, 79),
	(16, 6, 77), (22, 2, 76), (24, 8, 72),
	(32, 4, 76), (36, 4, 72), (40, 4, 79), (44, 4, 76),
	(48, 12, 74), (60, 4, 71),
]
THEME_2_HEAD = [
	(0, 3, 81), (3, 3, 79), (6, 2, 76), (8, 3, 81), (11, 3, 79), (14, 2, 76),
	(16, 3, 77), (19, 3, 76), (22, 2, 72), (24, 4, 77), (28, 4, 79),
]
THEME_2 = THEME_2_HEAD + [
	(32, 3, 79), (35, 3, 76), (38, 2, 72), (40, 3, 79), (43, 3, 76), (46, 2, 72),
	(48, 4, 74), (52, 4, 79), (56, 8, 83),
]
THEME_2_ANSWER = THEME_2_HEAD + [
	(32, 6, 84), (38, 2, 83), (40, 8, 79),
	(48, 6, 79), (54, 2, 81), (56, 8, 74),
]
THEME_3 = [
	(0, 4, 72), (4, 4, 77), (8, 4, 81), (12, 4, 84),
	(16, 4, 83), (20, 4, 79), (24, 8, 74),
	(32, 4, 76), (36, 4, 79), (40, 8, 83),
	(48, 12, 81), (60, 4, 76),
]
THEME_3_END = THEME_3[:10] + [
	(48, 4, 80), (52, 4, 83), (56, 8, 88),
]

A_MINOR = [0, 2, 3, 5, 7, 8, 10]


def third_below(m):
	"""Diatonic third below in A minor (G# is treated as the leading note)."""
	deg = (m - 57) % 12
	if deg in A_MINOR:
		i = A_MINOR.index(deg)
		j = i - 2
		down = (deg - A_MINOR[j % 7]) % 12
		return m - down
	return m - 4


def section_of(bar):
	name = SECTIONS[0][1]
	for start, sec in SECTIONS:
		if bar >= start:
			name = sec
	return name


def bar_start(bar):
	return bar * BAR


def render():
	t0 = time.time()
	master = Stereo(LENGTH)
	pads = Stereo(LENGTH)
	verb_send = [0.0] * LENGTH
	delay_send = [0.0] * LENGTH

	kick = make_kick()
	clap = make_clap()
	snare = make_snare()
	hats = [make_hat(95.0, 0.07) for _ in range(4)]
	open_hat = make_hat(22.0, 0.22)
	crash_l, crash_r = make_crash()
	riser = make_riser(BAR)
	print("drums ready %.1fs" % (time.time() - t0))

	hat_index = 0

	def hat(pos, gain, pan):
		nonlocal hat_index
		master.add(pos, hats[hat_index % 4], 1.3 * gain, pan)
		hat_index += 1

	def snare_hit(pos, gain):
		master.add(pos, snare, gain, 0.05)
		add_into(verb_send, pos, snare, 0.25 * gain)

	for bar in range(NUM_BARS):
		sec = section_of(bar)
		b0 = bar_start(bar)

		# kick on every beat, beat 1 louder
		beats = 1 if sec == "end" else 4
		soft = 0.82 if sec == "c1" else 1.0
		for k in range(beats):
			master.add(b0 + k * BEAT, kick, (1.0 if k == 0 else 0.72) * soft)

		if bar % 4 == 2 or bar in (0, 42, 43):
			big = 1.0 if bar in (26, 43) else 0.7
			master.add(b0, crash_l, 0.3 * big, sig_r=crash_r)

		# hats
		for s in range(16):
			pos = b0 + s * STEP
			if sec in ("intro", "c1", "outro", "a1", "a2", "c2"):
				if s % 4 == 2 or (sec in ("a1", "a2", "c2", "outro") and s % 2 == 0 and s % 4 != 2):
					hat(pos, 0.22 if s % 4 == 2 else 0.12, 0.3)
			elif sec in ("b1", "b2", "d1", "d2", "e1", "e2"):
				g = 0.22 if s % 4 == 2 else 0.13 if s % 2 == 0 else 0.08
				hat(pos, g, 0.3)
			if sec in ("b2", "d1", "d2", "e2") and s % 4 == 2:
				master.add(pos, open_hat, 0.1, -0.35)

		# clap on 2 and 4
		if sec in ("a2", "b1", "b2", "d1", "d2", "e1", "e2", "outro"):
			for k in (1, 3):
				master.add(b0 + k * BEAT, clap, 0.6, -0.05)
				add_into(verb_send, b0 + k * BEAT, clap, 0.3)

		# snare roll and riser of the build, fills at block ends
		if sec == "c2":
			i = bar - 22
			if i == 0:
				for k in (1, 3):
					snare_hit(b0 + k * BEAT, 0.4)
			elif i == 1:
				for k in (1, 2, 3):
					snare_hit(b0 + k * BEAT, 0.45)
			elif i == 2:
				for s in range(0, 16, 2):
					snare_hit(b0 + s * STEP, 0.3 + 0.015 * s)
			else:
				for s in range(16):
					snare_hit(b0 + s * STEP, 0.3 + 0.027 * s)
				master.add(b0, riser, 0.35)
		if bar in (17, 33, 41):
			for s in range(12, 16):
				snare_hit(b0 + s * STEP, 0.3 + 0.08 * (s - 12))
	print("drums placed %.1fs" % (time.time() - t0))

	# pads: a pitch held through consecutive bars of one section sounds as one note
	held = {}
	notes = []
	for bar in range(NUM_BARS + 1):
		here = set(CHORDS[PROGRESSION[bar]][0]) if bar < NUM_BARS else set()
		new_section = 0 < bar < NUM_BARS and section_of(bar) not in (section_of(bar - 1), "end")
		for m in list(held):
			if m not in here or new_section:
				notes.append((m, held.pop(m), bar))
		for m in here:
			held.setdefault(m, bar)
	for m, first, last in notes:
		hold = (last - first) * BAR
		# the last chord rings on into the tail
		left, right = pad_note(m, hold - BAR // 2, 2.4) if last == NUM_BARS else pad_note(m, hold)
		gain = 0.09 if section_of(first) in ("intro", "a1") else 0.13
		if section_of(first) in ("c1", "c2"):
			gain = 0.16
		pads.add(bar_start(first), left, gain, sig_r=right)
		add_into(verb_send, bar_start(first), left, 0.3 * gain)
	print("pads %.1fs" % (time.time() - t0))

	# bass
	for bar in range(NUM_BARS):
		sec = section_of(bar)
		root = CHORDS[PROGRESSION[bar]][1]
		b0 = bar_start(bar)
		hits = []
		if sec == "a1":
			hits = [(s, 3, 0) for s in (0, 4, 8, 12)]
		elif sec in ("a2", "b1", "b2"):
			hits = [(s, 2, 0) for s in range(0, 16, 2)]
		elif sec in ("d1", "d2"):
			hits = [(s, 2, 12 if s in (4, 12) else 0) for s in range(0, 16, 2)]
		elif sec in ("e1", "e2"):
			hits = [(0, 3, 0), (3, 3, 0), (6, 2, 12), (8, 2, 0), (10, 2, 0), (12, 2, 12), (14, 2, 0)]
		elif sec == "c2":
			hits = [(0, 15, 0)]
		elif sec == "outro":
			hits = [(0, 16, 0)]
		elif sec == "end":
			hits = [(0, 8, 0)]
		for s, ln, octave in hits:
			bright = 0.5 if sec == "c2" else 1.0
			note = bass_note(root + octave, int(ln * STEP * 0.9), bright)
			master.add(b0 + s * STEP, note, 0.42, 0.0)
	print("bass %.1fs" % (time.time() - t0))

	# leads
	def play_theme(first_bar, theme, gain=0.28, pan=0.1, harmony=False):
		b0 = bar_start(first_bar)
		for s, ln, m in theme:
			note = lead_note(m, ln * STEP - STEP // 4)
			master.add(b0 + s * STEP, note, gain, pan)
			add_into(delay_send, b0 + s * STEP, note, 0.3 * gain)
			add_into(verb_send, b0 + s * STEP, note, 0.25 * gain)
			if harmony:
				h = lead_note(third_below(m), ln * STEP - STEP // 4)
				master.add(b0 + s * STEP, h, 0.6 * gain, -0.45)
				add_into(verb_send, b0 + s * STEP, h, 0.2 * gain)

	play_theme(10, THEME_1)
	play_theme(14, THEME_1_ANSWER)
	play_theme(26, THEME_2)
	play_theme(30, THEME_2_ANSWER, harmony=True)
	play_theme(34, THEME_3)
	play_theme(38, THEME_3_END, harmony=True)
	play_theme(42, [(0, 14, 81)])
	print("leads %.1fs" % (time.time() - t0))

	# arpeggio: chord tones up and down in sixteenths, a six-step figure over
	# sixteen steps so it turns against the bar
	arp_bars = [b for b in range(NUM_BARS) if section_of(b) in ("c1", "c2", "d2", "e2")]
	figure = [0, 1, 2, 3, 2, 1]
	step_count = 0
	for bar in arp_bars:
		tones = [m + 12 for m in CHORDS[PROGRESSION[bar]][0]]
		tones.append(tones[0] + 12)
		b0 = bar_start(bar)
		for s in range(16):
			m = tones[figure[step_count % len(figure)]]
			step_count += 1
			note = pluck_note(m)
			g = 0.13 if s % 4 == 0 else 0.09
			pan = -0.5 if s % 2 else 0.5
			pads.add(b0 + s * STEP, note, g, pan)
			add_into(delay_send, b0 + s * STEP, note, 0.25 * g)
			add_into(verb_send, b0 + s * STEP, note, 0.3 * g)
	print("arp %.1fs" % (time.time() - t0))

	# pads and arpeggio duck under every kick
	duck = [1.0 - 0.45 * min(1.0, i / 240.0) * math.exp(-i / 5000.0) for i in range(BEAT)]
	duck_beats = NUM_BARS * 4 - 3
	for k in range(duck_beats):
		s = k * BEAT
		for ch in (pads.l, pads.r):
			ch[s:s + BEAT] = [a * d for a, d in zip(ch[s:s + BEAT], duck)]
	for ch_m, ch_p in ((master.l, pads.l), (master.r, pads.r)):
		add_into(ch_m, 0, ch_p, 1.0)
	print("duck %.1fs" % (time.time() - t0))

	dl, dr = ping_pong(delay_send, 3 * STEP, 0.42)
	add_into(master.l, 0, dl, 0.8)
	add_into(master.r, 0, dr, 0.8)
	print("delay %.1fs" % (time.time() - t0))

	vl, vr = reverb(verb_send)
	add_into(master.l, 0, vl, 0.09)
	add_into(master.r, 0, vr, 0.09)
	print("reverb %.1fs" % (time.time() - t0))

	# master: a fourth-order low-pass at 15 kHz (an empty top octave keeps the FLAC
	# smaller), then a gentle fade over the last half second
	master.l = biquad(biquad(master.l, "low", 15000.0, 0.54), "low", 15000.0, 1.31)
	master.r = biquad(biquad(master.r, "low", 15000.0, 0.54), "low", 15000.0, 1.31)
	print("master %.1fs" % (time.time() - t0))
	fade = int(0.5 * SR)
	for ch in (master.l, master.r):
		for k in range(fade):
			ch[LENGTH - fade + k] *= (fade - k) / fade
	return master.l, master.r


# ---------------------------------------------------------------- output

SFM_WRITE = 0x20
SF_FORMAT_FLAC = 0x170000
SF_FORMAT_PCM_16 = 0x0002
SF_FORMAT_OGG = 0x200000
SF_FORMAT_VORBIS = 0x0060
SFC_SET_COMPRESSION_LEVEL = 0x1301
SF_STR_TITLE = 0x01
CHUNK_FRAMES = 65536
SF_STR_COMMENT = 0x05


class SF_INFO(ctypes.Structure):
	_fields_ = [
		("frames", ctypes.c_int64),
		("samplerate", ctypes.c_int),
		("channels", ctypes.c_int),
		("format", ctypes.c_int),
		("sections", ctypes.c_int),
		("seekable", ctypes.c_int),
	]


def load_sndfile():
	lib = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
	lib.sf_open.restype = ctypes.c_void_p
	lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SF_INFO)]
	lib.sf_strerror.restype = ctypes.c_char_p
	lib.sf_strerror.argtypes = [ctypes.c_void_p]
	lib.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
	lib.sf_set_string.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p]
	lib.sf_writef_short.restype = ctypes.c_int64
	lib.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
	lib.sf_close.argtypes = [ctypes.c_void_p]
	return lib


def write_audio(path, left, right):
	"""Writes 16-bit FLAC, or Ogg Vorbis when the path ends in .ogg."""
	peak = max(max(left), -min(left), max(right), -min(right))
	gain = 10.0 ** (-1.0 / 20.0) / peak
	inter = [0.0] * (2 * len(left))
	inter[0::2] = left
	inter[1::2] = right
	pcm = array("h", [int(round(v * gain * 32767.0)) for v in inter])

	lib = load_sndfile()
	ogg = path.lower().endswith(".ogg")
	fmt = SF_FORMAT_OGG | SF_FORMAT_VORBIS if ogg else SF_FORMAT_FLAC | SF_FORMAT_PCM_16
	info = SF_INFO(0, SR, 2, fmt, 0, 0)
	handle = lib.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
	if not handle:
		raise RuntimeError("sf_open(%s): %s" % (path, lib.sf_strerror(None).decode()))
	try:
		# FLAC: the strongest compression; Vorbis: the middle of the quality range
		level = ctypes.c_double(0.5 if ogg else 1.0)
		lib.sf_command(handle, SFC_SET_COMPRESSION_LEVEL, ctypes.byref(level), ctypes.sizeof(level))
		lib.sf_set_string(handle, SF_STR_TITLE, b"brinefold demo music")
		lib.sf_set_string(handle, SF_STR_COMMENT, b"100 BPM, 4/4, 44 bars of 2.4 s; made by generate_music.py")
		# in pieces: one very large write crashes this libsndfile's Vorbis encoder
		buf = (ctypes.c_short * len(pcm)).from_buffer(pcm)
		frames = len(left)
		written = 0
		while written < frames:
			count = min(CHUNK_FRAMES, frames - written)
			ptr = ctypes.cast(ctypes.byref(buf, written * 2 * ctypes.sizeof(ctypes.c_short)), ctypes.POINTER(ctypes.c_short))
			done = lib.sf_writef_short(handle, ptr, count)
			if done != count:
				raise RuntimeError("sf_writef_short wrote %d of %d frames" % (written + max(done, 0), frames))
			written += done
	finally:
		lib.sf_close(handle)
	return peak, gain


def main():
	here = os.path.dirname(os.path.abspath(__file__))
	parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
	parser.add_argument("--out", default=os.path.join(here, "DemoMusic.ogg"),
		help="output file; a name ending in .ogg is written as Ogg Vorbis, any other as FLAC")
	args = parser.parse_args()
	start = time.time()
	left, right = render()
	peak, gain = write_audio(args.out, left, right)
	print("wrote %s: %.3f s, raw peak %.3f, gain %.3f, %.1f s to make" % (
		args.out, len(left) / SR, peak, gain, time.time() - start))
	return 0


if __name__ == "__main__":
	sys.exit(main())
