#!/usr/bin/python3
"""Generates the game's sound pack under assets/audio/: the looping background music, the cue
sounds and the spoken countdown values 0 to 10.

Everything is synthesised here from fixed numbers and a fixed random seed, so running the script
again gives the same files. Needs Debian's python3-numpy, espeak-ng (the countdown voice) and sox
(to resample and trim it). Every file is 16-bit PCM mono: the cues at 22050 Hz, the music at the
device's 44100 Hz, so streaming it needs no resampling on every frame. The pack stays near 1.5 MB.

The music is rendered as one circular buffer: the tails of notes that ring past the end are added
back onto the start, so the loop point continues the sound instead of cutting it (no click).
"""

import math
import pathlib
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 22050
ROOT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "audio"
RNG = np.random.default_rng(20260412)


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def seconds(n):
    return int(round(n * RATE))


def write_wav(path, signal, rate=RATE):
    path.parent.mkdir(parents=True, exist_ok=True)
    pcm = np.clip(np.round(signal * 32767.0), -32767, 32767).astype("<i2")
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(pcm.tobytes())


def normalise(signal, peak):
    return signal * (peak / max(1e-9, float(np.max(np.abs(signal)))))


def envelope(length, attack, release, decay=None):
    """Linear attack and release (in seconds) around a sustain that optionally decays
    exponentially with the given time constant; starts and ends at exactly zero."""
    t = np.arange(length) / RATE
    env = np.ones(length) if decay is None else np.exp(-t / decay)
    a = max(1, seconds(attack))
    r = max(1, seconds(release))
    env[:a] *= np.linspace(0.0, 1.0, a, endpoint=False)
    env[-r:] *= np.linspace(1.0, 0.0, r)
    return env


def pulse(freq, length, duty=0.5, brightness=1.0, vibrato=0.0, vibrato_delay=0.08):
    """A band-limited pulse wave built from its harmonics up to the Nyquist limit (scaled by
    `brightness` for a softer tone), with optional delayed vibrato in semitones."""
    t = np.arange(length) / RATE
    semitones = vibrato * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - vibrato_delay) / 0.1, 0.0, 1.0)
    inst = freq * 2.0 ** (semitones / 12.0) if np.ndim(freq) == 0 else freq
    phase = 2 * np.pi * np.cumsum(inst) / RATE
    top = float(np.max(inst))
    harmonics = max(1, int(0.45 * RATE / top * brightness))
    out = np.zeros(length)
    for k in range(1, harmonics + 1):
        out += (2.0 / (k * np.pi)) * math.sin(k * np.pi * duty) * np.cos(k * phase)
    return out


