#!/usr/bin/env python3
"""The release checks must catch what they check for: each test damages one property of a
real executable, as a faulty build would, and expects exactly that check to fail.

Usage: test_pe_check.py PE32-EXE PE32+-EXE
"""

import struct
import sys
import unittest

import pe_check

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


class ReleaseChecks(unittest.TestCase):
    def each(self):
        for machine, data in IMAGES.items():
            with self.subTest(machine=machine):
                yield machine, Damage(data)

    def test_the_real_executables_pass(self):
        for machine, d in self.each():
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

    def test_writable_or_missing_constant_data_fails(self):
        for machine, d in self.each():
            header = d.image.section_headers[".rdata"]
            flags = d.image.section_flags[".rdata"]
            d.put32(header + 36, flags | pe_check.SCN_MEM_WRITE)
            self.assertEqual(failed(d.data, machine), ["read-only-data"])
            d.put32(header + 36, flags)
            d.data[header:header + 6] = b".rdat_"
            self.assertEqual(failed(d.data, machine), ["read-only-data"])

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
                    self.assertLessEqual(virtual_size + 4, raw_size)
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
