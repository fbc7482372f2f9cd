#!/usr/bin/env python3
"""The command line's figures at many entries, old and new binaries in one run, each beside a
baseline measured in the same run:

- set vs cp + sync of the language file;
- verify and export (to standard output) vs cat of the file (all outputs drained by a pipe);
- every command's peak memory (the kernel's maximum resident set, as /usr/bin/time -v gives it)
  vs the language files it reads, without and with Labels.bin beside them;
- a first install on compressed game data vs cp + sync of the expanded data.

    bench.py OLD NEW WORK [--entries N] [--runs R] [--data-mib M]

OLD and NEW are Release build folders holding lexinor-cli, carsetta-cli and carsetta-demo.
Times are medians of R runs (default 7); every file a command changes is copied afresh before each run.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(SRC, "tests", "compare"))
from compare import find_binary  # noqa: E402


def run(command, cwd, stdin=None, memory=False):
    """(seconds, peak KiB, exit code, standard error) of one command; its output is read and
    dropped. The peak comes from /usr/bin/time: a child forked straight from this process
    would count this process's own memory as its own."""
    peak_file = os.path.join(cwd, "..", "peak.txt")
    if memory:
        command = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + command
    os.sync()  # nothing from setting up is left for the command to flush
    with open(os.path.join(cwd, "..", "stderr.txt"), "w+b") as errors:
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, stdin=stdin or subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=errors)
        while process.stdout.read(1 << 20):
            pass
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        errors.seek(0)
        peak = usage.ru_maxrss
        if memory:
            with open(peak_file) as f:
                peak = int(f.read().split()[-1])
        return seconds, peak, process.returncode, errors.read()


class Tools:
    def __init__(self, name, build):
        self.name = name
        self.lexinor = find_binary(build, "lexinor-cli")
        self.carsetta = find_binary(build, "carsetta-cli")
        self.demo = find_binary(build, "carsetta-demo")


