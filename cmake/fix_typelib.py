#!/usr/bin/env python3
"""Sets in a finished type library (MSFT format, as widl writes it) what the
IDL compiler cannot write:

  --blank-names ENUM   members of ENUM written as ENUM_Word_Word take the
                       name "Word Word" (the IDL cannot hold a blank);
  --type-versions      every type takes the library's version;
  --nonextensible-events
                       every dispinterface that is not the dispatch half of a
                       dual interface is marked nonextensible.

Always: a coclass marked appobject is also creatable and predeclared
(the IDL compiler has no predeclid).

The file is rewritten in place. New names are appended to the name table
(with their hash, so look-ups by name find them) and everything behind the
table moves by their size; nothing else of the library changes.

Usage: fix_typelib.py LIB.tlb [--blank-names ENUM]... [--type-versions]
                              [--nonextensible-events]
"""
import argparse
import struct
import sys

TKIND_ENUM, TKIND_DISPATCH, TKIND_COCLASS = 0, 4, 5
TYPEFLAG_FAPPOBJECT, TYPEFLAG_FCANCREATE, TYPEFLAG_FPREDECLID = 0x1, 0x2, 0x8
TYPEFLAG_FDUAL, TYPEFLAG_FNONEXTENSIBLE = 0x40, 0x80
HEADER_SIZE = 0x54
SEGMENTS = 15
SEG_NAMEHASH, SEG_NAME = 6, 7
TYPEINFO_SIZE = 0x64


class Fail(Exception):
    pass


def i32(data, off):
    return struct.unpack_from("<i", data, off)[0]


def put32(data, off, value):
    struct.pack_into("<i", data, off, value)


# The platform's name-hash weights of the characters names may hold: letters
# without case, and W and Y weigh as V and U.
_WEIGHT = {c: c for c in range(0x20, 0x7F)}
_WEIGHT.update({c: c - 0x20 for c in range(0x61, 0x7B)})
_WEIGHT.update({ord("W"): ord("V"), ord("w"): ord("V"), ord("Y"): ord("U"), ord("y"): ord("U")})


def name_hash(text):
    """The 16-bit hash of a name in the name table (LHashValOfNameSys of the
    library's locale 0, low word)."""
    value = 0x0DEADBEE
    for ch in text.encode("ascii"):
        if not (ch == 0x20 or ch == 0x5F or chr(ch).isalnum()):
            raise Fail("no hash weight for %r in %r" % (chr(ch), text))
        value = (37 * value + _WEIGHT[ch]) & 0xFFFFFFFF
    return (value % 65599) & 0xFFFF


