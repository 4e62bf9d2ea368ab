#!/usr/bin/env python3
"""The release checks must catch what they check for: each test damages one property of a
real executable, as a faulty build would, and expects exactly that check to fail. The
header packing the build runs after linking (tools/pack_headers.py) is tested here too,
on the layout the linker writes, rebuilt from the real executables.

Usage: test_pe_check.py PE32-EXE PE32+-EXE
"""

import os
import struct
import sys
import unittest

import pe_check

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import pack_headers  # noqa: E402

FORBIDDEN = ["/work/", "/usr/", "/build/"]
IMAGES = {}


def is_pe32_plus(data):
    try:
        header = struct.unpack_from("<I", data, 0x3C)[0]
        return struct.unpack_from("<H", data, header + 24)[0] == 0x20B
    except struct.error:
        return False


def failed(data, machine, shipped=True):
    # The PE32+ takes the shipped program's checks but for its size, which only the
    # shipped PE32 is held to.
    plus = is_pe32_plus(bytes(data))
    return sorted(name for name, passed, _ in pe_check.check(bytes(data), machine, shipped, FORBIDDEN)
                  if not passed and not (name == "size" and plus))


class Damage:
    """Offsets of the fields the tests change, found with the checker's own reader."""

    def __init__(self, data):
        self.data = bytearray(data)
        self.image = pe_check.Image(bytes(data))

    def put16(self, offset, value):
        struct.pack_into("<H", self.data, offset, value)

    def put32(self, offset, value):
        struct.pack_into("<I", self.data, offset, value)

    def grow(self, name, extra=0x200):
        """Gives section name extra bytes of zeros at the end of its raw data, moving the
        raw data of the sections after it, so that a word can be added where the linker
        left no room."""
        header = self.image.section_headers[name]
        raw_size, raw_offset = struct.unpack_from("<II", self.data, header + 16)
        end = raw_offset + raw_size
        self.data[end:end] = bytes(extra)
        self.put32(header + 16, raw_size + extra)
        for other in self.image.section_headers.values():
            offset = struct.unpack_from("<I", self.data, other + 20)[0]
            if other != header and offset >= end:
                self.put32(other + 20, offset + extra)
        self.image = pe_check.Image(bytes(self.data))


def linker_layout(data):
    """The image as the linker writes it: a 64-byte DOS stub before the PE header, all 16
    data directories, and headers of 0x400 bytes; a checksum, if set, that is not the
    packed image's."""
    image = pe_check.Image(bytes(data))
    table = image.optional + struct.unpack_from("<H", data, image.pe + 4 + 16)[0]
    count_at = image.optional + (108 if image.magic == 0x20B else 92)
    extra = 8 * (16 - image.u32(count_at))
    headers = bytearray(data[:0x40]) + bytes(0x40) + data[image.pe:table] + bytes(extra)
    struct.pack_into("<I", headers, 0x3C, 0x80)
    shift = 0x80 - image.pe
    struct.pack_into("<H", headers, 0x80 + 4 + 16, table - image.optional + extra)
    struct.pack_into("<I", headers, count_at + shift, 16)
    struct.pack_into("<I", headers, image.optional + shift + 60, 0x400)
    if image.checksum:
        struct.pack_into("<I", headers, image.optional + shift + 64, image.checksum ^ 0xFFFF)
    for i in range(image.section_count):
        header = bytearray(data[table + 40 * i:table + 40 * (i + 1)])
        raw_size, raw_offset = struct.unpack_from("<II", header, 16)
        if raw_size:
            struct.pack_into("<I", header, 20, raw_offset + 0x200)
        headers += header
    return headers + bytes(0x400 - len(headers)) + data[0x200:]


