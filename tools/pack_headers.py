#!/usr/bin/env python3
"""Packs a linked PE image's headers into as few file-alignment units as they need: the PE
header right after the 64-byte DOS header (the loader reads only its e_magic and e_lfanew,
so the linker's DOS stub goes), the sections' raw data moved down by the room freed, and
the checksum recomputed when the image has one. Where the headers still overrun a unit,
trailing data directories that are all zero are dropped, never one in use.

Usage: pack_headers.py FILE   (rewritten in place; exits 1, leaving FILE as it was, when
the image is not one this tool can pack)
"""

import os
import struct
import sys

DOS_HEADER_BYTES = 0x40
SECTION_HEADER_BYTES = 40
DIRECTORY_CERTIFICATES = 4  # the only directory that holds a file offset, not an RVA
DIRECTORY_DEBUG = 6  # its entries hold file offsets of their data


class PackError(Exception):
    pass


def round_up(value, unit):
    return (value + unit - 1) // unit * unit


def checksum(data, field):
    """The PE checksum of data, with the 4 bytes at field counted as zero."""
    data = bytes(data[:field]) + b"\0\0\0\0" + bytes(data[field + 4:])
    if len(data) % 2:
        data += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16) + len(data)) & 0xFFFFFFFF


def pack(data):
    """The image's bytes with its headers packed; raises PackError for what it cannot pack."""
    data = bytes(data)

    def u16(at):
        return struct.unpack_from("<H", data, at)[0]

    def u32(at):
        return struct.unpack_from("<I", data, at)[0]

    try:
        if data[:2] != b"MZ":
            raise PackError("no MZ header")
        pe = u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PackError("no PE signature")
        coff = pe + 4
        section_count, symbols, optional_size = u16(coff + 2), u32(coff + 8), u16(coff + 16)
        optional = coff + 20
        magic = u16(optional)
        if magic not in (0x10B, 0x20B):
            raise PackError("unknown optional header magic 0x%x" % magic)
        count_at = optional + (108 if magic == 0x20B else 92)
        directories_at = count_at + 4
        file_alignment, headers_size, checksum_value = (u32(optional + 36), u32(optional + 60),
                                                        u32(optional + 64))
        directory_count = u32(count_at)
        if directories_at + 8 * directory_count != optional + optional_size or directory_count > 16:
            raise PackError("the optional header's size does not match its directories")
        directories = [struct.unpack_from("<II", data, directories_at + 8 * i)
                       for i in range(directory_count)]
        table = optional + optional_size
        sections = [bytearray(data[table + SECTION_HEADER_BYTES * i:table + SECTION_HEADER_BYTES * (i + 1)])
                    for i in range(section_count)]
        if len(data) < table + SECTION_HEADER_BYTES * section_count:
            raise PackError("the section table runs past the end of the file")
    except struct.error:
        raise PackError("the headers run past the end of the file")
    if symbols:
        raise PackError("a symbol table, which a file offset finds")
    for index in (DIRECTORY_CERTIFICATES, DIRECTORY_DEBUG):
        if index < directory_count and any(directories[index]):
            raise PackError("data directory %d, which holds file offsets" % index)
    if file_alignment < 0x200 or file_alignment & (file_alignment - 1) or headers_size % file_alignment:
        raise PackError("file alignment 0x%x, headers 0x%x" % (file_alignment, headers_size))
    for header in sections:
        raw_size, raw_offset = struct.unpack_from("<II", header, 16)
        if raw_size and raw_offset < headers_size:
            raise PackError("a section's data lies inside the headers")

    fixed = DOS_HEADER_BYTES + 4 + 20 + (directories_at - optional) + SECTION_HEADER_BYTES * section_count
    droppable = 0
    while droppable < directory_count and not any(directories[directory_count - 1 - droppable]):
        droppable += 1
    best = round_up(fixed + 8 * (directory_count - droppable), file_alignment)
    kept = directory_count
    while round_up(fixed + 8 * kept, file_alignment) > best:
        kept -= 1
    new_headers_size = round_up(fixed + 8 * kept, file_alignment)
    if new_headers_size > headers_size:
        raise PackError("the headers would grow")
    shift = headers_size - new_headers_size

    out = bytearray(data[:DOS_HEADER_BYTES])
    struct.pack_into("<I", out, 0x3C, DOS_HEADER_BYTES)
    file_header = bytearray(data[pe:optional])
    struct.pack_into("<H", file_header, 4 + 16, directories_at - optional + 8 * kept)
    out += file_header
    optional_header = bytearray(data[optional:directories_at])
    struct.pack_into("<I", optional_header, 60, new_headers_size)
    struct.pack_into("<I", optional_header, count_at - optional, kept)
    out += optional_header
    for rva, size in directories[:kept]:
        out += struct.pack("<II", rva, size)
    for header in sections:
        raw_size, raw_offset = struct.unpack_from("<II", header, 16)
        if raw_size:
            struct.pack_into("<I", header, 20, raw_offset - shift)
        out += header
    out += bytes(new_headers_size - len(out))
    out += data[headers_size:]
    if checksum_value:
        field = DOS_HEADER_BYTES + 4 + 20 + 64
        struct.pack_into("<I", out, field, checksum(out, field))
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    try:
        with open(path, "rb") as f:
            packed = pack(f.read())
        with open(path + ".packing", "wb") as f:
            f.write(packed)
        # The packed file keeps the linker's mode: a program the linker made executable.
        os.chmod(path + ".packing", os.stat(path).st_mode & 0o7777)
        os.replace(path + ".packing", path)
    except (OSError, PackError) as error:
        print("pack_headers.py: %s: %s" % (path, error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
