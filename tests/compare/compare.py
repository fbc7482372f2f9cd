#!/usr/bin/env python3
"""Runs every case of cases.py with two sets of binaries, each in a fresh copy of one corpus,
and compares standard output, standard error, exit code and every file created, changed or
removed (bytes and permission bits). The scratch folders' paths are written as <CASE> and
<BIN> before comparing.

    compare.py OLD NEW [OUT] [--jobs N] [--only REGEX] [--every K] [--keep]

OLD and NEW are build folders (or any folders holding lexinor-cli and carsetta-cli, with
lang.ini beside lexinor-cli); with .exe binaries the cases run under cmake/wine-harness, only
those with relative paths, every K-th (default 4).
"""
import argparse
import concurrent.futures
import difflib
import hashlib
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases as case_table  # noqa: E402
import corpus  # noqa: E402

NOBODY = 65534
CONFIGS = {
    "eng": b"[config]\r\nLang=ENG\r\nTable=\r\n",
    "tab": b"[config]\r\nLang=ENG\r\nTable=demo_chars.txt\r\n",
    "pol": b"[config]\r\nLang=POL\r\nTable=demo_chars.txt\r\n",
    "bare": None,
    "noini": None,
}


def find_binary(root, name):
    """The binary called name under root, the one nearest the top."""
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in ("CMakeFiles", "wine", "_deps")]
        for exe in (name, name + ".exe"):
            if exe in files:
                found.append(os.path.join(folder, exe))
    if not found:
        sys.exit(f"compare: no {name} under {root}")
    return min(found, key=lambda p: (p.count(os.sep), p))


class Side:
    """One set of binaries, copied into the side's own folder (lexinor-cli reads its INI files
    and relative character tables beside itself)."""

    def __init__(self, name, build, out, wine_root):
        self.name, self.root = name, os.path.join(out, name)
        self.lexinor = find_binary(build, "lexinor-cli")
        self.carsetta = find_binary(build, "carsetta-cli")
        self.wine = self.lexinor.endswith(".exe")
        self.wine_root = wine_root
        self.retries = 0
        self.bins = {}
        lang_ini = os.path.join(os.path.dirname(self.lexinor), "lang.ini")
        for conf, config in CONFIGS.items():
            folder = os.path.join(self.root, "bin", conf)
            os.makedirs(folder)
            self.bins[conf] = self._place(self.lexinor, folder)
            if conf != "noini" and os.path.exists(lang_ini):
                shutil.copy(lang_ini, folder)
            if config is not None:
                with open(os.path.join(folder, "config.ini"), "wb") as f:
                    f.write(config)
            if conf in ("tab", "pol"):
                with open(os.path.join(folder, "demo_chars.txt"), "wb") as f:
                    f.write(corpus.DEMO.CHAR_TABLE.encode("cp1252"))
        folder = os.path.join(self.root, "bin", "car")
        os.makedirs(folder)
        self.bins["car"] = self._place(self.carsetta, folder)
        # Wine writes its desktop files under HOME: kept out of the cases' folders.
        self.home = os.path.join(out, "home")
        os.makedirs(self.home, exist_ok=True)
        self.cases = os.path.join(self.root, "cases")
        os.makedirs(self.cases)
        os.chmod(self.root, 0o755)

    def _place(self, binary, folder):
        target = os.path.join(folder, os.path.basename(binary))
        if not self.__dict__.get("_first"):
            self._first = {}
        first = self._first.get(binary)
        try:
            if first:
                os.link(first, target)
            else:
                shutil.copy2(binary, target)
                self._first[binary] = target
        except OSError:
            shutil.copy2(binary, target)
        return target


def copy_corpus(source, dest, case):
    """The corpus for one case: everything small, and the large entries the case names."""
    named = {a.split("/")[0] for a in case.args}
    named |= {p[-1].split("/")[0] for p in case.prep if len(p) > 1}
    if case.stdin:
        named.add(case.stdin.split("/")[0])
    if case.cwd != ".":
        named.add(case.cwd.split("/")[0])
    os.makedirs(dest)
    for entry in sorted(os.listdir(source)):
        path = os.path.join(source, entry)
        if os.path.isdir(path):
            if entry.startswith("g_") and entry not in named:
                continue
            shutil.copytree(path, os.path.join(dest, entry), symlinks=True)
        else:
            shutil.copy2(path, os.path.join(dest, entry))