def triangle(freq, length):
    t = np.arange(length) / RATE
    phase = 2 * np.pi * np.cumsum(np.broadcast_to(freq, (length,))) / RATE if np.ndim(freq) else 2 * np.pi * freq * t
    top = float(np.max(freq))
    out = np.zeros(length)
    for k in range(1, max(2, int(0.45 * RATE / top)) + 1, 2):
        out += ((-1) ** ((k - 1) // 2)) / (k * k) * np.sin(k * phase)
    return out * 8 / np.pi**2


def noise(length):
    return RNG.uniform(-1.0, 1.0, length)


def highpass(signal, times=1):
    for _ in range(times):
        signal = np.diff(signal, prepend=0.0)
    return signal


def lowpass(signal, amount):
    """One-pole low-pass; `amount` near 1 is darker."""
    out = np.empty_like(signal)
    y = 0.0
    for i, x in enumerate(signal):
        y = amount * y + (1.0 - amount) * x
        out[i] = y
    return out


def sweep(start_hz, end_hz, length, curve=1.0):
    t = np.linspace(0.0, 1.0, length) ** curve
    return start_hz * (end_hz / start_hz) ** t


# ---------------------------------------------------------------- music

BPM = 150
SIXTEENTH = RATE * 60 // BPM // 4  # 2205 samples: the tempo divides the rate exactly
BARS = 8
LOOP = SIXTEENTH * 16 * BARS

# Eight bars in A minor with a turn to E major that leads back to the start.
CHORDS = [
    ("Am", 45, [69, 72, 76, 81]),
    ("F", 41, [65, 69, 72, 77]),
    ("C", 48, [67, 72, 76, 79]),
    ("G", 43, [67, 71, 74, 79]),
    ("Am", 45, [69, 72, 76, 81]),
    ("F", 41, [65, 69, 72, 77]),
    ("G", 43, [67, 71, 74, 79]),
    ("E", 40, [68, 71, 76, 80]),
]

# (bar, start in sixteenths, length in sixteenths, midi note)
MELODY = [
    (0, 0, 4, 76), (0, 4, 2, 81), (0, 6, 2, 83), (0, 8, 4, 84), (0, 12, 2, 83), (0, 14, 2, 81),
    (1, 0, 2, 84), (1, 2, 2, 81), (1, 4, 4, 77), (1, 8, 2, 81), (1, 10, 2, 84), (1, 12, 4, 86),
    (2, 0, 6, 88), (2, 6, 2, 86), (2, 8, 4, 84), (2, 12, 4, 79),
    (3, 0, 2, 83), (3, 2, 2, 84), (3, 4, 4, 86), (3, 8, 4, 83), (3, 12, 4, 79),
    (4, 0, 2, 81), (4, 2, 2, 84), (4, 4, 4, 88), (4, 8, 2, 86), (4, 10, 2, 84), (4, 12, 2, 83), (4, 14, 2, 84),
    (5, 0, 6, 81), (5, 6, 2, 79), (5, 8, 4, 77), (5, 12, 4, 81),
    (6, 0, 2, 83), (6, 2, 2, 86), (6, 4, 4, 91), (6, 8, 2, 89), (6, 10, 2, 88), (6, 12, 4, 86),
    (7, 0, 4, 83), (7, 4, 4, 80), (7, 8, 8, 76),
]

ARP_STEPS = [0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3]


def kick():
    n = seconds(0.22)
    return np.sin(2 * np.pi * np.cumsum(sweep(160.0, 42.0, n, 0.35)) / RATE) * envelope(n, 0.001, 0.02, 0.09)


def snare():
    n = seconds(0.16)
    body = np.sin(2 * np.pi * 190.0 * np.arange(n) / RATE) * envelope(n, 0.001, 0.01, 0.04)
    return 0.8 * highpass(noise(n)) * envelope(n, 0.001, 0.02, 0.05) + 0.5 * body


def hat(open_hat=False):
    n = seconds(0.12 if open_hat else 0.05)
    return highpass(noise(n), 2) * envelope(n, 0.0005, 0.01, 0.05 if open_hat else 0.012) * 0.5


def place(buffer, start, sound, gain):
    """Adds a sound at `start`, wrapping whatever rings past the end of the loop onto its start."""
    end = start + len(sound)
    if end <= len(buffer):
        buffer[start:end] += gain * sound
    else:
        first = len(buffer) - start
        buffer[start:] += gain * sound[:first]
        buffer[: len(sound) - first] += gain * sound[first:]


def echo(signal, delay, feedback, taps=4):
    """A circular feedback echo: the repeats of the last notes fall onto the loop's start."""
    out = signal.copy()
    for k in range(1, taps + 1):
        out += (feedback**k) * np.roll(signal, delay * k)
    return out


def upsample_loop(signal, factor):
    """Resamples a loop through its spectrum, which treats it as periodic: the result loops just as
    seamlessly as the input."""
    spectrum = np.fft.rfft(signal)
    padded = np.zeros(len(signal) * factor // 2 + 1, dtype=complex)
    padded[: len(spectrum)] = spectrum
    return np.fft.irfft(padded, len(signal) * factor) * factor


def music():
    bass = np.zeros(LOOP)
    arp = np.zeros(LOOP)
    lead = np.zeros(LOOP)
    drums = np.zeros(LOOP)
    kick_sound, snare_sound = kick(), snare()
    closed_hat, open_hat = hat(), hat(True)
    for bar, (_, root, tones) in enumerate(CHORDS):
        bar_start = bar * 16 * SIXTEENTH
        for eighth in range(8):
            note = root + (12 if eighth % 2 else 0)
            n = 2 * SIXTEENTH
            tone = pulse(midi_hz(note), n, duty=0.5, brightness=0.25) * envelope(n, 0.003, 0.02, 0.18)
            place(bass, bar_start + eighth * n, tone, 1.0)
        for step, index in enumerate(ARP_STEPS):
            n = SIXTEENTH
            tone = pulse(midi_hz(tones[index]), n, duty=0.25, brightness=0.5) * envelope(n, 0.002, 0.015, 0.05)
            place(arp, bar_start + step * SIXTEENTH, tone, 1.0)
        kicks = [0, 8] + ([10, 14] if bar in (3, 7) else [])
        snares = [4, 12] + ([13, 14, 15] if bar == 7 else [])
        for s in kicks:
            place(drums, bar_start + s * SIXTEENTH, kick_sound, 1.0)
        for s in snares:
            place(drums, bar_start + s * SIXTEENTH, snare_sound, 0.55 if s in (13, 14, 15) else 0.75)
        for s in range(0, 16, 2):
            place(drums, bar_start + s * SIXTEENTH, open_hat if s == 14 else closed_hat, 0.9 if s % 4 == 2 else 0.6)
    for bar, start, length, note in MELODY:
        n = length * SIXTEENTH
        tone = pulse(midi_hz(note), n, duty=0.25, brightness=0.8, vibrato=0.25 if length >= 4 else 0.0)
        place(lead, bar * 16 * SIXTEENTH + start * SIXTEENTH, tone * envelope(n, 0.004, 0.03, 0.6), 1.0)
    lead = echo(lead, 3 * SIXTEENTH, 0.3)
    mix = 0.34 * bass + 0.10 * arp + 0.17 * lead + 0.42 * drums
    mix -= np.mean(mix)
    # Gentle saturation rounds off the drum peaks so the whole loop sits louder under the cues.
    return normalise(np.tanh(1.6 * normalise(mix, 1.0)), 0.6)


# ---------------------------------------------------------------- cues


def blip():
    """A bright falling pulse: shots, emitter fire and menu moves."""
    n = seconds(0.085)
    return pulse(sweep(1900.0, 620.0, n, 0.6), n, duty=0.3, brightness=0.6) * envelope(n, 0.001, 0.015, 0.03)


def field_activate():
    """A rising three-note chime with a sweep under it: abilities, pickups and menu confirms."""
    n = seconds(0.3)
    out = np.zeros(n)
    for i, note in enumerate([84, 88, 91, 96]):
        start = seconds(0.045 * i)
        length = n - start
        out[start:] += triangle(midi_hz(note), length) * envelope(length, 0.002, 0.04, 0.09)
    rise = pulse(sweep(300.0, 1400.0, n, 0.8), n, duty=0.5, brightness=0.15) * envelope(n, 0.01, 0.05, 0.12)
    return out + 0.35 * rise


def player_hit():
    """A harsh crunch dropping in pitch: the player is hit."""
    n = seconds(0.38)
    tone = pulse(sweep(420.0, 70.0, n, 0.7), n, duty=0.5, brightness=0.5)
    crunch = lowpass(noise(n), 0.55)
    return np.tanh(2.5 * (0.7 * tone + 0.6 * crunch)) * envelope(n, 0.001, 0.05, 0.14)


def enemy_hit():
    """A short metallic tick: a shot lands on an enemy."""
    n = seconds(0.06)
    ping = np.sin(2 * np.pi * 2600.0 * np.arange(n) / RATE) + 0.6 * np.sin(2 * np.pi * 3700.0 * np.arange(n) / RATE)
    return (0.6 * ping + 0.7 * highpass(noise(n))) * envelope(n, 0.0005, 0.01, 0.015)


def explosion(length, rumble_decay, thump_from, thump_to, darkness):
    n = seconds(length)
    rumble = lowpass(noise(n), darkness) * envelope(n, 0.002, 0.05, rumble_decay)
    thump = np.sin(2 * np.pi * np.cumsum(sweep(thump_from, thump_to, n, 0.4)) / RATE)
    return normalise(rumble, 1.0) + 0.8 * thump * envelope(n, 0.001, 0.05, rumble_decay * 0.6)


def enemy_death():
    """A small explosion."""
    return np.tanh(1.8 * explosion(0.45, 0.11, 220.0, 50.0, 0.7))


def boss_death():
    """A big explosion in three blasts over a falling tone: the round is over."""
    n = seconds(1.7)
    out = np.zeros(n)
    for start, gain in [(0.0, 1.0), (0.22, 0.8), (0.5, 0.9)]:
        blast = explosion(1.7 - start, 0.35, 180.0, 35.0, 0.85)
        out[seconds(start):] += gain * blast[: n - seconds(start)]
    fall = pulse(sweep(880.0, 110.0, n, 0.5), n, duty=0.5, brightness=0.3) * envelope(n, 0.005, 0.2, 0.6)
    return np.tanh(1.4 * (out + 0.5 * fall)) * envelope(n, 0.001, 0.25)


# ---------------------------------------------------------------- countdown voice

NUMBER_WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"]


def spoken(word, workdir):
    """A word spoken by espeak-ng in a low, steady announcer voice, resampled, trimmed of the
    silence around it and given short fades so it starts and ends at zero."""
    raw = workdir / f"{word}_raw.wav"
    out = workdir / f"{word}.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-p", "28", "-s", "140", "-a", "180", "-w", str(raw), word], check=True)
    subprocess.run(
        # -D: no dither, -R: no other randomness, so a rebuilt pack is byte for byte the same.
        ["sox", "-D", "-R", str(raw), "-r", str(RATE), "-c", "1", "-b", "16", str(out),
         "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
         "norm", "-2"],
        check=True)
    with wave.open(str(out), "rb") as wav:
        data = np.frombuffer(wav.readframes(wav.getnframes()), dtype="<i2").astype(np.float64) / 32767.0
    return data * envelope(len(data), 0.005, 0.03)


def main():
    for tool in ("espeak-ng", "sox"):
        if shutil.which(tool) is None:
            sys.exit(f"generate_sounds.py needs {tool} (apt-get install {tool})")
    write_wav(ROOT / "bgm" / "main_loop.wav", normalise(upsample_loop(music(), 2), 0.6), rate=2 * RATE)
    cues = {
        "emitter_fire.wav": (blip(), 0.7),
        "player_field_activate.wav": (field_activate(), 0.75),
        "player_hit.wav": (player_hit(), 0.85),
        "enemy_hit.wav": (enemy_hit(), 0.6),
        "enemy_death.wav": (enemy_death(), 0.8),
        "boss_death.wav": (boss_death(), 0.9),
    }
    for name, (signal, peak) in cues.items():
        write_wav(ROOT / "sfx" / name, normalise(signal, peak))
    with tempfile.TemporaryDirectory() as workdir:
        for value, word in enumerate(NUMBER_WORDS):
            write_wav(ROOT / "sfx" / f"countdown_{value}.wav", spoken(word, pathlib.Path(workdir)) * 0.95)
    total = sum(path.stat().st_size for path in ROOT.rglob("*.wav"))
    print(f"sound pack: {len(list(ROOT.rglob('*.wav')))} files, {total / 1e6:.2f} MB under {ROOT}")


if __name__ == "__main__":
    main()
