#!/usr/bin/env python3
"""Builds handmade.mdb byte by byte, apart from the program's own writer, so the
reader is shown a Jet 4 file laid out differently from what it writes:
  - a VOKT table with only some of its columns, plus one it does not know;
  - text stored as plain UCS-2, and compressed text that switches modes;
  - a memo in a long-value page that holds two values, and one chained over two pages;
  - a deleted row, and a date far outside the calendar.
Run: python3 make_handmade.py handmade.mdb
"""
import struct
import sys

PAGE = 4096


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def header():
    p = bytearray(PAGE)
    p[1] = 1
    p[4:19] = b"Standard Jet DB"
    p[0x14] = 1
    struct.pack_into("<H", p, 0x3C, 1251)
    struct.pack_into("<I", p, 0x6E, 0x419)
    p[0x18:0x18 + 128] = rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), bytes(p[0x18:0x18 + 128]))
    return p


LONG, INT, DATE, TEXT, OLE, MEMO = 4, 3, 8, 10, 11, 12


def tdef(columns, rows, system, used, free):
    """columns: (name, type, length). Fixed columns are laid out in order."""
    b = bytearray(8)
    b[0], b[1] = 2, 1
    nvar = sum(1 for c in columns if c[1] in (TEXT, MEMO, OLE))
    b += struct.pack("<IIIIB3xI8xBHHHIIII", 0, 0, rows, rows + 1, 1, 0,
                     0x53 if system else 0x4E, len(columns), nvar, len(columns), 0, 0, used, free)
    fixed_at = var_at = 0
    for n, (name, typ, length) in enumerate(columns):
        var = typ in (TEXT, MEMO, OLE)
        flags = 0x02 if var else 0x03
        b += struct.pack("<BIHHHHHBBIHH", typ, 0, n, var_at if var else 0, n,
                         0x419 if typ in (TEXT, MEMO) else 0, 0, flags, 0, 0,
                         0 if var else fixed_at, length)
        if var:
            var_at += 1
        else:
            fixed_at += length
    for name, _, _ in columns:
        u = name.encode("utf-16-le")
        b += struct.pack("<H", len(u)) + u
    b += struct.pack("<H", 0xFFFF)
    struct.pack_into("<I", b, 8, len(b) - 8)
    assert len(b) <= PAGE
    struct.pack_into("<H", b, 2, PAGE - len(b) - 8)
    return b + bytearray(PAGE - len(b))