def check(result, what, allowed=(0,)):
    if result[2] not in allowed:
        sys.exit(f"bench: {what} gave exit code {result[2]}: {result[3].decode(errors='replace')}")
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("work")
    parser.add_argument("--entries", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--data-mib", type=int, default=32)
    opts = parser.parse_args()
    sides = [Tools("old", os.path.abspath(opts.old)), Tools("new", os.path.abspath(opts.new))]
    work = os.path.abspath(opts.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    # Inputs, made once by the old tools.
    lab = os.path.join(work, "lab")
    subprocess.run([sys.executable, os.path.join(SRC, "scripts", "demo", "lexinor_demo_files.py"),
                    lab, "--entries", str(opts.entries)], check=True)
    nolab = os.path.join(work, "nolab")
    os.makedirs(nolab)
    language = os.path.join(lab, "Demo_English.bin")
    shutil.copy(language, nolab)
    exported = subprocess.run([sides[0].lexinor, "export", language, "-"], check=True,
                              capture_output=True).stdout
    lines = exported.split(b"\r\n")[:-1]
    changed = b"".join(line + b" *\r\n" for line in lines)
    for folder in (lab, nolab):
        with open(os.path.join(folder, "changed.txt"), "wb") as f:
            f.write(changed)
        with open(os.path.join(folder, "partial.txt"), "wb") as f:
            f.write(b"".join(line + b" *\r\n" for line in lines[::1000]))
    # A second language file, every tenth text changed, for diff and merge.
    check(run([sides[0].lexinor, "import", language, os.path.join(lab, "partial.txt"), "--partial"],
              lab), "making the updated file")
    os.rename(language, os.path.join(lab, "Updated.bin"))
    os.rename(language + ".bak", language)
    shutil.copy(os.path.join(lab, "Updated.bin"), nolab)
    for folder in (lab, nolab):
        # The msgctxts are label names beside Labels.bin, hashes without it.
        po = subprocess.run([sides[0].lexinor, "export", os.path.join(folder, "Demo_English.bin"),
                             "-", "--format", "po"], check=True, capture_output=True).stdout
        with open(os.path.join(folder, "changed.po"), "wb") as f:
            f.write(po.replace(b'msgstr "Event', b'msgstr "Wydarzenie'))
    pristine = {f: open(os.path.join(lab, f), "rb").read() for f in ("Demo_English.bin",)}

    def fresh(folder):
        def setup():
            for name, data in pristine.items():
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
            for leftover in ("Demo_English.bin.bak", "out.txt", "out.po", "merged.bin", "todo.tsv"):
                p = os.path.join(folder, leftover)
                if os.path.exists(p):
                    os.remove(p)
        return setup

    # Game data: the demo's expanded data, repeated to the size asked, compressed once.
    game = os.path.join(work, "game")
    subprocess.run([sides[0].demo, game, os.path.join(work, "car.u1car")], check=True,
                   capture_output=True)
    lzc = os.path.join(game, "GLOBAL", "GlobalB.lzc")
    demo_data = subprocess.run([sides[0].carsetta, "decompress", lzc, "-"], check=True,
                               capture_output=True).stdout
    size = max(opts.data_mib << 20, len(demo_data))
    expanded = (demo_data * (size // len(demo_data) + 1))[:size]
    expanded_path = os.path.join(work, "expanded.bin")
    with open(expanded_path, "wb") as f:
        f.write(expanded)
    compressed = subprocess.run([sides[0].carsetta, "compress", expanded_path, "-"], check=True,
                                capture_output=True).stdout
    install_dir = os.path.join(work, "install")

    def fresh_game():
        shutil.rmtree(install_dir, ignore_errors=True)
        os.makedirs(os.path.join(install_dir, "GLOBAL"))
        with open(os.path.join(install_dir, "GLOBAL", "GlobalB.lzc"), "wb") as f:
            f.write(compressed)

    nothing = lambda: None
    copy_target = os.path.join(work, "copy.bin")
    cp_sync = lambda path: ["sh", "-c", 'cp "$1" "$2" && sync "$2"', "sh", path, copy_target]
    rows = []

    def time_row(label, target, build, baseline, setup, cwd):
        """One row: the baseline, the old and the new command taken in turn, run after run, so
        that a change in the machine's load falls on all three alike."""
        times = {"base": [], "old": [], "new": []}
        for _ in range(opts.runs):
            for who, command in (("base", baseline), ("old", build(sides[0])),
                                 ("new", build(sides[1]))):
                (setup if who != "base" else nothing)()
                times[who].append(check(run(command, cwd), f"{label} ({who})")[0])
        base = statistics.median(times["base"])
        rows.append(("time", label, target, [(statistics.median(times["old"]), base),
                                             (statistics.median(times["new"]), base)]))

    size_note = f"{len(pristine['Demo_English.bin']) / 1e6:.1f} MB"
    time_row(f"set, {opts.entries} entries ({size_note})", 2.5,
             lambda s: [s.lexinor, "set", "Demo_English.bin", str(opts.entries // 2), "changed"],
             cp_sync("Demo_English.bin"), fresh(lab), lab)
    time_row("set, no Labels.bin", 2.5,
             lambda s: [s.lexinor, "set", "Demo_English.bin", str(opts.entries // 2), "changed"],
             cp_sync("Demo_English.bin"), fresh(nolab), nolab)
    time_row("verify vs cat", 10,
             lambda s: [s.lexinor, "verify", "Demo_English.bin"],
             ["cat", "Demo_English.bin"], nothing, lab)
    time_row("verify, no Labels.bin", 10,
             lambda s: [s.lexinor, "verify", "Demo_English.bin"],
             ["cat", "Demo_English.bin"], nothing, nolab)
    time_row("export - vs cat", 8,
             lambda s: [s.lexinor, "export", "Demo_English.bin", "-"],
             ["cat", "Demo_English.bin"], nothing, lab)
    time_row("export -, no Labels.bin", 8,
             lambda s: [s.lexinor, "export", "Demo_English.bin", "-"],
             ["cat", "Demo_English.bin"], nothing, nolab)
    time_row("export to a file vs cat > file + sync", 8,
             lambda s: [s.lexinor, "export", "Demo_English.bin", "out.txt"],
             ["sh", "-c", f'cat Demo_English.bin > "{copy_target}" && sync "{copy_target}"'],
             fresh(lab), lab)
    time_row(f"first install, {size >> 20} MiB compressed data vs cp+sync of it expanded", 1.6,
             lambda s: [s.carsetta, "install", install_dir, os.path.join(work, "car.u1car")],
             cp_sync(expanded_path), fresh_game, work)

    # Peak memory of every command, beside the language files it reads.
    lang_size = len(pristine["Demo_English.bin"])
    labels_size = os.path.getsize(os.path.join(lab, "Labels.bin"))
    updated_size = os.path.getsize(os.path.join(lab, "Updated.bin"))
    commands = [
        ("info", ["info", "Demo_English.bin"], 1, (0,)),
        ("verify", ["verify", "Demo_English.bin"], 1, (0,)),
        ("find", ["find", "Demo_English.bin", "Event 99999:"], 1, (0, 1)),
        ("find --tsv", ["find", "Demo_English.bin", "credits", "--tsv"], 1, (0, 1)),
        ("set", ["set", "Demo_English.bin", "7", "changed"], 1, (0,)),
        ("export", ["export", "Demo_English.bin", "out.txt"], 1, (0,)),
        ("export -", ["export", "Demo_English.bin", "-"], 1, (0,)),
        ("export utf-8", ["export", "Demo_English.bin", "-", "--encoding", "utf-8"], 1, (0,)),
        ("export po", ["export", "Demo_English.bin", "out.po", "--format", "po", "--source",
                       "Updated.bin"], 2, (0,)),
        ("export pot", ["export", "Demo_English.bin", "-", "--format", "pot"], 1, (0,)),
        ("import (every text)", ["import", "Demo_English.bin", "changed.txt"], 1, (0,)),
        ("import --dry-run", ["import", "Demo_English.bin", "changed.txt", "--dry-run"], 1, (0,)),
        ("import --partial", ["import", "Demo_English.bin", "partial.txt", "--partial"], 1, (0,)),
        ("import - (every text)", ["import", "Demo_English.bin", "-"], 1, (0,)),
        ("import po", ["import", "Demo_English.bin", "changed.po", "--format", "po"], 1, (0,)),
        ("diff", ["diff", "Demo_English.bin", "Updated.bin"], 2, (1,)),
        ("diff --tsv", ["diff", "Demo_English.bin", "Updated.bin", "--tsv"], 2, (1,)),
        ("merge --base --report", ["merge", "Demo_English.bin", "Updated.bin", "merged.bin",
                                   "--base", "Demo_English.bin", "--report", "todo.tsv"], 3, (0,)),
    ]
    for label, args, files, allowed in commands:
        read = lang_size if files == 1 else lang_size + updated_size
        if files == 3:
            read += lang_size
        for folder, labels in ((nolab, False), (lab, True)):
            cells = []
            for side in sides:
                fresh(folder)()
                stdin = open(os.path.join(folder, "changed.txt"), "rb") if "-" == args[-1] and \
                    args[0] == "import" else None
                result = check(run([side.lexinor] + args, folder, stdin, memory=True), label,
                               allowed)
                if stdin:
                    stdin.close()
                # Labels.bin is read once however many language files the command opens.
                cells.append((result[1] * 1024, read + (labels_size if labels else 0), read))
            rows.append(("memory", label + (", Labels.bin" if labels else ""), 3, cells))
    for side in sides:
        fresh_game()
        result = check(run([side.carsetta, "install", install_dir, os.path.join(work, "car.u1car")],
                           work, memory=True), "install")
        rows.append(("memory-install", side.name, None, result[1] * 1024))

    # The table.
    print(f"\n{opts.entries} entries, median of {opts.runs} runs; ratios to the baseline of the "
          "same run")
    print(f"{'measure':<58} {'target':>7} {'base':>8} {'old':>9} {'ratio':>7} {'new':>9} "
          f"{'ratio':>7}  new/old")
    for kind, label, target, cells in rows:
        if kind == "time":
            (ot, ob), (nt, nb) = cells
            print(f"{label:<58} {'<' + str(target) + 'x':>7} {ob:7.3f}s {ot:8.3f}s {ot / ob:6.2f}x "
                  f"{nt:8.3f}s {nt / nb:6.2f}x  {nt / ot:5.2f}"
                  f"{'' if nt / nb <= target else '  (over)'}")
    print(f"\npeak memory / language files read (files incl. Labels.bin where it lies beside)")
    print(f"{'command':<58} {'target':>7} {'old MB':>9} {'ratio':>7} {'new MB':>9} {'ratio':>7}  new/old")
    for kind, label, target, cells in rows:
        if kind == "memory":
            (om, oread, _), (nm, nread, _) = cells
            print(f"{label:<58} {'<3x':>7} {om / 1e6:9.1f} {om / oread:6.2f}x {nm / 1e6:9.1f} "
                  f"{nm / nread:6.2f}x  {nm / om:5.2f}{'' if nm / nread <= 3 else '  (over)'}")
    installs = [r[3] for r in rows if r[0] == "memory-install"]
    print(f"{'install, peak MB vs the expanded data':<58} {'':>7} {installs[0] / 1e6:9.1f} "
          f"{installs[0] / size:6.2f}x {installs[1] / 1e6:9.1f} {installs[1] / size:6.2f}x  "
          f"{installs[1] / installs[0]:5.2f}")
    print(f"\nlanguage file {lang_size} bytes, Labels.bin {labels_size}, updated file "
          f"{updated_size}; expanded game data {size}, compressed {len(compressed)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
