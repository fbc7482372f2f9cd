"""Every case of the old/new comparison: one command line of lexinor-cli or carsetta-cli, run in
a fresh copy of the corpus.

Case fields: prog ("lex" or "car"), args, stdin (a corpus path or None), conf (the folder of
lexinor-cli's config.ini: "eng", "tab", "pol", "bare", "noini"), user (run as nobody, for
read-only targets), prep (what to do to the copy first), cwd (inside the copy), wine (whether
the case also suits the Windows exes: relative paths only).
"""
import os


class Case:
    def __init__(self, prog, args, stdin=None, conf="eng", user=False, prep=(), cwd=".",
                 wine=True, note=""):
        self.prog, self.args, self.stdin, self.conf = prog, list(args), stdin, conf
        self.user, self.prep, self.cwd, self.wine, self.note = user, tuple(prep), cwd, wine, note
        if user:
            self.wine = False

    def title(self):
        who = "lexinor-cli" if self.prog == "lex" else "carsetta-cli"
        extra = []
        if self.conf != "eng":
            extra.append(f"config={self.conf}")
        if self.stdin:
            extra.append(f"<{self.stdin}")
        if self.user:
            extra.append("as nobody")
        if self.prep:
            extra.append("prep=" + ",".join(" ".join(p) for p in self.prep))
        if self.cwd != ".":
            extra.append(f"cwd={self.cwd}")
        shown = " ".join(_quote(a) for a in self.args)
        return f"{who} {shown}" + (f"   [{'; '.join(extra)}]" if extra else "")

    def is_help(self):
        return (not self.args or any(a in ("-h", "--help", "--version") for a in self.args))


def _quote(a):
    if a and all(c.isalnum() or c in "-_./:=,+{}" for c in a):
        return a
    return repr(a)


# prep steps: ("chmod", MODE, PATH), ("chown-nobody",), ("rm", PATH), ("mkdir", PATH),
# ("symlink", TARGET, PATH). All paths are inside the case's copy.
RO_FILE = (("chown-nobody",), ("chmod", "444", "lang/Demo_English.bin"))
RO_DIR = (("chown-nobody",), ("chmod", "555", "lang"))
NOBODY = (("chown-nobody",),)

LANG = "lang/Demo_English.bin"
LEX_FILES = [
    LANG, "nolab/Demo.bin", "tiny/ex45.bin", "tiny/ex53.bin", "tiny/n0.bin", "tiny/gap.bin",
    "tiny/shared.bin", "tiny/special.bin", "tiny/long.bin", "tiny/duphash.bin",
    "trans/Polish.bin", "trans/new/English.bin",
    "bad/empty.bin", "bad/short10.bin", "bad/short19.bin", "bad/hdr20.bin", "bad/badid.bin",
    "bad/badid_v15.bin", "bad/v15.bin", "bad/v17.bin", "bad/hugeN.bin", "bad/hugeN2.bin",
    "bad/hugeTO.bin", "bad/wrapTO.bin", "bad/trunc_table.bin", "bad/trunc_pool.bin",
    "bad/badoff.bin", "bad/nozero.bin", "bad/bigchunk.bin", "bad/smallchunk.bin",
    "bad/adir.bin", "missing.bin", "nofolder/missing.bin",
] + [f"labs/{v}/X.bin" for v in
     ("good", "short", "badid", "v15", "fewer", "more", "badoff", "empty", "nozero", "dir")]

TXT = ["good", "changed", "lf", "mixed", "bom", "partial", "dup", "extra", "zeroid", "badid",
       "negid", "bigid", "empty", "noeol", "lonecr", "notab", "onetab", "moretabs", "blank",
       "utf8", "utf8_cp", "badutf8", "highbytes", "hugeline", "nul", "onlycrlf", "trailword",
       "trailword_eol", "midword", "adir",
       "missing"]