def prepare(case, root):
    for step in case.prep:
        op = step[0]
        if op == "chown-nobody":
            for folder, dirs, files in os.walk(root):
                for n in [folder] + [os.path.join(folder, f) for f in files + dirs]:
                    os.lchown(n, NOBODY, NOBODY)
        elif op == "chmod":
            os.chmod(os.path.join(root, step[2]), int(step[1], 8))
        elif op == "mkdir":
            os.makedirs(os.path.join(root, step[1]))
        elif op == "copy":
            shutil.copy2(os.path.join(root, step[1]), os.path.join(root, step[2]))
        elif op == "symlink":
            os.symlink(step[1], os.path.join(root, step[2]))
        else:
            raise ValueError(op)


def snapshot(root):
    """path -> (kind, mode, sha256 or link target) for everything under root."""
    files = {}
    for folder, dirs, names in os.walk(root):
        for n in dirs + names:
            path = os.path.join(folder, n)
            rel = os.path.relpath(path, root)
            st = os.lstat(path)
            mode = stat.S_IMODE(st.st_mode)
            if stat.S_ISLNK(st.st_mode):
                files[rel] = ("link", mode, os.readlink(path))
            elif stat.S_ISDIR(st.st_mode):
                files[rel] = ("dir", mode, "")
            else:
                with open(path, "rb") as f:
                    files[rel] = ("file", mode, hashlib.sha256(f.read()).hexdigest())
    return files


def normalise(data, replacements):
    for old, new in replacements:
        data = data.replace(old, new)
    return data


def path_forms(path, tag):
    """A path as POSIX shows it, and as Wine does (Z:\\..., both slashes)."""
    forms = [(path.encode(), tag)]
    win = "Z:" + path.replace("/", "\\")
    forms += [(win.encode(), tag), (win.lower().encode(), tag),
              (("Z:" + path).encode(), tag)]
    return sorted(forms, key=lambda f: -len(f[0]))


def run_case(side, case, index, source, keep):
    name = f"{index:04d}"
    root = os.path.join(side.cases, name)
    binary = side.bins[case.conf if case.prog == "lex" else "car"]
    args = [a.replace("{CASE}", root) for a in case.args]
    command = [binary] + args
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8", "TZ": "UTC",
           "HOME": side.home}
    if side.wine:
        command = [os.path.join(corpus.SRC, "cmake", "wine-harness"), "run"] + command
        env["LEXINOR_WINE_ROOT"] = side.wine_root
    if case.user:
        command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + command
    for attempt in range(3 if side.wine else 1):
        if attempt:
            shutil.rmtree(root)
        copy_corpus(source, root, case)
        prepare(case, root)
        before = snapshot(root)
        stdin = open(os.path.join(root, case.stdin), "rb") if case.stdin else subprocess.DEVNULL
        # A group of its own, so that a timeout ends Wine's processes too, not only the harness.
        process = subprocess.Popen(command, cwd=os.path.join(root, case.cwd), stdin=stdin,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                   start_new_session=True)
        try:
            out, err = process.communicate(timeout=60 if side.wine else 300)
            rc = process.returncode
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
            rc = "timeout"
        finally:
            if case.stdin:
                stdin.close()
        # Wine itself now and then hangs at a start or loses its server: such a run says
        # nothing about the program, and is run again on a fresh copy.
        if rc != "timeout" and b"wine client error" not in err:
            break
        side.retries += 1
    after = snapshot(root)
    replacements = path_forms(root, b"<CASE>") + path_forms(os.path.dirname(binary), b"<BIN>")
    changed = {}
    for rel in sorted(set(before) | set(after)):
        if before.get(rel) == after.get(rel):
            continue
        entry = after.get(rel)
        content = None
        if entry and entry[0] == "file":
            with open(os.path.join(root, rel), "rb") as f:
                content = normalise(f.read(), replacements)
            entry = (entry[0], entry[1], hashlib.sha256(content).hexdigest())
        changed[rel] = (entry, content)
    result = {
        "rc": rc,
        "stdout": normalise(out, replacements),
        "stderr": normalise(err, replacements),
        "files": changed,
    }
    if not keep:
        shutil.rmtree(root)
    return result


