"""The input files of the old/new comparison: language files, labels, character tables, text
and PO files, translations, game folders, car files and JDLZ archives, valid and damaged.

Built once per run into one folder and copied fresh for every case, so that both binary sets
see the very same bytes. Some inputs (text and PO files, an installed game folder) are made by
the OLD binaries, which is fine: they only have to be the same for both sides.
"""
import importlib.util
import os
import shutil
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.dirname(os.path.dirname(HERE))


def _demo_module():
    found = importlib.util.spec_from_file_location(
        "lexinor_demo_files", os.path.join(SRC, "scripts", "demo", "lexinor_demo_files.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


DEMO = _demo_module()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def language_file(hashes, texts, table_offset=16, gap=b"", trailing=b"", chunk_size=None,
                  chunk_id=0x39000, version=16, count=None, offsets=None):
    """A language file from raw byte texts; every field can be set apart from the rest."""
    pool = bytearray()
    own_offsets = []
    for text in texts:
        own_offsets.append(len(pool))
        pool += text + b"\0"
    offsets = own_offsets if offsets is None else offsets
    table_pos = table_offset + 8
    chunk_end = table_pos + 8 * len(texts) + len(pool)
    header = struct.pack("<5I", chunk_id, chunk_end if chunk_size is None else chunk_size,
                         version, len(texts) if count is None else count, table_offset)
    out = bytearray(header)
    out += gap
    out += b"\0" * (table_pos - len(out))
    for h, offset in zip(hashes, offsets):
        out += struct.pack("<2I", h, offset)
    return bytes(out + pool + trailing)


def demo_file(count):
    entries = DEMO.demo_entries(count)
    hashes = [DEMO.label_hash(label) for label, _ in entries]
    return (language_file(hashes, [t.encode("cp1252") for _, t in entries]),
            language_file(hashes, [label.encode("ascii") for label, _ in entries]),
            entries)


def build_lexinor(root, old_lexinor):
    """The Lexinor inputs under root; old_lexinor makes the text and PO files."""
    demo, labels, entries = demo_file(300)
    hashes = [DEMO.label_hash(label) for label, _ in entries]
    write(f"{root}/lang/Demo_English.bin", demo)
    write(f"{root}/lang/Labels.bin", labels)
    write(f"{root}/lang/demo_chars.txt", DEMO.CHAR_TABLE.encode("cp1252"))
    write(f"{root}/demo_chars.txt", DEMO.CHAR_TABLE.encode("cp1252"))
    write(f"{root}/nolab/Demo.bin", demo)

    # The format's own examples, and texts that do not pass through a text file unchanged.
    write(f"{root}/tiny/ex45.bin", language_file([31, 160], [b"A", b"BC"]))
    write(f"{root}/tiny/ex53.bin", language_file([31, 160], [b"A", b"BC"], chunk_size=37))
    write(f"{root}/tiny/n0.bin", language_file([], []))
    write(f"{root}/tiny/gap.bin", language_file([1, 2], [b"one", b"two"], table_offset=40,
                                                 gap=b"GAPBYTES" * 2, trailing=b"TRAILER!"))
    write(f"{root}/tiny/shared.bin", language_file([5, 6, 7], [b"same", b"x", b"y"],
                                                    offsets=[0, 0, 2]))
    special = [b"tab\there", b"cr\rhere", b"lf\nhere", b"crlf\r\nhere", b"back\\slash",
               b"high \xe9\xfc\xf6 \x80\x9f\xff", b"codes \x01\x02\x03", b"", b"  spaced  ",
               b"quote \" and ' and %s %d", b"-dash", b"#hash"]
    write(f"{root}/tiny/special.bin", language_file(list(range(100, 100 + len(special))), special))
    write(f"{root}/tiny/long.bin", language_file([1, 2, 3], [b"a" * 5000, b"b" * 2047, b"c" * 2048]))
    write(f"{root}/tiny/duphash.bin", language_file([9, 9, 9, 4], [b"first", b"second", b"third", b"x"]))

    # Damaged language files.
    ok = language_file([31, 160], [b"A", b"BC"])
    write(f"{root}/bad/empty.bin", b"")
    write(f"{root}/bad/short10.bin", ok[:10])
    write(f"{root}/bad/short19.bin", ok[:19])
    write(f"{root}/bad/hdr20.bin", ok[:20])
    write(f"{root}/bad/badid.bin", struct.pack("<I", 0x39001) + ok[4:])
    write(f"{root}/bad/badid_v15.bin", struct.pack("<III", 0x12345, 45, 15) + ok[12:])
    write(f"{root}/bad/v15.bin", ok[:8] + struct.pack("<I", 15) + ok[12:])
    write(f"{root}/bad/v17.bin", ok[:8] + struct.pack("<I", 17) + ok[12:])
    write(f"{root}/bad/hugeN.bin", ok[:12] + struct.pack("<I", 0xFFFFFFFF) + ok[16:])
    write(f"{root}/bad/hugeN2.bin", ok[:12] + struct.pack("<I", 0x1FFFFFFF) + ok[16:])
    write(f"{root}/bad/hugeTO.bin", ok[:16] + struct.pack("<I", 0xFFFFFFF0) + ok[20:])
    write(f"{root}/bad/wrapTO.bin", ok[:16] + struct.pack("<I", 0xFFFFFFFC) + ok[20:])
    write(f"{root}/bad/trunc_table.bin", ok[:30])
    write(f"{root}/bad/trunc_pool.bin", ok[:42])
    write(f"{root}/bad/badoff.bin", language_file([1, 2], [b"A", b"B"], offsets=[0, 0x7FFFFFFF]))
    write(f"{root}/bad/nozero.bin", ok[:-1] + b"C")
    write(f"{root}/bad/bigchunk.bin", ok[:4] + struct.pack("<I", 0xFFFFFFFF) + ok[8:])
    write(f"{root}/bad/smallchunk.bin", ok[:4] + struct.pack("<I", 3) + ok[8:])
    os.makedirs(f"{root}/bad/adir.bin", exist_ok=True)

    # Labels.bin beside a good file, damaged in each way.
    small, small_labels, _ = demo_file(20)
    variants = {
        "good": small_labels,
        "short": small_labels[:50],
        "badid": struct.pack("<I", 7) + small_labels[4:],
        "v15": small_labels[:8] + struct.pack("<I", 15) + small_labels[12:],
        "fewer": demo_file(10)[1],
        "more": demo_file(30)[1],
        "badoff": small_labels[:28] + struct.pack("<I", 0x7FFFFFF0) + small_labels[32:],
        "empty": b"",
        "nozero": small_labels.rstrip(b"\0") + b"Z",
    }
    for name, data in variants.items():
        write(f"{root}/labs/{name}/X.bin", small)
        write(f"{root}/labs/{name}/Labels.bin", data)
    write(f"{root}/labs/dir/X.bin", small)
    os.makedirs(f"{root}/labs/dir/Labels.bin", exist_ok=True)

    # Character tables.
    write(f"{root}/tables/badlines.txt", b"garbage\r\n0x01\r\n0xZZ\t0x41\r\n\t\t\r\n0x100\t0x41\r\n")
    write(f"{root}/tables/dup.txt", b"0x01\t0x41\t#a\r\n0x01\t0x42\t#b\r\n0x02\t0x41\t#c\r\n")
    write(f"{root}/tables/zero.txt", b"0x00\t0x41\t#zero\r\n0x41\t0x00\t#to zero\r\n")
    write(f"{root}/tables/empty.txt", b"")
    write(f"{root}/tables/swap.txt", b"0x61\t0x62\t#a to b\r\n0x62\t0x61\t#b to a\r\n")
    os.makedirs(f"{root}/tables/adir.txt", exist_ok=True)

    # Translations: an old and a new original and a translation of the old one.
    old_e = [(f"KEY_{i:02d}", f"Text {i}") for i in range(12)]
    new_e = [e for e in old_e if e[0] not in ("KEY_03", "KEY_07")]
    new_e = [(k, t + " (new)" if k in ("KEY_01", "KEY_05") else t) for k, t in new_e]
    new_e.insert(4, ("KEY_20", "Added 20"))
    new_e.append(("KEY_21", "Added 21"))
    new_e.reverse()
    pol = [(k, f"Tekst {k[-2:]} \u0142\u0119" if k != "KEY_09" else t) for k, t in old_e]

    def lf(entries, trailing=b""):
        return language_file([DEMO.label_hash(k) for k, _ in entries],
                             [t.encode("cp1250") for _, t in entries], trailing=trailing)
    write(f"{root}/trans/old/English.bin", lf(old_e))
    write(f"{root}/trans/new/English.bin", lf(new_e, trailing=b"NEWTRAIL"))
    write(f"{root}/trans/Polish.bin", lf(pol))
    write(f"{root}/trans/new/Labels.bin", language_file(
        [DEMO.label_hash(k) for k, _ in new_e], [k.encode() for k, _ in new_e]))

    # Text exchange files, from the old export, then damaged.
    def run(*args):
        return subprocess.run([old_lexinor, *args], check=True, capture_output=True).stdout
    good = run("export", f"{root}/lang/Demo_English.bin", "-")
    write(f"{root}/txt/good.txt", good)
    lines = good.split(b"\r\n")[:-1]
    changed = b"".join(l + b" CHANGED\r\n" for l in lines)
    write(f"{root}/txt/changed.txt", changed)
    write(f"{root}/txt/lf.txt", good.replace(b"\r\n", b"\n"))
    write(f"{root}/txt/mixed.txt", changed.replace(b"\r\n", b"\n", 3))
    write(f"{root}/txt/bom.txt", b"\xef\xbb\xbf" + changed)
    write(f"{root}/txt/partial.txt", b"".join(l + b" P\r\n" for l in lines[5:9]))
    write(f"{root}/txt/dup.txt", changed + lines[3] + b" AGAIN\r\n")
    write(f"{root}/txt/extra.txt", changed + b"301\tNOPE\tno such entry\r\n")
    write(f"{root}/txt/zeroid.txt", b"0\tX\tzero\r\n" + changed)
    write(f"{root}/txt/badid.txt", changed.replace(b"7\t", b"7x\t", 1))
    write(f"{root}/txt/negid.txt", b"-1\tX\tneg\r\n" + changed)
    write(f"{root}/txt/bigid.txt", b"99999999999999999999\tX\tbig\r\n" + changed)
    write(f"{root}/txt/empty.txt", b"")
    write(f"{root}/txt/noeol.txt", changed[:-2])
    write(f"{root}/txt/lonecr.txt", changed.replace(b" CHANGED\r\n", b" CH\rANGED\r\n", 2))
    write(f"{root}/txt/notab.txt", changed.replace(b"\t", b" ", 2))
    write(f"{root}/txt/onetab.txt", b"1\tonly\r\n2\tX\ttwo\r\n")
    write(f"{root}/txt/moretabs.txt", b"1\tX\ta\tb\tc\r\n")
    write(f"{root}/txt/blank.txt", changed + b"\r\n")
    write(f"{root}/txt/utf8.txt", changed.replace(b"CHANGED", "\u00e9\u00fc\u0142".encode(), 5))
    write(f"{root}/txt/utf8_cp.txt", changed.replace(b"CHANGED", "\u00e9\u00fc".encode()))
    write(f"{root}/txt/badutf8.txt", changed.replace(b"CHANGED", b"\xc3\x28\xff", 1))
    write(f"{root}/txt/highbytes.txt", changed.replace(b"CHANGED", b"\xe9\x01\x9f"))
    write(f"{root}/txt/hugeline.txt", b"1\tX\t" + b"z" * 100000 + b"\r\n")
    write(f"{root}/txt/nul.txt", changed.replace(b"CHANGED", b"CH\0NGED", 1))
    write(f"{root}/txt/onlycrlf.txt", b"\r\n\r\n")
    write(f"{root}/txt/trailword.txt", changed + b"junk")
    write(f"{root}/txt/trailword_eol.txt", changed + b"junk\r\n")
    write(f"{root}/txt/midword.txt", changed.replace(b"\r\n", b"\r\njunk\r\n", 1))
    write(f"{root}/txt/tiny_ex45.txt", b"1\t0000001F\tZ\r\n2\t000000A0\tYY\r\n")
    write(f"{root}/txt/tiny_part.txt", b"2\tignored\tnew second\r\n")
    os.makedirs(f"{root}/txt/adir.txt", exist_ok=True)

    # PO files.
    po = run("export", f"{root}/trans/Polish.bin", "-", "--format", "po", "--source",
             f"{root}/trans/old/English.bin", "--language", "pl", "--codepage", "1250")
    write(f"{root}/po/pl.po", po)
    demo_po = run("export", f"{root}/lang/Demo_English.bin", "-", "--format", "po")
    write(f"{root}/po/demo.po", demo_po)
    write(f"{root}/po/demo_tr.po", demo_po.replace(b'msgstr "Event', b'msgstr "Wydarzenie'))
    pot = run("export", f"{root}/trans/new/English.bin", "-", "--format", "pot", "--codepage", "1250")
    write(f"{root}/po/new.pot", pot)
    write(f"{root}/po/fuzzy.po", demo_po.replace(b'#. ID 3\n', b'#. ID 3\n#, fuzzy\n').replace(
        b'msgstr "Time Trial"', b'msgstr "Fuzzy Trial"'))
    write(f"{root}/po/obsolete.po", demo_po + b'\n#~ msgctxt "MENU_CAREER"\n#~ msgid "Career"\n#~ msgstr "Old"\n')
    write(f"{root}/po/partial.po", b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
          b'msgctxt "MENU_GARAGE"\nmsgid "Garage"\nmsgstr "Warsztat \xc5\x82"\n')
    write(f"{root}/po/unknownctx.po", demo_po + b'\nmsgctxt "NO_SUCH"\nmsgid "x"\nmsgstr "y"\n')
    write(f"{root}/po/dupctx.po", demo_po + b'\nmsgctxt "MENU_CAREER"\nmsgid "Career"\nmsgstr "Again"\n')
    write(f"{root}/po/syntax.po", demo_po.replace(b'msgid "Garage"', b'msgid Garage"', 1))
    write(f"{root}/po/unterminated.po", demo_po.replace(b'msgstr "Garage"', b'msgstr "Garage', 1))
    write(f"{root}/po/badescape.po", demo_po.replace(b'msgstr "Garage"', b'msgstr "Gar\\qage"', 1))
    write(f"{root}/po/escapes.po", demo_po.replace(b'msgstr "Garage"', b'msgstr "G\\t\\n\\r\\\\\\"e"', 1))
    write(f"{root}/po/badutf8.po", demo_po.replace(b'msgstr "Garage"', b'msgstr "Gar\xc3\x28ge"', 1))
    write(f"{root}/po/notincp.po", demo_po.replace(b'msgstr "Garage"', "msgstr \"\u4e2d\"".encode(), 1))
    write(f"{root}/po/latin1.po", demo_po.replace(b"charset=UTF-8", b"charset=ISO-8859-1"))
    write(f"{root}/po/noheader.po", demo_po.split(b"\n\n", 1)[1])
    write(f"{root}/po/plural.po", demo_po + b'\nmsgctxt "P"\nmsgid "one"\nmsgid_plural "many"\nmsgstr[0] "a"\nmsgstr[1] "b"\n')
    write(f"{root}/po/crlf.po", demo_po.replace(b"\n", b"\r\n"))
    write(f"{root}/po/bom.po", b"\xef\xbb\xbf" + demo_po)
    write(f"{root}/po/empty.po", b"")
    write(f"{root}/po/multiline.po", demo_po.replace(b'msgstr "Garage"', b'msgstr ""\n"Gar"\n"age 2"', 1))
    write(f"{root}/po/truncated.po", demo_po[:len(demo_po) // 2])
    write(f"{root}/po/emptystr.po", demo_po.replace(b'msgstr "Garage"', b'msgstr ""', 1))
    write(f"{root}/po/hashctx.po", b'msgctxt "0000001F"\nmsgid "A"\nmsgstr "AA"\n')


RECORD_SIZE = 3216
SLOT3 = 1678864 + 3 * RECORD_SIZE


def build_carsetta(root, old_carsetta, old_demo):
    """The Carsetta inputs under root, made with the old carsetta-demo and carsetta-cli."""
    def cli(*args, stdin=None):
        return subprocess.run([old_carsetta, *args], check=True, capture_output=True,
                              input=stdin).stdout
    subprocess.run([old_demo, f"{root}/g_comp", f"{root}/kestrel.u1car"], check=True,
                   capture_output=True)
    lzc = f"{root}/g_comp/GLOBAL/GlobalB.lzc"
    expanded = cli("decompress", lzc, "-")
    compressed = open(lzc, "rb").read()

    def game(name, data=None, journal=None):
        os.makedirs(f"{root}/{name}/GLOBAL", exist_ok=True)
        if data is not None:
            write(f"{root}/{name}/GLOBAL/GlobalB.lzc", data)
        if journal is not None:
            write(f"{root}/{name}/GLOBAL/GlobalB.lzc.undo", journal)

    game("g_exp", expanded)
    game("g_trunc", expanded[:SLOT3 + 100])
    game("g_short", expanded[:1000])
    game("g_empty", b"")
    game("g_badjdlz", compressed[:4] + b"\x03" + compressed[5:])
    game("g_cuts", compressed[:len(compressed) // 2])
    game("g_hugesize", compressed[:8] + struct.pack("<I", 0xFFFFFFF0) + compressed[12:])
    game("g_none")
    os.makedirs(f"{root}/g_dir/GLOBAL/GlobalB.lzc", exist_ok=True)
    os.makedirs(f"{root}/g_nofolder", exist_ok=True)

    # An installed game, then a second install of a retuned record, one changed by hand since,
    # and one whose journal is damaged or a directory.
    shutil.copytree(f"{root}/g_exp", f"{root}/g_inst")
    cli("install", f"{root}/g_inst", f"{root}/kestrel.u1car")
    tuned = cli("unpack", f"{root}/kestrel.u1car", "-")
    retuned = tuned[:1000] + b"XY" + tuned[1002:]
    write(f"{root}/retuned.bin", retuned)
    write(f"{root}/retuned.u1car", cli("pack", "-", "3", "-", stdin=retuned))
    shutil.copytree(f"{root}/g_inst", f"{root}/g_inst2")
    cli("install", f"{root}/g_inst2", f"{root}/retuned.u1car")
    shutil.copytree(f"{root}/g_inst", f"{root}/g_hand")
    data = bytearray(open(f"{root}/g_hand/GLOBAL/GlobalB.lzc", "rb").read())
    data[SLOT3 + 2000:SLOT3 + 2008] = b"HANDMADE"
    write(f"{root}/g_hand/GLOBAL/GlobalB.lzc", bytes(data))
    journal = open(f"{root}/g_inst/GLOBAL/GlobalB.lzc.undo", "rb").read()
    game("g_dmgj", open(f"{root}/g_inst/GLOBAL/GlobalB.lzc", "rb").read(),
         journal[:5000] + b"Z" + journal[5001:])
    game("g_shortj", expanded, journal[:10])
    game("g_emptyj", expanded, b"")
    game("g_dirj", expanded)
    os.makedirs(f"{root}/g_dirj/GLOBAL/GlobalB.lzc.undo", exist_ok=True)
    game("g_ro", expanded)
    game("g_rodir", compressed)

    # Car records and car files.
    other = (b"OTHER\0" + bytes(58) + b"other_model\0" + bytes(20) + b"other_body\0" + bytes(85)
             + b"Other Car\0")
    other += bytes(RECORD_SIZE - len(other))
    write(f"{root}/other.bin", other)
    write(f"{root}/tuned.bin", tuned)
    write(f"{root}/short.bin", other[:100])
    write(f"{root}/long.bin", other + b"!")
    write(f"{root}/empty.bin", b"")
    notext = bytes([0x41]) * RECORD_SIZE
    write(f"{root}/notext.bin", notext)
    for slot in (3, 5, 9, 1024, 4294967295):
        write(f"{root}/other{slot}.u1car", cli("pack", f"{root}/other.bin", str(slot), "-"))
    write(f"{root}/notext3.u1car", cli("pack", f"{root}/notext.bin", "3", "-"))
    kestrel = open(f"{root}/kestrel.u1car", "rb").read()
    write(f"{root}/short.u1car", kestrel[:39])
    write(f"{root}/header.u1car", kestrel[:40])
    write(f"{root}/badmagic.u1car", b"CFG2" + kestrel[4:])
    write(f"{root}/garbage.u1car", kestrel[:40] + bytes(range(256)) * 4)
    write(f"{root}/cut.u1car", kestrel[:40 + (len(kestrel) - 40) // 2])
    write(f"{root}/trail.u1car", kestrel + b"\xa4" * 64)
    write(f"{root}/empty.u1car", b"")
    os.makedirs(f"{root}/adir.u1car", exist_ok=True)

    # Whole JDLZ archives.
    archive = cli("compress", f"{root}/other.bin", "-")
    write(f"{root}/other.jdlz", archive)
    write(f"{root}/game.jdlz", compressed)
    write(f"{root}/badver.jdlz", archive[:4] + b"\x01" + archive[5:])
    write(f"{root}/badmagic.jdlz", b"JDLY" + archive[4:])
    write(f"{root}/cut.jdlz", archive[:len(archive) - 3])
    write(f"{root}/header.jdlz", archive[:16])
    write(f"{root}/short.jdlz", archive[:10])
    write(f"{root}/bigsize.jdlz", archive[:8] + struct.pack("<I", 0x7FFFFFFF) + archive[12:])
    write(f"{root}/smallsize.jdlz", archive[:8] + struct.pack("<I", 100) + archive[12:])
    write(f"{root}/badclen.jdlz", archive[:12] + struct.pack("<I", 0xFFFFFFFF) + archive[16:])
    write(f"{root}/longclen.jdlz", archive + b"extra")
    write(f"{root}/baddist.jdlz", archive[:16] + b"\xff\xff\x0f\x00" + archive[20:])