PO = ["pl", "demo", "demo_tr", "fuzzy", "obsolete", "partial", "unknownctx", "dupctx", "syntax",
      "unterminated", "badescape", "escapes", "badutf8", "notincp", "latin1", "noheader",
      "plural", "crlf", "bom", "empty", "multiline", "truncated", "emptystr", "hashctx"]


def lexinor_cases():
    c = []
    L = lambda *a, **k: c.append(Case("lex", a, **k))

    # Usage, help and version.
    for conf in ("eng", "pol", "noini"):
        L("--help", conf=conf)
        L(conf=conf)
    L("-h")
    L("--version")
    L("bogus")
    L("--bogus")
    L("--table")
    L("--table", "demo_chars.txt")
    for cmd in ("info", "set", "find", "export", "import", "verify", "diff", "merge"):
        L(cmd, "--help")
        L(cmd)
        L(cmd, LANG, "a", "b", "c")
    L("info", LANG, "--bogus")
    L("set", LANG, "1")
    L("export", LANG, "-", "--format", "xml")
    L("export", LANG, "-", "--encoding", "latin1")
    L("export", LANG, "-", "--codepage")
    L("import", LANG, "txt/good.txt", "--format", "pot")

    # Every language file through the reading commands.
    for f in LEX_FILES:
        L("info", f)
        L("verify", f)
        L("export", f, "-")
        L("export", f, "out.txt")
        L("find", f, "e")
        L("set", f, "1", "New text")
        L("import", f, "txt/tiny_part.txt", "--partial")
        L("export", f, "out.po", "--format", "po")
        L("diff", f, LANG)
        L("merge", f, LANG, "merged.bin")
    # The valid ones under the other configurations: tables, Polish texts, no INI files.
    for f in (LANG, "tiny/special.bin", "bad/empty.bin", "bad/v15.bin", "bad/badid.bin",
              "missing.bin", "bad/adir.bin", "labs/short/X.bin"):
        for conf in ("tab", "pol", "bare", "noini"):
            L("info", f, conf=conf)
            L("export", f, "-", conf=conf)
            L("set", f, "2", "Caf\xe9 Kr\xf6te", conf=conf)
            L("find", f, "\xe9", conf=conf)
            # Raw 8-bit bytes on the command line, as a cp1252 shell would pass them.
            L("set", f, "3", "Caf\udce9 \x01", conf=conf)
            L("find", f, "\udce9", conf=conf)
    for conf in ("tab", "pol"):
        L("import", LANG, "txt/highbytes.txt", conf=conf)
        L("verify", LANG, conf=conf)
        L("export", LANG, "-", "--encoding", "utf-8", conf=conf)
        L("import", LANG, "txt/utf8_cp.txt", "--encoding", "utf-8", conf=conf)
        L("diff", LANG, "nolab/Demo.bin", "--tsv", conf=conf)

    # --table: current folder, beside the program, missing, damaged, a folder.
    for t in ("demo_chars.txt", "tables/badlines.txt", "tables/dup.txt", "tables/zero.txt",
              "tables/empty.txt", "tables/swap.txt", "tables/adir.txt", "tables/missing.txt",
              "{CASE}/demo_chars.txt"):
        L("--table", t, "info", LANG, wine="{CASE}" not in t)
        L("--table", t, "export", LANG, "-", wine="{CASE}" not in t)
        L("--table", t, "find", LANG, "ab")
    L("--table", "demo_chars.txt", "set", LANG, "4", "G\xe9r\xe4ge \x01", conf="tab")
    L("--table", "tables/swap.txt", "set", "tiny/ex45.bin", "1", "ab")
    L("--table", "demo_chars.txt", "info", LANG, cwd="lang")
    L("--table", "demo_chars.txt", "info", "Demo_English.bin", cwd="tables")

    # export: options and targets.
    for cp in ("1252", "1250", "874", "1251", "1253", "1254", "1256", "1257", "9999", "0",
               "abc", "-1", "65001", "437"):
        L("export", "tiny/special.bin", "-", "--encoding", "utf-8", "--codepage", cp)
        L("export", "trans/Polish.bin", "-", "--format", "po", "--codepage", cp)
    L("export", "tiny/special.bin", "-", "--codepage", "1250")
    L("export", "tiny/special.bin", "-", "--encoding", "utf8")
    L("export", LANG, "out.txt", "--dry-run")
    L("export", "tiny/special.bin", "out.txt", "--dry-run")
    L("export", LANG, "txt/adir.txt")
    L("export", LANG, "nofolder/out.txt")
    L("export", LANG, "lang")
    L("export", LANG, LANG)
    L("export", LANG, "txt/good.txt")
    L("export", LANG, "lang/Demo_English.bin.txt", user=True, prep=RO_DIR)
    L("export", LANG, "txt/good.txt", user=True, prep=NOBODY + (("chmod", "444", "txt/good.txt"),))
    L("export", LANG, "out.txt", user=True, prep=NOBODY + (("chmod", "555", "."),))
    for fmt in ("po", "pot"):
        L("export", "trans/Polish.bin", "-", "--format", fmt)
        L("export", "trans/Polish.bin", "-", "--format", fmt, "--source", "trans/old/English.bin",
          "--language", "pl", "--codepage", "1250")
        L("export", "trans/Polish.bin", "out.po", "--format", fmt, "--source",
          "trans/new/English.bin")
        L("export", "trans/Polish.bin", "-", "--format", fmt, "--source", "missing.bin")
        L("export", "trans/Polish.bin", "-", "--format", fmt, "--source", "bad/v15.bin")
        L("export", "trans/Polish.bin", "-", "--format", fmt, "--source", "bad/adir.bin")
        L("export", "trans/Polish.bin", "-", "--format", fmt, "--source", "tiny/duphash.bin")
        L("export", LANG, "-", "--format", fmt, "--language", 'p"l\\\n')
        L("export", "tiny/special.bin", "-", "--format", fmt)
        L("export", "tiny/duphash.bin", "-", "--format", fmt, "--source", "tiny/duphash.bin")
        L("export", "tiny/long.bin", "-", "--format", fmt)
        L("export", LANG, "out.po", "--format", fmt, "--dry-run")
        L("export", "trans/new/English.bin", "-", "--format", fmt, "--encoding", "utf-8")
    L("export", LANG, "-", "--source", "trans/old/English.bin")
    L("export", LANG, "-", "--language", "pl")
    L("export", LANG, "nofolder/out.po", "--format", "po")

    # import: text files, strict and partial, dry run, standard input, targets.
    for t in TXT:
        L("import", LANG, f"txt/{t}.txt")
        L("import", LANG, f"txt/{t}.txt", "--partial")
        L("import", LANG, f"txt/{t}.txt", "--dry-run")
    for t in ("good", "changed", "utf8", "utf8_cp", "badutf8", "bom", "highbytes", "lf"):
        for cp in ("1252", "1250", "1251"):
            L("import", LANG, f"txt/{t}.txt", "--encoding", "utf-8", "--codepage", cp)
        L("import", LANG, f"txt/{t}.txt", "--encoding", "utf-8", "--partial", "--dry-run")
    L("import", LANG, "txt/partial.txt", "--partial", "--dry-run")
    L("import", LANG, "-", stdin="txt/changed.txt")
    L("import", LANG, "-", "--partial", stdin="txt/partial.txt")
    L("import", LANG, "-", "--dry-run", stdin="txt/changed.txt")
    L("import", LANG, "-", stdin="txt/empty.txt")
    L("import", "tiny/ex45.bin", "txt/tiny_ex45.txt")
    L("import", "tiny/ex53.bin", "txt/tiny_ex45.txt")
    L("import", "tiny/gap.bin", "txt/tiny_ex45.txt")
    L("import", "tiny/n0.bin", "txt/empty.txt")
    L("import", "tiny/n0.bin", "txt/tiny_ex45.txt", "--partial")
    L("import", "tiny/shared.bin", "txt/tiny_part.txt", "--partial")
    L("import", LANG, "txt/changed.txt", user=True, prep=RO_FILE)
    L("import", LANG, "txt/changed.txt", user=True, prep=RO_DIR)
    L("import", LANG, "txt/changed.txt", user=True,
      prep=NOBODY + (("mkdir", "lang/Demo_English.bin.bak"),))
    L("import", LANG, "txt/changed.txt", prep=(("mkdir", "lang/Demo_English.bin.bak"),))
    L("import", LANG, "txt/changed.txt", user=True,
      prep=NOBODY + (("copy", LANG, "lang/Demo_English.bin.bak"),
                     ("chmod", "444", "lang/Demo_English.bin.bak")))
    L("import", LANG, "txt/changed.txt", prep=(("copy", "txt/good.txt", "lang/Demo_English.bin.bak"),))
    L("import", LANG, "txt/changed.txt", prep=(("chmod", "640", LANG),))
    L("import", LANG, "txt/changed.txt", prep=(("symlink", "Labels.bin", "lang/Demo_English.bin.bak"),))
    # PO imports.
    for p in PO:
        L("import", LANG, f"po/{p}.po", "--format", "po")
        L("import", LANG, f"po/{p}.po", "--format", "po", "--partial", "--dry-run")
    for p in ("pl", "fuzzy", "partial", "notincp", "hashctx"):
        L("import", "trans/Polish.bin", f"po/{p}.po", "--format", "po", "--codepage", "1250")
        L("import", "trans/Polish.bin", f"po/{p}.po", "--format", "po", "--codepage", "1250",
          "--partial")
    L("import", LANG, "po/fuzzy.po", "--format", "po", "--fuzzy")
    L("import", LANG, "po/fuzzy.po", "--format", "po", "--fuzzy", "--dry-run")
    L("import", LANG, "po/fuzzy.po", "--fuzzy")
    L("import", "tiny/ex45.bin", "po/hashctx.po", "--format", "po", "--partial")
    L("import", "trans/new/English.bin", "po/new.pot", "--format", "po", "--codepage", "1250")
    L("import", LANG, "-", "--format", "po", stdin="po/demo_tr.po")
    L("import", LANG, "-", "--format", "po", "--partial", stdin="po/partial.po")
    L("import", LANG, "po/demo_tr.po", "--format", "po", user=True, prep=RO_DIR)

    # set.
    for id_ in ("1", "300", "0", "301", "-1", "abc", " 1", "1x", "99999999999", "4294967297",
                "0x1", "+1", "01", ""):
        L("set", LANG, id_, "Changed text")
    for text in ("Career", "", "tab\there", "cr\rhere", "lf\nhere", "back\\slash",
                 "x" * 2047, "y" * 2048, "z" * 5000, "\xe9\xfc caf\u00e9", "\x01\x02"):
        L("set", LANG, "1", text)
        L("set", "tiny/special.bin", "8", text)
    L("set", LANG, "1", "--", "-dash")
    L("set", LANG, "--", "1", "-dash")
    L("set", "tiny/long.bin", "2", "short now")
    L("set", "tiny/long.bin", "3", "c" * 2048)
    L("set", "tiny/shared.bin", "2", "other")
    L("set", "tiny/ex53.bin", "1", "A")
    L("set", "tiny/ex53.bin", "2", "CD")
    L("set", "tiny/gap.bin", "2", "zwei")
    L("set", "tiny/duphash.bin", "2", "changed")
    L("set", "trans/new/English.bin", "1", "changed")
    L("set", LANG, "1", "new", user=True, prep=RO_FILE)
    L("set", LANG, "1", "new", user=True, prep=RO_DIR)
    L("set", LANG, "1", "new", user=True, prep=NOBODY)
    L("set", LANG, "1", "new", prep=(("chmod", "600", LANG),))
    L("set", LANG, "1", "new", prep=(("mkdir", "lang/Demo_English.bin.bak"),))
    L("set", LANG, "1", "new", prep=(("symlink", "Demo_English.bin", "lang/link.bin"),),
      note="through a symlink")
    L("set", "lang/link.bin", "1", "new", prep=(("symlink", "Demo_English.bin", "lang/link.bin"),))
    L("set", "{CASE}/lang/Demo_English.bin", "1", "absolute", wine=False)
    L("set", "Demo_English.bin", "1", "from inside", cwd="lang")

    # find.
    for q in ("e", "E", "career", "CAREER", "zzz", "", " ", "Event 1", "credits.",
              "Finish in the top 2 to win 600 credits", "\xe9", "caf", "\t", "a" * 40):
        L("find", LANG, q)
        L("find", LANG, q, "--tsv")
    L("find", "tiny/special.bin", "here", "--tsv")
    L("find", "tiny/special.bin", "\\")
    L("find", "tiny/long.bin", "a", "--tsv")
    L("find", "tiny/duphash.bin", "i", "--tsv")

    # diff and merge.
    T = "trans"
    for a, b in ((f"{T}/old/English.bin", f"{T}/new/English.bin"),
                 (f"{T}/new/English.bin", f"{T}/old/English.bin"),
                 (f"{T}/Polish.bin", f"{T}/old/English.bin"), (LANG, LANG),
                 (LANG, "nolab/Demo.bin"), ("tiny/duphash.bin", "tiny/ex45.bin"),
                 ("tiny/special.bin", "tiny/special.bin"), ("tiny/n0.bin", "tiny/ex45.bin"),
                 (LANG, "missing.bin"), ("bad/v15.bin", LANG), (LANG, "bad/adir.bin"),
                 ("tiny/long.bin", "tiny/ex45.bin")):
        L("diff", a, b)
        L("diff", a, b, "--tsv")
    for base in (None, f"{T}/old/English.bin", f"{T}/new/English.bin", "missing.bin",
                 "bad/hugeN.bin", "tiny/duphash.bin"):
        extra = ["--base", base] if base else []
        L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "out.bin", *extra)
        L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "out.bin", *extra, "--report",
          "todo.tsv")
        L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "out.bin", *extra, "--report", "-")
        L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "out.bin", *extra, "--dry-run")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "-")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "-", "--report", "-")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", f"{T}/Polish.bin",
      "--base", f"{T}/old/English.bin")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", f"{T}/new/English.bin")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", f"{T}/Polish.bin", "--dry-run")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "nofolder/out.bin")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "bad/adir.bin")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "out.bin", "--report", "bad/adir.bin")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", "out.bin", "--report",
      "nofolder/todo.tsv")
    L("merge", f"{T}/Polish.bin", f"{T}/new/English.bin", f"{T}/Polish.bin", user=True,
      prep=NOBODY + (("chmod", "555", T),))
    L("merge", "tiny/special.bin", "tiny/special.bin", "out.bin", "--report", "-")
    L("merge", LANG, "nolab/Demo.bin", "out.bin", "--report", "-")
    L("merge", "tiny/duphash.bin", "tiny/duphash.bin", "out.bin", "--base", "tiny/ex45.bin",
      "--report", "-")
    return c


