"""32-bit float WAV files (the standard library's wave module reads PCM only)."""

import array
import struct

FORMAT_FLOAT = 3
FORMAT_EXTENSIBLE = 0xFFFE


def read(path):
    """Returns (sample rate, [channel lists]); only IEEE float 32-bit files."""
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        chunk = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", chunk)
            if fmt[0] == FORMAT_EXTENSIBLE:
                fmt = (struct.unpack_from("<H", chunk, 24)[0],) + fmt[1:]
        elif tag == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    if fmt is None or body is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if tag != FORMAT_FLOAT or bits != 32:
        raise ValueError(f"{path}: format {tag}, {bits} bits; want 32-bit float")
    samples = array.array("f")
    samples.frombytes(body[:len(body) // (4 * channels) * 4 * channels])
    if samples.itemsize != 4:
        raise ValueError("this platform's float is not 32-bit")
    return rate, [samples[c::channels].tolist() for c in range(channels)]


def write(path, rate, chans):
    frames = len(chans[0])
    inter = array.array("f", [0.0]) * (frames * len(chans))
    for c, ch in enumerate(chans):
        inter[c::len(chans)] = array.array("f", ch)
    body = inter.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16,
                         FORMAT_FLOAT, len(chans), rate, rate * 4 * len(chans), 4 * len(chans), 32,
                         b"data", len(body))
    with open(path, "wb") as f:
        f.write(header + body)