def show_bytes(label, a, b, limit=12):
    lines = []
    if any(c < 9 for c in a[:4096] + b[:4096]):
        # Binary: where they part, and 16 bytes from there.
        at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        lines.append(f"  {label}: {len(a)} bytes old, {len(b)} bytes new, first difference at "
                     f"offset {at}: {a[at:at + 16].hex(' ')} old, {b[at:at + 16].hex(' ')} new")
        return lines
    ta = a.decode("latin-1").splitlines(keepends=True)
    tb = b.decode("latin-1").splitlines(keepends=True)
    diff = list(difflib.unified_diff(ta, tb, "old", "new", n=1, lineterm=""))
    lines.append(f"  {label}: {len(a)} bytes old, {len(b)} bytes new")
    for d in diff[2:2 + limit]:
        lines.append("    " + repr(d)[1:-1][:160])
    if len(diff) > 2 + limit:
        lines.append(f"    ... {len(diff) - 2 - limit} more diff lines")
    return lines


def _state(change):
    if change is None:
        return "untouched"
    entry = change[0]
    return "removed" if entry is None else f"{entry[0]} mode {entry[1]:o}"


def new_update_lock(rel, fa, fb):
    """The empty update lock that the new writing commands leave beside a file they change
    (kept for good) and the old ones did not: no content of the folder."""
    return (rel.endswith(".lock") and fa is None and fb is not None and fb[0] is not None
            and fb[0][0] == "file" and fb[1] == b"")


def differences(a, b):
    """Lines telling how two results differ; empty when identical."""
    lines = []
    if a["rc"] != b["rc"]:
        lines.append(f"  exit code: {a['rc']} old, {b['rc']} new")
    for stream in ("stdout", "stderr"):
        if a[stream] != b[stream]:
            lines += show_bytes(stream, a[stream], b[stream])
    for rel in sorted(set(a["files"]) | set(b["files"])):
        fa, fb = a["files"].get(rel), b["files"].get(rel)
        if fa == fb or new_update_lock(rel, fa, fb):
            continue
        if fa is None or fb is None or fa[0] is None or fb[0] is None or fa[0][:2] != fb[0][:2]:
            lines.append(f"  file {rel}: {_state(fa)} old, {_state(fb)} new")
        if fa and fb and fa[1] is not None and fb[1] is not None and fa[1] != fb[1]:
            lines += show_bytes(f"file {rel}", fa[1], fb[1])
    return lines


def describe(index, case, result):
    """One case as the old set ran it, for cases.txt."""
    def head(data):
        text = data.decode("latin-1")
        return repr(text[:300]) + (f" ... ({len(data)} bytes)" if len(data) > 300 else "")
    lines = [f"{index:04d} {case.title()}", f"  rc {result['rc']}",
             f"  stdout {head(result['stdout'])}", f"  stderr {head(result['stderr'])}"]
    for rel, (entry, content) in result["files"].items():
        lines.append(f"  file {rel}: {_state((entry, content))}"
                     + (f", {len(content)} bytes" if content is not None else ""))
    return "\n".join(lines) + "\n"


