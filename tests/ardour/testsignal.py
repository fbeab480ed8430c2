"""The test signal of test_signal.lua, computed here for the reference render.

Keep ONSET, LENGTH, LEVEL and the hash in step with test_signal.lua."""

ONSET = 4800
LENGTH = 48000
LEVEL = 0.25


def sample_at(pos, channel):
    x = (pos * 2 + channel) & 0xFFFFFFFF
    x = ((x ^ (x >> 16)) * 0x45D9F3B) & 0xFFFFFFFF
    x = ((x ^ (x >> 16)) * 0x45D9F3B) & 0xFFFFFFFF
    x ^= x >> 16
    # A 24-bit integer times a power of two: exact in single precision, so a
    # capture of the signal compares equal to these values.
    return ((x >> 8) - 0x800000) / 0x800000 * LEVEL


def render(frames, channels=2):
    """The signal on the timeline from position 0, one list per channel."""
    out = []
    for c in range(channels):
        ch = [0.0] * frames
        for pos in range(ONSET, min(frames, ONSET + LENGTH)):
            ch[pos] = sample_at(pos - ONSET, c)
        out.append(ch)
    return out
