#!/usr/bin/env python3
"""Checks that the source tree keeps its layers: every #include and every CMake link points down
(platform, core, exchange, the programs' logic, the faces; in installer/, Carsetta's data
formats below its sequence), product code includes and links nothing from tests/, platform files are named by concept, and Carsetta's code lives in namespace
carsetta. Prints one line per fault, naming the file, and exits 1 when there is any.

usage: check_layers.py [SOURCE_DIR]"""

import os
import re
import sys

# What each folder may include or link, itself included. Folders not named here (tests/...) may
# include anything; nothing outside tests/ may include tests/.
BASE = {"platform"}
CORE = BASE | {"core"}
EXCHANGE = CORE | {"exchange"}
SEAMS = {"common"}  # the dialog and message seams both programs ask of their windows
ALLOWED = {
    "platform": BASE,
    "platform/posix": BASE | {"platform/posix"},
    "platform/win32": BASE | {"platform/win32"},
    "core": CORE,
    "exchange": EXCHANGE,
    "common": BASE | SEAMS,
    "editor": EXCHANGE | SEAMS | {"editor"},
    "installer": CORE | SEAMS | {"installer"},
    "common/win32": BASE | SEAMS | {"common/win32"},
    "editor/win32": EXCHANGE | SEAMS | {"editor", "common/win32", "editor/win32", "resources"},
    "installer/win32": CORE | SEAMS | {"installer", "common/win32", "installer/win32",
                                       "resources"},
    "tools/cli_common": CORE | {"tools/cli_common"},
    "tools/lexinor_cli": EXCHANGE | SEAMS | {"editor", "tools/cli_common", "tools/lexinor_cli",
                                             "resources"},
    "tools/carsetta_cli": CORE | SEAMS | {"installer", "tools/jdlz", "tools/cli_common",
                                          "tools/carsetta_cli", "resources"},
    "tools/jdlz": CORE | {"installer", "tools/jdlz"},
    "tools/carsetta_demo": CORE | SEAMS | {"installer", "tools/jdlz", "tools/carsetta_demo"},
    "resources": {"resources"},
}
# installer/ holds two layers: Carsetta's data formats (core level) and, in these files, the
# installer's sequence (programs level). Only the sequence asks the seams or uses the other.
INSTALLER_SEQUENCE = {"installer", "restore", "folder_dialog"}
# Carsetta's folders: every namespace they open is carsetta or inside it.
CARSETTA = {"installer", "installer/win32", "tools/carsetta_cli", "tools/jdlz",
            "tools/carsetta_demo"}
SKIPPED_DIRS = {"build", ".git"}
SOURCE_SUFFIXES = (".cpp", ".h", ".rc")
# Included by name from the build's generated folder.
GENERATED = {"lexinor_version.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
NAMESPACE = re.compile(r"^\s*(?:inline\s+)?namespace\s+([A-Za-z_][\w:]*)\s*\{")
CMAKE_CALL = re.compile(
    r"\b(lexinor_link|target_link_libraries|lexinor_glob_library|lexinor_add_library|"
    r"add_library|add_executable)\s*\(([^)]*)\)", re.S)


def folder_group(folder):
    """The layer folder a path's folder belongs to; None for the top folder."""
    if not folder:
        return None
    parts = folder.split("/")
    if parts[0] == "tests":
        return "tests/" + parts[1] if len(parts) > 1 else "tests"
    if parts[0] == "tools" and len(parts) > 1:
        return "tools/" + parts[1]
    if len(parts) > 1 and parts[1] in ("win32", "posix"):
        return parts[0] + "/" + parts[1]
    return parts[0]


def installer_format(path):
    """Whether path is one of Carsetta's data formats in installer/ (not of its sequence)."""
    stem = os.path.splitext(os.path.basename(path))[0]
    return os.path.dirname(path) == "installer" and stem not in INSTALLER_SEQUENCE


def sources(root):
    for here, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        for name in sorted(files):
            yield os.path.relpath(os.path.join(here, name), root).replace(os.sep, "/")


def check_includes(root, path, faults):
    group = folder_group(os.path.dirname(path))
    product = group is not None and not group.startswith("tests")
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        include = m.group(1)
        if include in GENERATED:
            continue
        if "/" not in include or include.startswith("."):
            # Beside the including file.
            target = os.path.normpath(os.path.join(os.path.dirname(path), include))
        else:
            target = include
        target = target.replace(os.sep, "/")
        to = folder_group(os.path.dirname(target)) if "/" in target else group
        if to is None:
            continue
        if product and to.startswith("tests"):
            faults.append(f"{path}:{number}: includes \"{include}\": product code includes "
                          "nothing from tests/")
        elif product and group in ALLOWED and to not in ALLOWED[group]:
            faults.append(f"{path}:{number}: includes \"{include}\": {group}/ may include only "
                          f"from {', '.join(sorted(ALLOWED[group]))}")
        elif (installer_format(path) and to not in CORE and
              not (to == "installer" and installer_format(target))):
            faults.append(f"{path}:{number}: includes \"{include}\": a data format in "
                          f"installer/ may include only from {', '.join(sorted(CORE))} and the "
                          "other formats; the seams are for the installer's sequence "
                          f"({', '.join(sorted(INSTALLER_SEQUENCE))})")
    if group in CARSETTA:
        for number, line in enumerate(lines, 1):
            m = NAMESPACE.match(line)
            if m and m.group(1) != "carsetta" and not m.group(1).startswith("carsetta::"):
                faults.append(f"{path}:{number}: opens namespace {m.group(1)}: Carsetta's code "
                              "is in namespace carsetta")


def check_names(path, faults):
    name = os.path.basename(path)
    folder = os.path.dirname(path)
    if re.search(r"_(posix|win32)\.cpp$", name) and not path.startswith("platform/"):
        faults.append(f"{path}: a platform file outside platform/ (it goes into platform/posix/ "
                      "or platform/win32/ by its concept's name)")
    if (os.path.basename(folder) in ("win32", "posix") and not path.startswith("tests/")
            and re.search(r"win32|posix", name)):
        faults.append(f"{path}: a file in {os.path.basename(folder)}/ whose name repeats its "
                      "platform")


def check_links(root, faults):
    lists = [p for p in sources(root) if os.path.basename(p) == "CMakeLists.txt"]
    group_of = {}
    calls = []
    for path in lists:
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for m in CMAKE_CALL.finditer(text):
            words = m.group(2).split()
            if not words:
                continue
            if m.group(1) in ("lexinor_link", "target_link_libraries"):
                calls.append((path, words[0], words[1:]))
            else:
                group_of.setdefault(words[0], folder_group(os.path.dirname(path)))
    for path, target, deps in calls:
        group = group_of.get(target)
        if group is None or group.startswith("tests"):
            continue
        for dep in deps:
            to = group_of.get(dep)
            if to is None:
                continue  # a system library, a keyword, or a target of the top folder
            if to.startswith("tests"):
                faults.append(f"{path}: {target} links {dep}: product code links nothing from "
                              "tests/")
            elif group in ALLOWED and to not in ALLOWED[group]:
                faults.append(f"{path}: {target} links {dep} ({to}/): {group}/ may link only "
                              f"{', '.join(sorted(ALLOWED[group]))}")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    faults = []
    for path in sources(root):
        if path.endswith(SOURCE_SUFFIXES):
            check_includes(root, path, faults)
            check_names(path, faults)
    check_links(root, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)")
        return 1
    print("layers: every include and link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
