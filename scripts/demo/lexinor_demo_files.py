#!/usr/bin/env python3
"""Demo data for Lexinor: a language file of made-up texts, its Labels.bin and a character table.

    lexinor_demo_files.py FOLDER [--entries N]     writes FOLDER/Demo_English.bin,
                                                   FOLDER/Labels.bin, FOLDER/demo_chars.txt
    lexinor_demo_files.py --texts FILE.bin         prints the texts of a language file, one a line

The language file layout: a 20-byte header (chunk id 0x39000, chunk size, version 16, entry
count, table offset), the entry table at table offset + 8 of (hash, text offset) pairs, then the
pool of zero-terminated texts. Labels.bin has the same layout and positions, with label names as
its texts. In the texts, bytes 1, 2 and 3 stand for letters that the character table shows as
e-acute, u-umlaut and o-umlaut.
"""
import os
import struct
import sys

CHUNK_ID = 0x39000
VERSION = 16
TABLE_OFFSET = 16  # the table starts at 24, four bytes after the header

MENUS = ["Career", "Quick Race", "Time Trial", "Garage", "Options", "Profiles", "Credits",
         "Quit", "Back", "Continue", "Start Race", "Restart", "Replay", "Photo Mode",
         "Leaderboards", "Controls", "Audio", "Display", "Language", "Load Game", "Save Game"]
TRACKS = ["Harbor Loop", "Pine Ridge", "Old Mill Sprint", "Canal District", "Sunset Causeway",
          "Quarry Run", "Airfield Circuit", "Lighthouse Point", "Market Street",
          "Red Canyon", "Glacier Pass", "Riverside Night"]
CARS = ["Vantor GT", "Brisa S", "Kestrel RS", "Mako 8", "Tundra XR", "Solano Coupe",
        "Ardent V6", "Pico Turbo", "Halcyon R", "Drift King 300"]
TIPS = [
    "Brake before the corner, not in it.",
    "Nitrous fills faster while you drift.",
    "Draft behind a rival to gain speed.",
    "A clean lap earns bonus credits.",
    "Tune the gearing for short tracks.",
    "Rain lowers grip: drive smoothly.",
    "Upgrades carry over between events.",
]
# Texts with letters the game stores under the character table's codes.
STORIES = [
    "Caf\x01 racers meet at Market Street after dark.",
    "The M\x02ller brothers run the Quarry Run garage.",
    "K\x03nig Motors sponsors the night events.",
]


def demo_entries(count):
    """(label, text) pairs, count of them, made of the lists above."""
    entries = []
    for i, name in enumerate(MENUS):
        entries.append((f"MENU_{name.upper().replace(' ', '_')}", name))
    for i, story in enumerate(STORIES):
        entries.append((f"STORY_{i + 1:02d}", story))
    for i, track in enumerate(TRACKS):
        key = f"TRACK_{i + 1:02d}"
        entries.append((key + "_NAME", track))
        entries.append((key + "_DESC", f"{track}: {3 + i % 5} laps, {2 + (i * 7) % 9}.{i % 10} km."))
    for i, car in enumerate(CARS):
        key = f"CAR_{i + 1:02d}"
        entries.append((key + "_NAME", car))
        entries.append((key + "_PRICE", f"Price: {12000 + i * 4500} credits"))
    for i, tip in enumerate(TIPS):
        entries.append((f"TIP_{i + 1:02d}", tip))
    n = 1
    while len(entries) < count:
        track = TRACKS[n % len(TRACKS)]
        car = CARS[n % len(CARS)]
        entries.append((f"EVENT_{n:03d}_TITLE", f"Event {n}: {car} at {track}"))
        if len(entries) < count:
            entries.append((f"EVENT_{n:03d}_GOAL", f"Finish in the top {1 + n % 3} to win {500 + 50 * n} credits."))
        n += 1
    return entries[:count]


def label_hash(label):
    """A 32-bit FNV-1a hash of the label, standing in for the game's own hashes."""
    h = 0x811C9DC5
    for b in label.encode("ascii"):
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def build_language_file(hashes, texts):
    pool = bytearray()
    offsets = []
    for text in texts:
        offsets.append(len(pool))
        pool += text.encode("cp1252") + b"\0"
    table_pos = TABLE_OFFSET + 8
    chunk_end = table_pos + 8 * len(texts) + len(pool)
    out = bytearray(struct.pack("<5I", CHUNK_ID, chunk_end, VERSION, len(texts), TABLE_OFFSET))
    out += b"\0" * (table_pos - len(out))
    for h, offset in zip(hashes, offsets):
        out += struct.pack("<2I", h, offset)
    return bytes(out + pool)


def read_texts(data):
    count, table_offset = struct.unpack_from("<2I", data, 12)
    table_pos = table_offset + 8
    pool_pos = table_pos + 8 * count
    texts = []
    for i in range(count):
        _, offset = struct.unpack_from("<2I", data, table_pos + 8 * i)
        start = pool_pos + offset
        texts.append(data[start:data.index(b"\0", start)].decode("cp1252"))
    return texts


CHAR_TABLE = (
    "0x01\t0xE9\te-acute\t# stored as 1, shown as \xe9\n"
    "0x02\t0xFC\tu-umlaut\t# stored as 2, shown as \xfc\n"
    "0x03\t0xF6\to-umlaut\t# stored as 3, shown as \xf6\n"
)


def write_demo(folder, count):
    os.makedirs(folder, exist_ok=True)
    entries = demo_entries(count)
    hashes = [label_hash(label) for label, _ in entries]
    with open(os.path.join(folder, "Demo_English.bin"), "wb") as out:
        out.write(build_language_file(hashes, [text for _, text in entries]))
    with open(os.path.join(folder, "Labels.bin"), "wb") as out:
        out.write(build_language_file(hashes, [label for label, _ in entries]))
    with open(os.path.join(folder, "demo_chars.txt"), "wb") as out:
        out.write(CHAR_TABLE.encode("cp1252"))


def main(argv):
    if len(argv) == 2 and argv[0] == "--texts":
        with open(argv[1], "rb") as f:
            for text in read_texts(f.read()):
                print(text)
        return 0
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    count = 300
    if len(argv) == 3 and argv[1] == "--entries":
        count = int(argv[2])
    write_demo(argv[0], count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