class ReleaseChecks(unittest.TestCase):
    def each(self, real=False):
        for machine, data in IMAGES.items():
            with self.subTest(machine=machine):
                d = Damage(data)
                if not real:
                    # Any damage breaks the checksum: the images to damage carry none (no
                    # fault), so that each damage fails its own check alone.
                    d.put32(d.image.optional + 64, 0)
                yield machine, d

    def test_the_real_executables_pass(self):
        for machine, d in self.each(real=True):
            self.assertEqual(failed(d.data, machine), [])

    def test_the_other_machine_fails(self):
        for machine, d in self.each():
            other = "i386" if machine == "x86-64" else "x86-64"
            self.assertEqual(failed(d.data, other), ["machine"])

    def test_an_entry_point_other_than_the_programs_own_fails(self):
        for machine, d in self.each():
            at = d.image.image_base + d.image.entry
            own = "                0x%x                RzStartup\n" % at
            results = pe_check.check(bytes(d.data), machine, False, (), ("RzStartup", own))
            self.assertEqual([n for n, ok, _ in results if not ok], [])
            # The runtime's own start-up code as the entry: the search is restricted too late.
            d.put32(d.image.optional + 16, d.image.entry + 16)
            results = pe_check.check(bytes(d.data), machine, False, (), ("RzStartup", own))
            self.assertEqual([n for n, ok, _ in results if not ok], ["entry"])
            results = pe_check.check(bytes(d.data), machine, False, (), ("RzStartup", ""))
            self.assertEqual([n for n, ok, _ in results if not ok], ["entry"])

    def test_a_console_subsystem_fails(self):
        for machine, d in self.each():
            d.put16(d.image.optional + 68, 3)
            self.assertEqual(failed(d.data, machine), ["subsystem"])

    def test_missing_aslr_or_dep_marks_fail(self):
        for machine, d in self.each():
            flags = d.image.dll_characteristics
            d.put16(d.image.optional + 70, flags & ~pe_check.DYNAMIC_BASE)
            self.assertEqual(failed(d.data, machine), ["aslr"])
            d.put16(d.image.optional + 70, flags & ~pe_check.NX_COMPAT)
            self.assertEqual(failed(d.data, machine), ["dep"])

    def test_a_missing_terminal_server_or_no_handlers_mark_fails(self):
        for machine, d in self.each():
            flags = d.image.dll_characteristics
            d.put16(d.image.optional + 70, flags & ~pe_check.TERMINAL_SERVER_AWARE)
            self.assertEqual(failed(d.data, machine), ["tsaware"])
            if machine == "i386":  # a PE32+ has no such mark to lack
                d.put16(d.image.optional + 70, flags & ~pe_check.NO_SEH)
                self.assertEqual(failed(d.data, machine), ["no-seh"])

    def test_a_pe32_stack_committed_in_part_fails(self):
        for machine, d in self.each():
            if machine == "i386":  # its code makes no stack probes
                d.put32(d.image.optional + 76, 0x1000)
                self.assertEqual(failed(d.data, machine), ["stack-committed"])

    def test_writable_or_missing_constant_data_fails(self):
        for machine, d in self.each():
            header = d.image.section_headers[".rdata"]
            flags = d.image.section_flags[".rdata"]
            d.put32(header + 36, flags | pe_check.SCN_MEM_WRITE)
            self.assertEqual(failed(d.data, machine), ["read-only-data"])
            d.put32(header + 36, flags)
            d.data[header:header + 6] = b".rdat_"
            self.assertEqual(failed(d.data, machine), ["imports-in-rdata", "read-only-data"])

    def test_stripped_relocations_fail_aslr(self):
        for machine, d in self.each():
            d.put16(d.image.pe + 4 + 18, d.image.characteristics | pe_check.FILE_RELOCS_STRIPPED)
            self.assertEqual(failed(d.data, machine), ["aslr"])

    def test_a_runtime_dll_import_fails(self):
        for machine, d in self.each():
            at = bytes(d.data).find(b"KERNEL32.dll\0")
            self.assertGreater(at, 0)
            d.data[at:at + 12] = b"libgcc_s.dll"  # the same length, so nothing else moves
            self.assertEqual(failed(d.data, machine), ["imports"])

    def test_import_glue_left_in_fails(self):
        # One word more in the import section, pointing at the first descriptor, as each
        # function's member of an import library brings when the linker keeps it.
        for machine, d in self.each():
            rva = d.image.directory(1)[0]
            for name, start, size, raw_offset, raw_size in d.image.sections:
                if start <= rva < start + size:
                    header = d.image.section_headers[name]
                    virtual_size = d.image.u32(header + 8)
                    if virtual_size + 4 > raw_size:
                        d.grow(name)
                    d.put32(header + 8, virtual_size + 4)
                    d.put32(raw_offset + virtual_size, rva)
            self.assertEqual(failed(d.data, machine), ["import-glue"])

    def test_a_resource_in_another_language_fails(self):
        for machine, d in self.each():
            picture = [r for r in d.image.resources() if r[0] != pe_check.RT_MANIFEST][0]
            d.put32(picture[3], 1031)
            self.assertEqual(failed(d.data, machine), ["resource-language"])

    def test_a_manifest_in_another_language_or_missing_fails(self):
        for machine, d in self.each():
            manifest = [r for r in d.image.resources() if r[0] == pe_check.RT_MANIFEST][0]
            d.put32(manifest[3], 1031)
            self.assertEqual(failed(d.data, machine), ["manifest", "resource-language"])
            d.put32(manifest[3], 1033)
            at = bytes(d.data).find(manifest[4])
            d.data[at:at + 1] = b"#"  # no longer XML
            self.assertEqual(failed(d.data, machine), ["manifest"])

    def test_a_manifest_that_asks_for_elevation_fails(self):
        given = b'level="asInvoker" uiAccess="false"'
        for machine, d in self.each():
            manifest = [r for r in d.image.resources() if r[0] == pe_check.RT_MANIFEST][0]
            self.assertIn(given, manifest[4])
            at = bytes(d.data).find(manifest[4]) + manifest[4].find(given)
            # Padded with blanks to the same length, so the XML stays whole and nothing moves.
            for level in (b'level="highestAvailable"', b'level="requireAdministrator"'):
                d.data[at:at + len(given)] = level.ljust(len(given))
                self.assertEqual(failed(d.data, machine), ["manifest"])

    def test_a_manifest_without_each_entry_of_its_settings_fails(self):
        # Each damage changes one entry in place to a value of the same length, so the XML
        # stays whole and nothing moves.
        damages = [
            (b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9b}"),
            (b"{4a2f28e3-53b9", b"{4a2f28e3-53b8"),
            (b"{1f676c76-80e1", b"{1f676c76-80e2"),
            (b">true/pm<", b">true   <"),
            (b"SMI/2005/WindowsSettings\">true/pm", b"SMI/2006/WindowsSettings\">true/pm"),
            (b">PerMonitorV2<", b">PerMonitor  <"),
            (b">true</longPathAware>", b">no  </longPathAware>"),
            (b'version="6.0.0.0"', b'version="5.8.0.0"'),
            (b'publicKeyToken="6595b64144ccf1df"', b'publicKeyToken="6595b64144ccf1de"'),
            (b"<dependency>", b"<dependencx>"),
        ]
        for machine, d in self.each():
            manifest = [r for r in d.image.resources() if r[0] == pe_check.RT_MANIFEST][0]
            start = bytes(d.data).find(manifest[4])
            for given, damaged in damages:
                with self.subTest(given=given):
                    self.assertEqual(len(given), len(damaged))
                    at = manifest[4].find(given)
                    self.assertGreaterEqual(at, 0)
                    if given == b"<dependency>":  # the closing tag too, so the XML stays whole
                        end = manifest[4].find(b"</dependency>") + 2
                        d.data[start + end:start + end + 10] = b"dependencx"
                    d.data[start + at:start + at + len(given)] = damaged
                    self.assertEqual(failed(d.data, machine), ["manifest"])
                    d.data[start:start + len(manifest[4])] = manifest[4]

    def test_debug_sections_a_symbol_table_and_build_paths_fail_the_shipped_program(self):
        for machine, d in self.each():
            section = d.image.optional + struct.unpack_from("<H", d.data, d.image.pe + 4 + 16)[0]
            original = bytes(d.data[section:section + 8])
            d.data[section:section + 8] = b".debug_i"
            self.assertEqual(failed(d.data, machine), ["no-debug-info"])
            self.assertEqual(failed(d.data, machine, shipped=False), [])
            d.data[section:section + 8] = original
            d.put32(d.image.pe + 4 + 8, 0x400)  # a symbol table pointer and count
            d.put32(d.image.pe + 4 + 12, 1)
            self.assertEqual(failed(d.data, machine), ["stripped"])
            d.put32(d.image.pe + 4 + 8, 0)
            d.put32(d.image.pe + 4 + 12, 0)
            for path in FORBIDDEN:
                # Written over the last section's padding, so that the file keeps its size.
                named = bytearray(d.data)
                text = b"C:" + path.encode() + b"x.cpp"
                named[-len(text):] = text
                self.assertEqual(failed(named, machine), ["no-build-paths"])

    def test_a_shipped_program_over_64_kib_fails(self):
        for machine, d in self.each():
            if machine != "i386":
                continue
            padded = d.data + bytes(pe_check.SHIPPED_MAX_BYTES - len(d.data))
            self.assertEqual(failed(padded, machine), [])
            self.assertEqual(failed(padded + b"\0", machine), ["size"])
            self.assertEqual(failed(padded + b"\0", machine, shipped=False), [])

    def test_unpacked_headers_imports_outside_the_constant_data_or_a_wrong_checksum_fail(self):
        for machine, d in self.each():
            # The linker's layout is 0x200 bytes longer, which may take it past the size
            # limit too: that check is not the one shown here.
            unpacked = failed(linker_layout(d.data), machine)
            self.assertEqual([f for f in unpacked if f != "size"], ["packed-headers"])
            # One section more than the headers hold.
            damaged = Damage(d.data)
            damaged.put16(d.image.pe + 4 + 2, d.image.section_count + 1)
            self.assertIn("packed-headers", failed(damaged.data, machine))
            # The constant data ending before the import tables, which a section of their
            # own would then hold.
            damaged = Damage(d.data)
            header = d.image.section_headers[".rdata"]
            damaged.put32(header + 8, d.image.directory(1)[0] - d.image.u32(header + 12))
            self.assertEqual(failed(damaged.data, machine), ["imports-in-rdata"])
            field = d.image.optional + 64
            right = pack_headers.checksum(d.data, field)
            for value, fails in [(right, []), (right ^ 0x100, ["checksum"]), (right + 1, ["checksum"])]:
                d.put32(field, value)
                self.assertEqual(failed(d.data, machine), fails, hex(value))

    def test_packing_the_linkers_layout_gives_the_executable_back(self):
        # The real executables carry a checksum, which the tool computes again.
        for machine, d in self.each(real=True):
            self.assertTrue(d.image.checksum)
            self.assertEqual(pack_headers.pack(linker_layout(d.data)), bytes(d.data))

    def test_packing_refuses_what_a_file_offset_finds(self):
        # Moved down, the data a file offset points at would be lost: the tool refuses.
        for machine, d in self.each():
            unpacked = Damage(linker_layout(d.data))
            for name, at in [("symbol table", unpacked.image.pe + 4 + 8),
                             ("certificates", unpacked.image.optional + (112 if machine == "x86-64" else 96) + 8 * 4)]:
                with self.subTest(name=name):
                    damaged = Damage(unpacked.data)
                    damaged.put32(at, 0x400)
                    with self.assertRaises(pack_headers.PackError):
                        pack_headers.pack(damaged.data)

    def test_a_truncated_file_fails_without_a_crash(self):
        for machine, d in self.each():
            self.assertIn("pe-image", failed(d.data[:0x100], machine))
            self.assertTrue(failed(d.data[:len(d.data) // 2], machine))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    for machine, path in zip(["i386", "x86-64"], sys.argv[1:]):
        with open(path, "rb") as f:
            IMAGES[machine] = f.read()
    unittest.main(argv=sys.argv[:1], verbosity=2)