class TypeLib:
    def __init__(self, data):
        self.data = bytearray(data)
        d = self.data
        if d[:4] != b"MSFT":
            raise Fail("not an MSFT type library")
        self.ntypes = i32(d, 0x20)
        pos = HEADER_SIZE + (4 if i32(d, 0x14) & 0x100 else 0)
        self.offsets_at = pos
        self.segdir = pos + 4 * self.ntypes
        self.check_hashes()

    def segment(self, index):
        at = self.segdir + 16 * index
        return i32(self.data, at), i32(self.data, at + 4)

    def typeinfo(self, index):
        base, _ = self.segment(0)
        return base + i32(self.data, self.offsets_at + 4 * index)

    def name_at(self, offset):
        base, _ = self.segment(SEG_NAME)
        at = base + offset
        length = self.data[at + 8]
        return self.data[at + 12:at + 12 + length].decode("ascii")

    def names(self):
        base, size = self.segment(SEG_NAME)
        off = 0
        while off < size:
            length = self.data[base + off + 8]
            yield off, self.data[base + off + 12:base + off + 12 + length].decode("ascii")
            off += (length + 15) & ~3

    def check_hashes(self):
        # The hash above must be the one the library was written with.
        base, _ = self.segment(SEG_NAME)
        for off, text in self.names():
            stored = struct.unpack_from("<H", self.data, base + off + 10)[0]
            if stored != name_hash(text):
                raise Fail("name hash of %r differs (%04x, computed %04x)" % (text, stored, name_hash(text)))

    def types(self):
        for index in range(self.ntypes):
            at = self.typeinfo(index)
            yield at, self.name_at(i32(self.data, at + 0x34))

    def add_name(self, text):
        """Appends a name to the name table; returns its offset."""
        d = self.data
        base, size = self.segment(SEG_NAME)
        raw = text.encode("ascii")
        if len(raw) > 255:
            raise Fail("name too long: %r" % text)
        h = name_hash(text)
        entry = bytearray(struct.pack("<iiBBH", -1, -1, len(raw), 0, h) + raw)
        while len(entry) % 4:
            entry.append(0x57)
        insert = base + size
        # Everything from the end of the name table on moves by len(entry).
        delta = len(entry)
        for seg in range(SEGMENTS):
            at = self.segdir + 16 * seg
            off = i32(d, at)
            if off != -1 and off >= insert:
                put32(d, at, off + delta)
        for index in range(self.ntypes):
            at = self.typeinfo(index)
            if at >= insert:
                raise Fail("type table behind the name table")
            mem = i32(d, at + 4)
            if mem >= insert:
                put32(d, at + 4, mem + delta)
        put32(d, self.segdir + 16 * SEG_NAME + 4, size + delta)
        d[insert:insert] = entry
        # Chain it into its hash bucket.
        hash_base, _ = self.segment(SEG_NAMEHASH)
        bucket = hash_base + 4 * (h & 0x7F)
        put32(d, insert + 4, i32(d, bucket))
        put32(d, bucket, size)
        put32(d, 0x30, i32(d, 0x30) + 1)
        put32(d, 0x34, i32(d, 0x34) + len(raw))
        return size

    def blank_names(self, enum):
        found = False
        for at, name in self.types():
            if name != enum or (i32(self.data, at) & 0xF) != TKIND_ENUM:
                continue
            found = True
            mem = i32(self.data, at + 4)
            count = i32(self.data, at + 0x18)
            funcs, vars_ = count & 0xFFFF, (count >> 16) & 0xFFFF
            info = i32(self.data, mem)
            prefix = enum + "_"
            renamed = 0
            for i in range(vars_):
                slot = mem + info + (2 * funcs + vars_ + i + 1) * 4
                old = self.name_at(i32(self.data, slot))
                if not old.startswith(prefix):
                    raise Fail("%s.%s does not start with %s" % (enum, old, prefix))
                new = old[len(prefix):].replace("_", " ")
                offset = self.add_name(new)
                # add_name may have moved the member data.
                mem = i32(self.data, at + 4)
                slot = mem + info + (2 * funcs + vars_ + i + 1) * 4
                put32(self.data, slot, offset)
                renamed += 1
            if not renamed:
                raise Fail("enumeration %s has no members" % enum)
        if not found:
            raise Fail("no enumeration %s" % enum)

    def type_versions(self):
        version = i32(self.data, 0x18)
        for at, _ in self.types():
            put32(self.data, at + 0x38, version)

    def nonextensible_events(self):
        for at, _ in self.types():
            kind = i32(self.data, at) & 0xF
            flags = i32(self.data, at + 0x30)
            if kind == TKIND_DISPATCH and not flags & TYPEFLAG_FDUAL:
                put32(self.data, at + 0x30, flags | TYPEFLAG_FNONEXTENSIBLE)

    def predeclared_appobjects(self):
        for at, _ in self.types():
            kind = i32(self.data, at) & 0xF
            flags = i32(self.data, at + 0x30)
            if kind == TKIND_COCLASS and flags & TYPEFLAG_FAPPOBJECT:
                put32(self.data, at + 0x30, flags | TYPEFLAG_FCANCREATE | TYPEFLAG_FPREDECLID)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("tlb")
    p.add_argument("--blank-names", action="append", default=[], metavar="ENUM")
    p.add_argument("--type-versions", action="store_true")
    p.add_argument("--nonextensible-events", action="store_true")
    args = p.parse_args(argv)
    try:
        with open(args.tlb, "rb") as f:
            lib = TypeLib(f.read())
        for enum in args.blank_names:
            lib.blank_names(enum)
        lib.predeclared_appobjects()
        if args.type_versions:
            lib.type_versions()
        if args.nonextensible_events:
            lib.nonextensible_events()
        TypeLib(lib.data)  # reads back whole
    except (Fail, UnicodeError, struct.error, IndexError) as e:
        print("fix_typelib: %s: %s" % (args.tlb, e), file=sys.stderr)
        return 1
    with open(args.tlb, "wb") as f:
        f.write(lib.data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
