#!/usr/bin/env python3
"""Writes a ZIP archive record by record, so that its directory may say what its data does not.

    craft_zip.py ARCHIVE RECIPE.json

The recipe is a list of entries, written in order:
    name     entry name (UTF-8; the UTF-8 flag is set when it is not ASCII)
    text     the entry's bytes as text, or
    zeros    that many zero bytes (produced and deflated piece by piece)
    method   0 stored, 8 deflated (default 8)
    size     the uncompressed size the directory declares (default: the true one)
    crc      the check sum declared (default: the true one)
    sameAs   index of an earlier entry: this one writes no data of its own and its directory
             record points at that entry's local header
    repeat   that many entries alike, "{}" in the name standing for their number
"""
import json
import struct
import sys
import zlib

PIECE = 1 << 20


def pieces(entry):
    if "zeros" in entry:
        left = entry["zeros"]
        block = bytes(PIECE)
        while left > 0:
            n = min(left, PIECE)
            yield block[:n]
            left -= n
    else:
        yield entry.get("text", "").encode()


def main():
    archive, recipe_path = sys.argv[1], sys.argv[2]
    with open(recipe_path, encoding="utf-8") as f:
        recipe = []
        for entry in json.load(f):
            count = entry.pop("repeat", None)
            if count is None:
                recipe.append(entry)
            else:
                recipe.extend(dict(entry, name=entry["name"].format(i)) for i in range(count))
    records = []
    with open(archive, "wb") as out:
        for entry in recipe:
            name = entry["name"].encode()
            flags = 0x800 if any(b >= 0x80 for b in name) else 0
            method = entry.get("method", 8)
            if "sameAs" in entry:
                first = records[entry["sameAs"]]
                records.append(dict(first, name=name, flags=flags, size=entry.get("size", first["size"])))
                continue
            offset = out.tell()
            header_at = offset
            out.write(b"\0" * (30 + len(name)))  # the local header, filled in below
            crc = size = csize = 0
            packer = zlib.compressobj(9, zlib.DEFLATED, -15) if method == 8 else None
            for piece in pieces(entry):
                crc = zlib.crc32(piece, crc)
                size += len(piece)
                data = packer.compress(piece) if packer else piece
                out.write(data)
                csize += len(data)
            if packer:
                tail = packer.flush()
                out.write(tail)
                csize += len(tail)
            declared = entry.get("size", size)
            crc = entry.get("crc", crc)
            end = out.tell()
            out.seek(header_at)
            out.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0x21, crc, csize,
                                  declared, len(name), 0) + name)
            out.seek(end)
            records.append(dict(name=name, flags=flags, method=method, crc=crc, csize=csize, size=declared,
                                offset=offset))
        central = out.tell()
        for r in records:
            out.write(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, r["flags"], r["method"], 0, 0x21,
                                  r["crc"], r["csize"], r["size"], len(r["name"]), 0, 0, 0, 0, 0x20,
                                  r["offset"]) + r["name"])
        end = out.tell()
        count = len(records)
        if count >= 0xFFFF:  # the entry count goes into ZIP64 end records
            out.write(struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, end - central,
                                  central))
            out.write(struct.pack("<IIQI", 0x07064B50, 0, end, 1))
            count = 0xFFFF
        out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, end - central, central, 0))


if __name__ == "__main__":
    main()