GAMES = ["g_comp", "g_exp", "g_trunc", "g_short", "g_empty", "g_badjdlz", "g_cuts", "g_hugesize",
         "g_none", "g_dir", "g_nofolder", "g_inst", "g_inst2", "g_hand", "g_dmgj", "g_shortj",
         "g_emptyj", "g_dirj", "missing_game"]
CARS = ["kestrel", "retuned", "other3", "other5", "other9", "other1024", "other4294967295",
        "notext3", "short", "header", "badmagic", "garbage", "cut", "trail", "empty", "adir",
        "missing"]


def carsetta_cases():
    c = []
    C = lambda *a, **k: c.append(Case("car", a, **k))
    C()
    C("--help")
    C("-h")
    C("--version")
    C("bogus")
    C("--bogus")
    for cmd, args in (("check", 2), ("install", 2), ("list", 1), ("extract", 3), ("restore", 1),
                      ("expand", 1), ("pack", 3), ("unpack", 2), ("compress", 2),
                      ("decompress", 2)):
        C(cmd, "--help")
        C(cmd, "-h")
        C(cmd)
        C(cmd, *(["g_comp"] * (args + 2)))
        C(cmd, "--bogus", *(["g_exp"] * args))
    for slot in ("slot5", "4294967296", "-1", "", "0x3", "3.0"):
        C("pack", "other.bin", slot, "out.u1car")
        C("extract", "g_exp", slot, "out.u1car")
        C("restore", "g_inst", slot)

    # install and check over every game folder, then every car file.
    for g in GAMES:
        C("install", g, "kestrel.u1car")
        C("install", g, "kestrel.u1car", "--dry-run")
        C("check", g, "kestrel.u1car")
        C("list", g)
        C("list", g, "--tsv")
        C("restore", g)
        C("extract", g, "3", "out.u1car")
    for car in CARS:
        C("install", "g_comp", f"{car}.u1car")
        C("install", "g_exp", f"{car}.u1car")
        C("check", "g_exp", f"{car}.u1car")
        C("unpack", f"{car}.u1car", "out.bin")
        C("unpack", f"{car}.u1car", "-")
    C("install", "g_exp", "-", stdin="kestrel.u1car")
    C("install", "g_comp", "-", stdin="other3.u1car")
    C("check", "g_comp", "-", stdin="kestrel.u1car")
    C("install", "g_inst", "retuned.u1car")
    C("install", "g_inst", "kestrel.u1car")
    C("install", "g_inst2", "kestrel.u1car")
    C("install", "g_hand", "kestrel.u1car")
    C("install", "g_dmgj", "retuned.u1car")
    C("install", "{CASE}/g_exp", "{CASE}/kestrel.u1car", wine=False)
    C("install", "GLOBAL/..", "../kestrel.u1car", cwd="g_exp")
    C("install", ".", "../kestrel.u1car", cwd="g_comp")
    C("install", "g_ro", "kestrel.u1car", user=True,
      prep=NOBODY + (("chmod", "444", "g_ro/GLOBAL/GlobalB.lzc"),))
    C("install", "g_rodir", "kestrel.u1car", user=True,
      prep=NOBODY + (("chmod", "555", "g_rodir/GLOBAL"),))
    C("install", "g_ro", "kestrel.u1car", user=True,
      prep=NOBODY + (("chmod", "555", "g_ro/GLOBAL"),))
    C("install", "g_ro", "kestrel.u1car", user=True,
      prep=NOBODY + (("chmod", "000", "g_ro/GLOBAL/GlobalB.lzc"),))
    C("install", "g_exp", "kestrel.u1car", user=True,
      prep=NOBODY + (("chmod", "000", "kestrel.u1car"),))
    C("install", "g_exp", "kestrel.u1car", prep=(("chmod", "640", "g_exp/GLOBAL/GlobalB.lzc"),))

    # restore.
    for g in ("g_inst", "g_inst2", "g_hand"):
        for extra in ((), ("3",), ("4",), ("--stock",), ("3", "--stock"), ("--force",),
                      ("--dry-run",), ("--stock", "--dry-run"), ("--force", "--stock"),
                      ("4294967295",), ("1024",)):
            C("restore", g, *extra)
    C("restore", "g_inst", user=True, prep=NOBODY + (("chmod", "555", "g_inst/GLOBAL"),))
    C("restore", "g_inst", user=True,
      prep=NOBODY + (("chmod", "444", "g_inst/GLOBAL/GlobalB.lzc"),))

    # list and extract.
    for g in ("g_comp", "g_exp", "g_inst", "g_inst2"):
        for slot in ("0", "3", "5", "6", "1024", "4294967295"):
            C("extract", g, slot, "out.u1car")
            C("extract", g, slot, "-", "--raw")
        C("extract", g, "2", "out.bin", "--raw", "--dry-run")
        C("extract", g, "2", "out.u1car", "--dry-run")
        C("extract", g, "2", "-")
    C("extract", "g_exp", "3", "adir.u1car")
    C("extract", "g_exp", "3", "nofolder/out.u1car")
    C("extract", "g_exp", "3", "kestrel.u1car")
    C("extract", "g_exp", "3", "out.u1car", user=True, prep=NOBODY + (("chmod", "555", "."),))

    # expand.
    lzcs = ["game.jdlz", "other.jdlz", "badver.jdlz", "badmagic.jdlz", "cut.jdlz", "header.jdlz",
            "short.jdlz", "bigsize.jdlz", "smallsize.jdlz", "badclen.jdlz", "longclen.jdlz",
            "baddist.jdlz", "other.bin", "empty.bin", "adir.u1car", "missing.jdlz"]
    for f in lzcs:
        C("expand", f)
        C("expand", f, "--dry-run")
        C("decompress", f, "out.bin")
        C("decompress", f, "-")
    C("expand", "-")
    C("expand", "game.jdlz", user=True, prep=NOBODY + (("chmod", "555", "."),))
    C("expand", "game.jdlz", user=True, prep=NOBODY + (("chmod", "444", "game.jdlz"),))
    C("expand", "g_comp/GLOBAL/GlobalB.lzc", prep=(("chmod", "600", "g_comp/GLOBAL/GlobalB.lzc"),))
    C("decompress", "-", "-", stdin="other.jdlz")
    C("decompress", "-", "out.bin", stdin="cut.jdlz")
    C("decompress", "other.jdlz", "out.bin", "--dry-run")
    C("decompress", "other.jdlz", "nofolder/out.bin")
    C("decompress", "other.jdlz", "adir.u1car")

    # pack, unpack, compress.
    for rec in ("other.bin", "tuned.bin", "short.bin", "long.bin", "empty.bin", "notext.bin",
                "adir.u1car", "missing.bin"):
        for slot in ("0", "3", "1024", "4294967295"):
            C("pack", rec, slot, "out.u1car")
        C("pack", rec, "3", "-")
        C("compress", rec, "out.jdlz")
        C("compress", rec, "-")
    C("compress", "game.jdlz", "out.jdlz")
    C("compress", "g_exp/GLOBAL/GlobalB.lzc", "out.jdlz")
    C("pack", "-", "5", "-", stdin="other.bin")
    C("pack", "-", "5", "out.u1car", stdin="short.bin")
    C("pack", "other.bin", "3", "out.u1car", "--dry-run")
    C("pack", "other.bin", "3", "nofolder/out.u1car")
    C("pack", "other.bin", "3", "adir.u1car")
    C("pack", "other.bin", "3", "other.bin")
    C("pack", "other.bin", "3", "out.u1car", user=True, prep=NOBODY + (("chmod", "555", "."),))
    C("unpack", "-", "-", stdin="kestrel.u1car")
    C("unpack", "-", "out.bin", stdin="garbage.u1car")
    C("unpack", "kestrel.u1car", "out.bin", "--dry-run")
    C("unpack", "kestrel.u1car", "nofolder/out.bin")
    C("unpack", "kestrel.u1car", "kestrel.u1car")
    C("compress", "-", "-", stdin="other.bin")
    C("compress", "-", "out.jdlz", stdin="empty.bin")
    C("compress", "other.bin", "out.jdlz", "--dry-run")
    C("compress", "other.bin", "nofolder/out.jdlz")
    C("compress", "other.bin", "other.bin")
    return c


def all_cases():
    return lexinor_cases() + carsetta_cases()
