#!/usr/bin/env python3
"""Reads many generated PO files with the program's reader and with GNU gettext's msgfmt, and
fails where the two read a file differently.

The files are made from a seed, so a run is repeatable: messages in any order, every kind of
comment, fuzzy flags (also before obsolete messages), obsolete messages, every escape (hex
escapes that run on over further digits included), strings continued on the next lines or side
by side on one line, keywords after a string on its line, blank lines or none, CR LF, and some
of them passed through msgcat and msgattrib. A tenth of them carry one syntax fault that both
must refuse.

msgfmt's compiled catalogue is the judge: it holds every message that is neither fuzzy nor
untranslated, so the reader's messages, filtered the same way, must be exactly those.

usage: po_gettext_diff.py DUMP_PROGRAM WORK_FOLDER [--seed N] [--count N]
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import struct
import subprocess
import sys

UTF8_CHARS = ["ł", "é", "ß", "€", "ź", "😀", "ё"]
ASCII_PLAIN = [chr(c) for c in range(0x20, 0x7F) if chr(c) not in '"\\']
NAMED_ESCAPES = {"\n": "n", "\t": "t", "\r": "r", "\a": "a", "\b": "b", "\f": "f",
                 "\v": "v", "\\": "\\", '"': '"'}
HEX_DIGITS = "0123456789abcdefABCDEF"


def random_text(rng, min_len=0):
    """A text; never with 0x04, which msgfmt refuses (a catalogue's context separator)."""
    length = rng.choice([min_len, 1, 2, 3, 5, 8, 13, 30, 80])
    length = max(length, min_len)
    out = []
    for _ in range(length):
        r = rng.random()
        if r < 0.55:
            out.append(rng.choice(ASCII_PLAIN))
        elif r < 0.65:
            out.append(rng.choice(HEX_DIGITS))
        elif r < 0.75:
            out.append(rng.choice(UTF8_CHARS))
        elif r < 0.85:
            out.append(rng.choice(['"', "\\", "\t", "\n"]))
        else:
            c = rng.randint(1, 0x1F)
            out.append(chr(5 if c == 4 else c))
    return "".join(out)


def hexdigits(rng, value):
    digits = "%02x" % value
    if rng.random() < 0.5:
        digits = digits.upper()
    return digits


class Encoder:
    """Turns a text into string literals, each a list of pieces (raw bytes or escapes)."""

    def __init__(self, rng):
        self.rng = rng

    def pieces(self, text):
        """The text's pieces, each (piece, ends_in_hex_escape, starts_with_hex_digit)."""
        rng = self.rng
        out = []
        for ch in text:
            data = ch.encode("utf-8")
            raw_ok = ch in ASCII_PLAIN or ch == "\t" or len(data) > 1
            r = rng.random()
            if raw_ok and r < 0.7:
                out.append((ch, False, ch in HEX_DIGITS))
                continue
            if ch in NAMED_ESCAPES and r < 0.85:
                out.append(("\\" + NAMED_ESCAPES[ch], False, False))
                continue
            for b in data:
                if rng.random() < 0.5:
                    out.append(("\\%03o" % b, False, False))
                else:
                    # Leading digits that run on: \x41BC is the byte 0xBC.
                    prefix = "".join(rng.choice(HEX_DIGITS) for _ in range(rng.choice([0, 0, 1, 2, 4])))
                    out.append(("\\x" + prefix + hexdigits(rng, b), True, False))
        return out

    def literals(self, text):
        """The text split into literals; a hex escape never runs into a following hex digit."""
        rng = self.rng
        literals = [[]]
        previous_hex = False
        for piece, is_hex, starts_hex in self.pieces(text):
            if literals[-1] and ((previous_hex and starts_hex) or rng.random() < 0.08):
                literals.append([])
            literals[-1].append(piece)
            previous_hex = is_hex
        return ['"' + "".join(p) + '"' for p in literals]


def keyword_lines(rng, encoder, keyword, text, prefix, same_line_tail=None):
    """The lines of keyword with its text; same_line_tail, when given, may follow the last
    string on its line (another keyword with its strings)."""
    literals = encoder.literals(text)
    if len(literals) > 1 and rng.random() < 0.3:
        literals.insert(0, '""')
    space = rng.choice([" ", " ", " ", "", "\t", "  "])
    lines = [prefix + keyword + space + literals[0]]
    for lit in literals[1:]:
        if rng.random() < 0.4:
            lines[-1] += rng.choice([" ", "", "\t", "   "]) + lit
        else:
            lines.append(prefix + rng.choice(["", "", " ", "\t"]) + lit)
    if same_line_tail is not None:
        lines[-1] += rng.choice([" ", "", "\t"]) + same_line_tail[0][len(prefix):]
        lines.extend(same_line_tail[1:])
    return lines


def flags_line(rng, fuzzy):
    others = rng.sample(["c-format", "no-c-format", "no-wrap", "python-format"], rng.randint(0, 2))
    flags = others + (["fuzzy"] if fuzzy else [])
    rng.shuffle(flags)
    if not flags:
        return None
    sep = rng.choice([", ", ",", " , "])
    return rng.choice(["#, ", "#,", "#,  "]) + sep.join(flags)


def agree_line_feeds(source, translation):
    """msgfmt refuses a translation whose first and last line feeds differ from its source's."""
    if not translation:
        return translation
    body = translation.strip("\n")
    if not body:
        body = "x"
    return ("\n" if source.startswith("\n") else "") + body + ("\n" if source.endswith("\n") else "")


def message_lines(rng, encoder, context, source, translation, fuzzy, obsolete):
    prefix = rng.choice(["#~ ", "#~"]) if obsolete else ""
    lines = []
    comments = []
    if rng.random() < 0.3:
        comments.append("# " + rng.choice(["translator's note", "", "msgid \"not this\""]))
    if rng.random() < 0.3:
        comments.append("#. ID %d" % rng.randint(1, 99999))
    if rng.random() < 0.3:
        comments.append("#: file.c:%d other.c:%d" % (rng.randint(1, 999), rng.randint(1, 9)))
    flags = flags_line(rng, fuzzy)
    if flags is not None:
        comments.insert(rng.randint(0, len(comments)), flags)
    lines.extend(comments)
    # A previous msgid stands right before the message.
    if rng.random() < 0.15:
        lines.append(("#~| " if obsolete else "#| ") + 'msgid "' + rng.choice(["old", "earlier text"]) + '"')
    strs = keyword_lines(rng, encoder, "msgstr", translation, prefix)
    if rng.random() < 0.12 and not obsolete:
        strs[-1] += rng.choice([" # note", "\t#. trailing", " #"])
    body = keyword_lines(rng, encoder, "msgid", source, prefix, strs) if rng.random() < 0.12 \
        else keyword_lines(rng, encoder, "msgid", source, prefix) + strs
    if context is not None:
        body = keyword_lines(rng, encoder, "msgctxt", context, prefix, body) \
            if rng.random() < 0.12 else keyword_lines(rng, encoder, "msgctxt", context, prefix) + body
    lines.extend(body)
    return lines


def make_file(rng, encoder):
    seen = set()
    entries = []
    for _ in range(rng.randint(0, 12)):
        while True:
            context = random_text(rng) if rng.random() < 0.6 else None
            source = random_text(rng, 1)
            if (context, source) not in seen:
                break
        seen.add((context, source))
        translation = "" if rng.random() < 0.15 else agree_line_feeds(source, random_text(rng, 1))
        fuzzy = rng.random() < 0.25
        obsolete = rng.random() < 0.15
        entries.append((context, source, translation, fuzzy, obsolete))
    rng.shuffle(entries)
    header_text = ("Project-Id-Version: Test 1.0\nLanguage: pl\nMIME-Version: 1.0\n"
                   "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n")
    lines = []
    if rng.random() < 0.3:
        lines.append("# A generated file.")
    if rng.random() < 0.1:
        lines.append("#, fuzzy")
    lines.extend(keyword_lines(rng, encoder, "msgid", "", ""))
    lines.extend(keyword_lines(rng, encoder, "msgstr", header_text, ""))
    for context, source, translation, fuzzy, obsolete in entries:
        lines.extend(rng.choice([[], [""], [""], ["", ""], ["  "], ["\t"]]))
        lines.extend(message_lines(rng, encoder, context, source, translation, fuzzy, obsolete))
    newline = "\r\n" if rng.random() < 0.3 else "\n"
    text = newline.join(lines)
    if rng.random() < 0.8:
        text += newline
    return text


FAULTS = [
    # (what, where it is put) the line gets the fault appended or replaced.
    ("an unknown escape", lambda line: line[:-1] + '\\q"'),
    ("\\x without digits", lambda line: line[:-1] + '\\xg"'),
    ("no closing quote", lambda line: line[:-1]),
    ("text after a string", lambda line: line + " text"),
    ("an unknown keyword", lambda line: "msgfoo " + line),
]


def add_fault(rng, text):
    newline = "\r\n" if "\r\n" in text else "\n"
    lines = text.split(newline)
    candidates = [i for i, line in enumerate(lines)
                  if line.rstrip().endswith('"') and not line.startswith("#")]
    if not candidates:
        return None
    i = rng.choice(candidates)
    what, fault = rng.choice(FAULTS)
    lines[i] = fault(lines[i].rstrip())
    return newline.join(lines)


def read_mo(path):
    with open(path, "rb") as f:
        data = f.read()
    order = "<" if struct.unpack("<I", data[:4])[0] == 0x950412DE else ">"
    count, originals, translations = struct.unpack(order + "3I", data[8:20])
    catalogue = {}
    for i in range(count):
        length, at = struct.unpack(order + "2I", data[originals + 8 * i:originals + 8 * i + 8])
        key = data[at:at + length]
        length, at = struct.unpack(order + "2I", data[translations + 8 * i:translations + 8 * i + 8])
        catalogue[key] = data[at:at + length]
    return catalogue


def read_dump(output):
    """The dump program's output: {path: None (refused) or (header, [messages])}."""
    results = {}
    path = None
    unhex = lambda h: bytes.fromhex(h[1:])
    for line in output.decode("ascii").splitlines():
        kind, _, rest = line.partition(" ")
        if kind == "FILE":
            path = rest
        elif kind == "REFUSED":
            results[path] = None
        elif kind == "READ":
            results[path] = (None, [])
        elif kind == "HEADER":
            results[path] = (unhex(rest), results[path][1])
        elif kind == "MESSAGE":
            fuzzy, context, source, translation = rest.split(" ")
            results[path][1].append((fuzzy == "1", None if context == "-" else unhex(context),
                                     unhex(source), unhex(translation)))
    return results


def compiled_by_gettext(path):
    mo = path + ".mo"
    run = subprocess.run(["msgfmt", "-o", mo, path], capture_output=True)
    if run.returncode != 0:
        return None, run.stderr.decode("utf-8", "replace")
    return read_mo(mo), ""


def expected_catalogue(read):
    header, messages = read
    catalogue = {}
    if header is not None:
        catalogue[b""] = header
    for fuzzy, context, source, translation in messages:
        if fuzzy or not translation:
            continue
        key = source if context is None else context + b"\x04" + source
        catalogue[key] = translation
    return catalogue


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dump")
    parser.add_argument("work")
    parser.add_argument("--seed", type=int, default=20261221)
    parser.add_argument("--count", type=int, default=1600)
    args = parser.parse_args()
    for tool in ("msgfmt", "msgcat", "msgattrib"):
        if shutil.which(tool) is None:
            print("po_gettext_diff: %s is missing; scripts/setup installs gettext" % tool)
            return 1

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    rng = random.Random(args.seed)
    encoder = Encoder(rng)
    paths = []
    faulty = set()
    for n in range(args.count):
        text = make_file(rng, encoder)
        if rng.random() < 0.1:
            with_fault = add_fault(rng, text)
            if with_fault is not None:
                text = with_fault
                faulty.add(n)
        path = os.path.join(args.work, "%05d.po" % n)
        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))
        paths.append(path)

    # Some files as gettext's own tools rewrite them: rewrapped, or with the fuzzy flags cleared.
    rewrites = []
    for n, path in enumerate(paths):
        if n in faulty or rng.random() >= 0.08:
            continue
        out = path[:-3] + ("-msgcat.po" if n % 2 else "-msgattrib.po")
        command = (["msgcat", "-w", str(rng.choice([20, 40, 79])), "-o", out, path] if n % 2 else
                   ["msgattrib", rng.choice(["--clear-fuzzy", "--no-obsolete", "--only-fuzzy"]),
                    "-o", out, path])
        rewrites.append((command, out))
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for (command, out), run in zip(rewrites, pool.map(
                lambda c: subprocess.run(c[0], capture_output=True), rewrites)):
            if run.returncode == 0 and os.path.exists(out):
                paths.append(out)

    dump = subprocess.run([args.dump] + paths, capture_output=True)
    if dump.returncode != 0:
        print("po_gettext_diff: the dump program failed: " + dump.stderr.decode("utf-8", "replace"))
        return 1
    ours = read_dump(dump.stdout)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        judged = list(pool.map(compiled_by_gettext, paths))

    differences = []
    refused = 0
    for path, (catalogue, why) in zip(paths, judged):
        read = ours.get(path)
        if catalogue is None:
            refused += 1
            if read is not None:
                differences.append("%s: msgfmt refuses it (%s) but the reader reads it"
                                   % (path, why.strip().splitlines()[0]))
        elif read is None:
            differences.append("%s: msgfmt reads it but the reader refuses it" % path)
        else:
            expected = expected_catalogue(read)
            if expected != catalogue:
                keys = sorted(set(expected) | set(catalogue))
                first = next(k for k in keys if expected.get(k) != catalogue.get(k))
                differences.append("%s: %r: msgfmt %r, the reader %r"
                                   % (path, first, catalogue.get(first), expected.get(first)))
    print("po_gettext_diff: %d files (%d with a fault, %d rewritten by gettext's tools), "
          "%d refused by both, %d differences"
          % (len(paths), len(faulty), len(paths) - args.count, refused, len(differences)))
    for line in differences[:20]:
        print(line)
    if differences:
        print("the files stay in " + args.work)
        return 1
    shutil.rmtree(args.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