def row(columns, values):
    """values: bytes or None per column, fixed ones already packed."""
    out = bytearray(struct.pack("<H", len(columns)))
    for (name, typ, length), v in zip(columns, values):
        if typ not in (TEXT, MEMO, OLE):
            out += v if v is not None else bytes(length)
    starts = []
    for (name, typ, length), v in zip(columns, values):
        if typ in (TEXT, MEMO, OLE):
            starts.append(len(out))
            if v is not None:
                out += v
    eod = len(out)
    out += struct.pack("<H", eod)
    for s in reversed(starts):
        out += struct.pack("<H", s)
    out += struct.pack("<H", len(starts))
    mask = bytearray((len(columns) + 7) // 8)
    for i, v in enumerate(values):
        if v is not None:
            mask[i // 8] |= 1 << (i % 8)
    return out + mask


def data_page(owner, rows, deleted=(), lval=False):
    p = bytearray(PAGE)
    p[0], p[1] = 1, 1
    if lval:
        p[4:8] = b"LVAL"
    else:
        struct.pack_into("<I", p, 4, owner)
    end = PAGE
    for i, r in enumerate(rows):
        end -= len(r)
        p[end:end + len(r)] = r
        struct.pack_into("<H", p, 14 + 2 * i, end | (0x8000 if i in deleted else 0))
    struct.pack_into("<H", p, 12, len(rows))
    struct.pack_into("<H", p, 2, end - 14 - 2 * len(rows))
    return p


def usage(first, count):
    m = bytearray(64)
    struct.pack_into("<I", m, 1, first)
    for i in range(count):
        m[5 + i // 8] |= 1 << (i % 8)
    return m


def ucs2(s):
    return s.encode("utf-16-le")


def compressed(s):
    """FF FE, then one byte a character; a NUL switches to two bytes and back."""
    out = bytearray(b"\xff\xfe")
    narrow = True
    for ch in s:
        wide = ord(ch) > 0xFF
        if wide == narrow:
            out.append(0)
            narrow = not narrow
        out += ucs2(ch) if wide else bytes([ord(ch)])
    return bytes(out)


def date(v):
    return struct.pack("<d", v)


def main(path):
    catalog = [("Id", LONG, 4), ("ParentId", LONG, 4), ("Name", TEXT, 510), ("Type", INT, 2),
               ("Flags", LONG, 4), ("LvProp", OLE, 0)]
    vokt = [("counter", LONG, 4), ("TimeGetTrain", DATE, 8), ("DateGetTrain", DATE, 8),
            ("MiddleWagon", TEXT, 100), ("Extra", TEXT, 100), ("pressureJ", MEMO, 0),
            ("modeJ", MEMO, 0), ("bin_length", TEXT, 100)]
    # Pages: 0 header, 1 usage maps, 2 catalogue definition, 3 catalogue rows,
    # 4 VOKT definition, 5 long values (two in one page), 6-7 a chained memo, 8 VOKT rows.
    curve = "5,10 5,12 flow 3 4 endflow  nm 7,90 7,91 endnm " + "Ж" + "6,00 " * 900
    piece = compressed(curve)
    cut = 3000
    modes = [compressed("19*Отпуск 22 "), ucs2("5 6 19*Торможение ")]

    maps = data_page(0, [usage(0, 9), usage(3, 1), usage(0, 0), usage(8, 1), usage(0, 0)])
    cat_rows = data_page(2, [
        row(catalog, [struct.pack("<i", 2), bytes(4), ucs2("MSysObjects"), struct.pack("<h", 1),
                      struct.pack("<I", 0x80000002), None]),
        row(catalog, [struct.pack("<i", 4), bytes(4), compressed("VOKT"), struct.pack("<h", 1),
                      bytes(4), None]),
    ])
    lval_two = data_page(0, modes, lval=True)
    chain_1 = data_page(0, [struct.pack("<I", 7 << 8) + piece[:cut]], lval=True)
    chain_2 = data_page(0, [struct.pack("<I", 0) + piece[cut:]], lval=True)

    def memo_in_page(length, page, rownum, flag):
        return struct.pack("<III", length | flag, page << 8 | rownum, 0)

    rows = [
        row(vokt, [struct.pack("<i", 1), date(0.6076388888888889), date(46007.0), ucs2("Вагон 7"),
                   compressed("лишнее"), memo_in_page(len(piece), 6, 0, 0),
                   memo_in_page(len(modes[1]), 5, 1, 0x40000000), compressed("3")]),
        row(vokt, [struct.pack("<i", 2), None, date(1.0), ucs2("удалённая"), None, None, None, None]),
        row(vokt, [struct.pack("<i", 3), date(0.5), date(1e10), compressed("A\u0416B"), None,
                   struct.pack("<III", len(modes[0]) | 0x80000000, 0, 0) + modes[0],
                   memo_in_page(len(modes[0]), 5, 0, 0x40000000), None]),
    ]
    vokt_rows = data_page(4, rows, deleted={1})

    pages = [header(), maps, tdef(catalog, 2, True, 1 << 8 | 1, 1 << 8 | 2), cat_rows,
             tdef(vokt, 2, False, 1 << 8 | 3, 1 << 8 | 4), lval_two, chain_1, chain_2, vokt_rows]
    with open(path, "wb") as f:
        for p in pages:
            assert len(p) == PAGE
            f.write(p)


if __name__ == "__main__":
    main(sys.argv[1])