def expected_wording(case, a, b):
    """carsetta-cli's usage and error lines take lexinor-cli's style: a difference only in
    standard error, or in the help and usage texts, with the same exit code and files."""
    if case.prog != "car" or a["rc"] != b["rc"]:
        return False
    if {k: v[0] for k, v in a["files"].items()} != {k: v[0] for k, v in b["files"].items()}:
        return False
    if a["stdout"] != b["stdout"] and not (case.is_help() or a["rc"] == 2):
        return False
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("out", nargs="?")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--only", help="run the cases whose title matches this regex")
    parser.add_argument("--every", type=int, help="run every K-th case")
    parser.add_argument("--keep", action="store_true", help="keep every case's folder")
    opts = parser.parse_args()

    out = os.path.abspath(opts.out or tempfile.mkdtemp(prefix="lexinor-compare-"))
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    os.chmod(out, 0o755)
    wine_root = os.path.join(out, "wine")
    old = Side("old", os.path.abspath(opts.old), out, wine_root)
    new = Side("new", os.path.abspath(opts.new), out, wine_root)
    if old.wine != new.wine:
        sys.exit("compare: one set is Windows exes, the other is not")

    # The corpus is always made by native binaries: the old ones, or the tools beside the
    # source's native build when the old set is Windows exes.
    makers = old
    if old.wine:
        makers = Side("makers", os.path.join(corpus.SRC, "build", "native"), out, wine_root)
    source = os.path.join(out, "corpus")
    corpus.build_lexinor(os.path.join(source, "lex"), makers.lexinor)
    demo = find_binary(os.path.dirname(os.path.dirname(makers.carsetta)), "carsetta-demo")
    corpus.build_carsetta(os.path.join(source, "car"), makers.carsetta, demo)

    todo = case_table.all_cases()
    if opts.only:
        todo = [c for c in todo if re.search(opts.only, c.title())]
    if old.wine:
        todo = [c for c in todo if c.wine]
        todo = todo[::opts.every or 4]
    elif opts.every:
        todo = todo[::opts.every]

    def one(item):
        index, case = item
        src = os.path.join(source, "lex" if case.prog == "lex" else "car")
        a = run_case(old, case, index, src, opts.keep)
        b = run_case(new, case, index, src, opts.keep)
        return index, case, a, b

    identical, expected, unexpected = 0, [], []
    codes = {}
    log = open(os.path.join(out, "cases.txt"), "w")
    try:
        if old.wine:
            subprocess.run([os.path.join(corpus.SRC, "cmake", "wine-harness"), "start", wine_root],
                           check=True)
            # The harness keeps one server up; the first run of a prefix may still start Wine's
            # services, which would keep its output open as long as the server lives: that run
            # writes to a log, not to a pipe that a case waits on.
            with open(os.path.join(wine_root, "warm-up.log"), "wb") as warm:
                subprocess.run([os.path.join(corpus.SRC, "cmake", "wine-harness"), "run",
                                old.lexinor, "--version"], stdout=warm, stderr=warm,
                               env=dict(os.environ, LEXINOR_WINE_ROOT=wine_root), timeout=300)
        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            for index, case, a, b in pool.map(one, enumerate(todo)):
                diff = differences(a, b)
                codes[a["rc"]] = codes.get(a["rc"], 0) + 1
                log.write(describe(index, case, a))
                if not diff:
                    identical += 1
                elif expected_wording(case, a, b):
                    expected.append((index, case, diff))
                else:
                    unexpected.append((index, case, diff))
    finally:
        if old.wine:
            subprocess.run([os.path.join(corpus.SRC, "cmake", "wine-harness"), "stop", wine_root])

    log.close()
    report = []
    for title, items in (("DIFFERENT", unexpected), ("expected: carsetta-cli wording", expected)):
        for index, case, diff in items:
            report.append(f"{title}: case {index:04d}: {case.title()}")
            report += diff
    lex = sum(1 for c in todo if c.prog == "lex")
    report.append(f"cases: {len(todo)} ({lex} lexinor-cli, {len(todo) - lex} carsetta-cli)"
                  f"{' under Wine' if old.wine else ''}")
    report.append("exit codes (old): " + ", ".join(f"{k}: {v}" for k, v in
                                                   sorted(codes.items(), key=str)))
    if old.wine:
        report.append(f"Wine runs repeated after a hang or a lost server: {old.retries} old, "
                      f"{new.retries} new")
    report.append(f"identical: {identical}")
    report.append(f"expected: carsetta-cli wording: {len(expected)}")
    report.append(f"different: {len(unexpected)}")
    text = "\n".join(report) + "\n"
    with open(os.path.join(out, "report.txt"), "w") as f:
        f.write(text)
    sys.stdout.write(text)
    print(f"report: {os.path.join(out, 'report.txt')}; each case: {os.path.join(out, 'cases.txt')}")
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main())
