#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: small files shaped like real road.bin files."""
import random
import struct
import sys
from pathlib import Path

SIDE_OFFSETS = [52 + 52 * g + 8 * k for g in range(4) for k in range(4)]


def road(primary, secondary, side=1.0, speed=31.0, trailing=8, count=None, seed=1):
    rng = random.Random(seed)
    size = 8 + 236 * primary + 4 + 24 * secondary + trailing
    data = bytearray(rng.getrandbits(8) for _ in range(size))
    struct.pack_into("<i", data, 4, primary if count is None else count)
    for record in range(primary):
        base = 8 + 236 * record
        struct.pack_into("<f", data, base + 16, speed)
        for index, offset in enumerate(SIDE_OFFSETS):
            value = side(record, index) if callable(side) else side
            struct.pack_into("<f", data, base + offset, value)
    struct.pack_into("<i", data, 8 + 236 * primary, secondary)
    for record in range(secondary):
        struct.pack_into("<f", data, 8 + 236 * primary + 4 + 24 * record + 12, speed)
    return bytes(data)


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    mixed = lambda record, index: [1.0, -2.0, 0.0, float("nan"), -0.0, 3e38][(record + index) % 6]
    seeds = {
        "empty": b"",
        "header-only": struct.pack("<ii", 0, 4),
        "right-hand": road(5, 3),
        "left-hand": road(4, 2, side=-2.5),
        "mixed-signs": road(4, 1, side=mixed),
        "truncated": road(4, 3)[:700],
        "count-past-end": road(2, 1, count=50),
        "negative-count": road(4, 1, count=-7),
        "no-secondary": road(4, 0, trailing=0),
    }
    for name, data in seeds.items():
        (out / f"{name}.bin").write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent / "corpus")
