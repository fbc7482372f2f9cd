#!/usr/bin/env python3
"""Lays out the release zip and its SHA256SUMS from a built package tree.

    package.py SOURCE BUILD DIST

SOURCE is the repository, BUILD the Release build folder of the package preset, DIST the folder
that receives lexinor-carsetta-VERSION-win32.zip and SHA256SUMS. The zip is the same bytes on
every run from the same sources: entries in sorted order, every entry with one timestamp
(SOURCE_DATE_EPOCH, else the last commit's time), the same permissions and the same compression,
and nothing taken from the files' own metadata.
"""

import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile

PROGRAMS = {
    "Lexinor.exe": "editor/win32/Lexinor.exe",
    "Carsetta.exe": "installer/win32/Carsetta.exe",
    "lexinor-cli.exe": "tools/lexinor_cli/lexinor-cli.exe",
    "carsetta-cli.exe": "tools/carsetta_cli/carsetta-cli.exe",
}
# The INI files ship as they are kept (CR LF, code page 1250 for the Polish texts).
AS_KEPT = {
    "lang.ini": "resources/lexinor/lang.ini",
    "config.ini": "resources/lexinor/config.ini",
}
# Texts kept in UTF-8 with LF, shipped with CR LF for Notepad: the readmes in the code page
# their readers' Windows uses, the changelog (written by every developer) in UTF-8 as it is.
TEXTS = {
    "README.txt": ("resources/package/README.txt", "cp1252"),
    "CZYTAJ.txt": ("resources/package/CZYTAJ.txt", "cp1250"),
    "LICENSE": ("LICENSE", "cp1252"),
    "CHANGELOG.txt": ("CHANGELOG.md", "utf-8"),
    # Carsetta's undo for players who double-click; cmd.exe reads them in the ANSI code page.
    "Undo last car install.cmd": ("resources/package/Undo last car install.cmd", "cp1252"),
    "Restore stock cars.cmd": ("resources/package/Restore stock cars.cmd", "cp1252"),
}
# 1980-01-01, the earliest time a zip entry can hold.
ZIP_EPOCH = 315532800


class PackageError(Exception):
    pass


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise PackageError(f"{path}: {e.strerror}") from None


def version_of(build):
    header = os.path.join(build, "generated", "lexinor_version.h")
    found = re.search(rb'#define LEXINOR_VERSION_STRING "([^"]+)"', read(header))
    if not found:
        raise PackageError(f"{header}: no LEXINOR_VERSION_STRING")
    return found.group(1).decode("ascii")


def windows_text(path, encoding):
    """UTF-8 text with LF line ends as CR LF text in the given code page."""
    try:
        text = read(path).decode("utf-8")
    except UnicodeDecodeError as e:
        raise PackageError(f"{path}: not UTF-8 at byte {e.start}") from None
    try:
        data = text.encode(encoding)
    except UnicodeEncodeError as e:
        line = text.count("\n", 0, e.start) + 1
        raise PackageError(f"{path}: line {line}: {text[e.start]!r} is not in {encoding}") from None
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def package_files(source, build):
    """Name inside the package -> bytes, for every file of the package."""
    files = {}
    for name, rel in PROGRAMS.items():
        files[name] = read(os.path.join(build, rel))
    for name, rel in AS_KEPT.items():
        files[name] = read(os.path.join(source, rel))
    for name, (rel, encoding) in TEXTS.items():
        files[name] = windows_text(os.path.join(source, rel), encoding)
    docs = os.path.join(source, "docs")
    for entry in sorted(os.listdir(docs)):
        if entry.endswith(".md"):
            files["docs/" + entry] = windows_text(os.path.join(docs, entry), "utf-8")
    return files


def timestamp(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        out = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                             capture_output=True, text=True, check=True).stdout.strip()
        return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return ZIP_EPOCH


def zip_bytes(folder, files, when):
    date_time = time.gmtime(max(when, ZIP_EPOCH))[:6]
    with tempfile.SpooledTemporaryFile() as buffer:
        with zipfile.ZipFile(buffer, "w") as archive:
            for name in sorted(files):
                info = zipfile.ZipInfo(f"{folder}/{name}", date_time)
                info.create_system = 3  # Unix, so that the permissions below are read
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, files[name], compresslevel=9)
        buffer.seek(0)
        return buffer.read()


def file_mode(path):
    """The target's permissions, or those of a new file under the current umask."""
    try:
        return os.stat(path).st_mode & 0o7777
    except FileNotFoundError:
        umask = os.umask(0)
        os.umask(umask)
        return 0o666 & ~umask


def replace_file(path, data):
    """Writes a whole file through a new temporary file beside it, renamed over the target."""
    folder = os.path.dirname(path) or "."
    mode = file_mode(path)
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".tmp-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temp, mode)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def main(argv):
    if len(argv) != 4:
        print("usage: package.py SOURCE BUILD DIST", file=sys.stderr)
        return 2
    source, build, dist = argv[1:]
    try:
        version = version_of(build)
        folder = f"lexinor-carsetta-{version}-win32"
        files = package_files(source, build)
        archive = zip_bytes(folder, files, timestamp(source))
        os.makedirs(dist, exist_ok=True)
        zip_name = folder + ".zip"
        # The sums name the zip beside them and the files as unpacked there, so that
        # "sha256sum -c SHA256SUMS" checks both after unzipping in place.
        sums = [f"{sha256(archive)}  {zip_name}\n"]
        sums += [f"{sha256(files[name])}  {folder}/{name}\n" for name in sorted(files)]
        replace_file(os.path.join(dist, zip_name), archive)
        replace_file(os.path.join(dist, "SHA256SUMS"), "".join(sums).encode("ascii"))
    except PackageError as e:
        print(f"package: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"package: {e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    print(os.path.join(dist, zip_name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
