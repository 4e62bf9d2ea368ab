#!/usr/bin/env python3
"""Release checks of a Windows executable, read straight from its PE headers.

Usage: pe_check.py --machine i386|x86-64 [--shipped] [--forbid TEXT]... FILE

Checks that FILE is a PE image for the machine, of the GUI subsystem, importing system
DLLs only, without the import libraries' link-time glue, marked for ASLR (with its relocations kept), DEP and terminal-server awareness
(a PE32 also as having no structured exception handlers and its whole stack committed), with
read-only constant data that holds the import tables, its headers packed into 0x200 bytes
(no DOS stub) with a right checksum if it has one, carrying manifest 1 (which asks for no
elevation: asInvoker; names Windows Vista to 10 as supported; is per-monitor DPI aware (v2)
and long-path aware; depends on the common controls 6), with every resource in language 1033. --shipped adds what the
program that goes to users must also be: at most 64 KiB, no debug sections, directory or
symbol table, and none of the --forbid texts (build-machine paths) anywhere in its
bytes. Prints one PASS or FAIL line
per check and exits 1 when any check fails.
"""

import argparse
import struct
import sys
import xml.etree.ElementTree as ElementTree

MACHINES = {"i386": 0x014C, "x86-64": 0x8664}
SUBSYSTEM_GUI = 2
FILE_RELOCS_STRIPPED = 0x0001
DYNAMIC_BASE = 0x0040
HIGH_ENTROPY_VA = 0x0020
NX_COMPAT = 0x0100
NO_SEH = 0x0400
TERMINAL_SERVER_AWARE = 0x8000
SCN_MEM_WRITE = 0x80000000
RT_MANIFEST = 24
LANG_EN_US = 1033
DEBUG_TYPE_CODEVIEW = 2
DOS_HEADER_BYTES = 0x40  # the PE header follows the DOS header, with no DOS stub between
HEADERS_BYTES = 0x200  # the headers take one unit of file alignment
SHIPPED_MAX_BYTES = 64 * 1024  # the program that ships fits in 64 KiB

# Windows' own DLLs that a static build may import; compared without case.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "advapi32.dll", "shell32.dll", "msvcrt.dll", "gdi32.dll",
    "ole32.dll", "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "shlwapi.dll", "version.dll",
    "ntdll.dll", "psapi.dll", "uxtheme.dll",
}


# What manifest 1 must hold besides its execution level.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Windows Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
WS2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WS2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
WINDOWS_SETTINGS = {WS2005 + "dpiAware": "true/pm", WS2016 + "dpiAwareness": "PerMonitorV2",
                    WS2016 + "longPathAware": "true"}
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                   "version": "6.0.0.0", "processorArchitecture": "*",
                   "publicKeyToken": "6595b64144ccf1df", "language": "*"}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def manifest_faults(root):
    """What manifest 1 (parsed) lacks or has wrong, as short texts; empty when right."""
    faults = []
    if not root.tag.endswith("assembly"):
        faults.append("root <%s>" % root.tag)
    # The launcher asks for elevation itself, only for a per-machine list: a manifest that
    # asked for it would make every run elevated.
    levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        faults.append("levels %s" % levels)
    ids = {e.get("Id") for e in root.iterfind(
        "%scompatibility/%sapplication/%ssupportedOS" % (COMPATIBILITY, COMPATIBILITY, COMPATIBILITY))}
    if SUPPORTED_OS - ids:
        faults.append("supportedOS lacks %s" % sorted(SUPPORTED_OS - ids))
    settings = {e.tag: (e.text or "").strip() for e in root.iterfind(
        "%sapplication/%swindowsSettings/*" % (ASM_V3, ASM_V3))}
    for tag, value in WINDOWS_SETTINGS.items():
        if settings.get(tag) != value:
            faults.append("%s is %r" % (tag, settings.get(tag)))
    identities = [e.attrib for e in root.iterfind(
        "%sdependency/%sdependentAssembly/%sassemblyIdentity" % (ASM_V1, ASM_V1, ASM_V1))]
    if COMMON_CONTROLS not in identities:
        faults.append("dependencies %s" % identities)
    return faults


class PeError(Exception):
    pass


class Image:
    """The parts of a PE file the checks read. Every read is bounds-checked."""

    def __init__(self, data):
        self.data = data
        if self.u16(0) != 0x5A4D:
            raise PeError("no MZ header")
        self.pe = self.u32(0x3C)
        if self.bytes_at(self.pe, 4) != b"PE\0\0":
            raise PeError("no PE signature")
        coff = self.pe + 4
        (self.machine, self.section_count, _, self.symbol_table, self.symbol_count,
         optional_size, self.characteristics) = struct.unpack_from("<HHIIIHH", self.need(coff, 20), 0)
        self.optional = coff + 20
        self.magic = self.u16(self.optional)
        if self.magic == 0x10B:
            directories_at, count_at = 96, 92
        elif self.magic == 0x20B:
            directories_at, count_at = 112, 108
        else:
            raise PeError("unknown optional header magic 0x%x" % self.magic)
        self.entry = self.u32(self.optional + 16)
        self.image_base = (struct.unpack_from("<Q", self.need(self.optional + 24, 8))[0]
                           if self.magic == 0x20B else self.u32(self.optional + 28))
        self.subsystem = self.u16(self.optional + 68)
        self.dll_characteristics = self.u16(self.optional + 70)
        self.headers_size = self.u32(self.optional + 60)
        self.checksum = self.u32(self.optional + 64)
        count = min(self.u32(self.optional + count_at), 16)
        self.directories = [struct.unpack_from("<II", self.need(self.optional + directories_at + 8 * i, 8))
                            for i in range(count)]
        self.sections = []
        self.section_flags = {}
        self.section_headers = {}
        table = self.optional + optional_size
        self.section_table_end = table + 40 * self.section_count
        for i in range(self.section_count):
            raw = self.need(table + 40 * i, 40)
            name = raw[:8].rstrip(b"\0").decode("latin-1")
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", raw, 8)
            self.sections.append((self.long_name(name), rva, max(virtual_size, raw_size), raw_offset, raw_size))
            self.section_flags[name] = struct.unpack_from("<I", raw, 36)[0]
            self.section_headers[name] = table + 40 * i

    def need(self, offset, size):
        if offset < 0 or size < 0 or offset + size > len(self.data):
            raise PeError("a read at 0x%x runs past the end of the file" % offset)
        return self.data[offset:offset + size]

    def bytes_at(self, offset, size):
        return self.need(offset, size)

    def u16(self, offset):
        return struct.unpack_from("<H", self.need(offset, 2))[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.need(offset, 4))[0]

    def long_name(self, name):
        # "/N" names a section by offset N into the string table after the symbols.
        if not name.startswith("/") or not name[1:].isdigit() or not self.symbol_table:
            return name
        at = self.symbol_table + 18 * self.symbol_count + int(name[1:])
        end = self.data.find(b"\0", at)
        return self.data[at:end].decode("latin-1") if 0 <= at < end else name

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def offset_of(self, rva):
        for _, start, size, raw_offset, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw_offset + rva - start
        raise PeError("RVA 0x%x lies in no section" % rva)

    def string_at(self, rva):
        at = self.offset_of(rva)
        end = self.data.find(b"\0", at)
        if end < 0:
            raise PeError("unterminated string at RVA 0x%x" % rva)
        return self.data[at:end].decode("latin-1")

    def imports(self):
        names = []
        rva, size = self.directory(1)
        if rva and size:
            at = self.offset_of(rva)
            while True:
                descriptor = struct.unpack_from("<IIIII", self.need(at, 20))
                if not any(descriptor):
                    break
                names.append(self.string_at(descriptor[3]))
                at += 20
        rva, size = self.directory(13)  # delay-load imports
        if rva and size:
            at = self.offset_of(rva)
            while True:
                descriptor = struct.unpack_from("<8I", self.need(at, 32))
                if not any(descriptor):
                    break
                names.append(self.string_at(descriptor[1]))
                at += 32
        return names

    def glue_words(self):
        """How many 4-byte words of the import table's section, after the descriptors,
        hold the address of a descriptor. Import libraries give each function such a word
        so that the linker takes the library's head; nothing reads them at run time."""
        rva, size = self.directory(1)
        if not rva or not size:
            return 0
        descriptors = set()
        at = self.offset_of(rva)
        while any(struct.unpack_from("<5I", self.need(at + 20 * len(descriptors), 20))):
            descriptors.add(rva + 20 * len(descriptors))
        for _, start, size, raw_offset, raw_size in self.sections:
            if start <= rva < start + size:
                end = raw_offset + min(size, raw_size)
                first = at + 20 * (len(descriptors) + 1)
                return sum(1 for word in range(first, end - 3, 4) if self.u32(word) in descriptors)
        return 0

    def resources(self):
        """Every resource as (type, name, language, offset of its language entry, data)."""
        rva, size = self.directory(2)
        if not rva or not size:
            return []
        base = self.offset_of(rva)
        found = []

        def entries(offset):
            named, numbered = struct.unpack_from("<HH", self.need(base + offset + 12, 4))
            for i in range(named + numbered):
                at = base + offset + 16 + 8 * i
                ident, target = struct.unpack_from("<II", self.need(at, 8))
                yield at, ident, target

        for _, type_id, type_dir in entries(0):
            if not type_dir & 0x80000000:
                raise PeError("resource type without a directory")
            for _, name_id, name_dir in entries(type_dir & 0x7FFFFFFF):
                if not name_dir & 0x80000000:
                    raise PeError("resource name without a directory")
                for at, lang, leaf in entries(name_dir & 0x7FFFFFFF):
                    data_rva, data_size = struct.unpack_from("<II", self.need(base + (leaf & 0x7FFFFFFF), 8))
                    found.append((type_id, name_id, lang, at, self.need(self.offset_of(data_rva), data_size)))
        return found

    def section_of(self, rva):
        """The name of the section whose virtual size holds rva, or None."""
        for name, header in self.section_headers.items():
            virtual_size, start = struct.unpack_from("<II", self.need(header + 8, 8))
            if start <= rva < start + virtual_size:
                return name
        return None

    def computed_checksum(self):
        """The image's checksum as the system computes it: the file's 16-bit words summed
        with end-around carry, the checksum field counted as zero, plus the file's size."""
        field = self.optional + 64
        data = self.data[:field] + b"\0\0\0\0" + self.data[field + 4:]
        total = sum(struct.unpack("<%dH" % (len(data) // 2), data[:len(data) // 2 * 2]))
        if len(data) % 2:
            total += data[-1]
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        return (total + len(data)) & 0xFFFFFFFF

    def debug_types(self):
        rva, size = self.directory(6)
        if not rva or not size:
            return []
        at = self.offset_of(rva)
        return [self.u32(at + 28 * i + 12) for i in range(size // 28)]


def entry_symbol_address(map_text, symbol):
    """The address the linker's map gives the symbol, or None."""
    for line in map_text.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[1] == symbol and parts[0].startswith("0x"):
            return int(parts[0], 16)
    return None


def check(data, machine, shipped=False, forbidden=(), entry=None):
    """The list of (check, passed, detail) for the image's bytes."""
    results = []

    def note(name, passed, detail):
        results.append((name, bool(passed), detail))

    try:
        image = Image(data)
    except PeError as error:
        return [("pe-image", False, str(error))]
    note("pe-image", True, "PE32+" if image.magic == 0x20B else "PE32")

    want = MACHINES[machine]
    wide = want == 0x8664
    note("machine", image.machine == want and (image.magic == 0x20B) == wide,
         "machine 0x%04x, magic 0x%03x; want 0x%04x" % (image.machine, image.magic, want))
    note("subsystem", image.subsystem == SUBSYSTEM_GUI,
         "subsystem %d; want %d (Windows GUI)" % (image.subsystem, SUBSYSTEM_GUI))

    try:
        imports = image.imports()
        foreign = [name for name in imports if name.lower() not in SYSTEM_DLLS]
        note("imports", imports and not foreign,
             "imports %s%s" % (", ".join(imports) or "nothing",
                               "; not system DLLs: " + ", ".join(foreign) if foreign else ""))
    except PeError as error:
        note("imports", False, str(error))
    # The program's linker script drops that glue: 4 bytes per imported function.
    try:
        glue = image.glue_words()
        note("import-glue", glue == 0, "%d words of the import section point at its descriptors" % glue)
    except PeError as error:
        note("import-glue", False, str(error))

    # The headers packed into one unit of file alignment: no DOS stub, and a section
    # table (at most five sections) that the headers hold.
    note("packed-headers", image.pe == DOS_HEADER_BYTES and image.headers_size == HEADERS_BYTES
         and image.section_table_end <= image.headers_size,
         "PE header at 0x%x, headers 0x%x bytes, %d sections ending at 0x%x; want 0x%x, 0x%x"
         % (image.pe, image.headers_size, image.section_count, image.section_table_end,
            DOS_HEADER_BYTES, HEADERS_BYTES))
    # The import directory and address table in the constant data, not a section of their own.
    try:
        places = [image.section_of(image.directory(i)[0]) for i in (1, 12)]
        note("imports-in-rdata", places == [".rdata", ".rdata"],
             "import directory and address table in %s" % ", ".join(str(p) for p in places))
    except PeError as error:
        note("imports-in-rdata", False, str(error))
    computed = image.computed_checksum() if image.checksum else 0
    note("checksum", image.checksum == computed,
         "checksum 0x%08x; computed 0x%08x" % (image.checksum, computed) if image.checksum else "none set")

    relocations = image.directory(5)[1]
    aslr = (image.dll_characteristics & DYNAMIC_BASE and relocations
            and not image.characteristics & FILE_RELOCS_STRIPPED)
    if image.magic == 0x20B:
        aslr = aslr and image.dll_characteristics & HIGH_ENTROPY_VA
    note("aslr", aslr, "DllCharacteristics 0x%04x, %d bytes of relocations, Characteristics 0x%04x"
         % (image.dll_characteristics, relocations, image.characteristics))
    note("dep", image.dll_characteristics & NX_COMPAT,
         "DllCharacteristics 0x%04x" % image.dll_characteristics)
    note("tsaware", image.dll_characteristics & TERMINAL_SERVER_AWARE,
         "DllCharacteristics 0x%04x" % image.dll_characteristics)
    # A PE32 registers its handlers on the stack, where an overrun can plant one: marked
    # as having none, it has none the system would call. A PE32+ keeps them in tables.
    if image.magic == 0x10B:
        note("no-seh", image.dll_characteristics & NO_SEH,
             "DllCharacteristics 0x%04x" % image.dll_characteristics)
        # The PE32's code makes no stack probes: each thread commits its whole stack.
        reserve, commit = image.u32(image.optional + 72), image.u32(image.optional + 76)
        note("stack-committed", reserve and commit == reserve,
             "stack reserve 0x%x, commit 0x%x" % (reserve, commit))
    # Constant data (texts, tables, the import names) stays read-only: a linker script
    # that merges it into the writable data would leave it open to any stray write.
    rdata = image.section_flags.get(".rdata")
    note("read-only-data", rdata is not None and not rdata & SCN_MEM_WRITE,
         ".rdata %s" % ("missing" if rdata is None else "flags 0x%08x" % rdata))

    try:
        resources = image.resources()
        manifests = [r for r in resources if r[0] == RT_MANIFEST]
        manifest_ok = False
        detail = "no manifest"
        if [(r[1], r[2]) for r in manifests] == [(1, LANG_EN_US)]:
            try:
                root = ElementTree.fromstring(manifests[0][4])
                faults = manifest_faults(root)
                manifest_ok = not faults
                detail = "manifest 1, language 1033: %s" % ("; ".join(faults) or "as it must be")
            except ElementTree.ParseError as error:
                detail = "manifest 1 is not XML: %s" % error
        elif manifests:
            detail = "manifests (name, language): %s" % [(r[1], r[2]) for r in manifests]
        note("manifest", manifest_ok, detail)
        others = sorted({r[2] for r in resources if r[2] != LANG_EN_US})
        if not resources:
            detail = "no resources"
        elif others:
            detail = "%d resources; other languages: %s" % (len(resources), others)
        else:
            detail = "%d resources, all in 1033" % len(resources)
        note("resource-language", resources and not others, detail)
    except PeError as error:
        note("manifest", False, str(error))
        note("resource-language", False, str(error))

    if entry:
        symbol, map_text = entry
        address = entry_symbol_address(map_text, symbol)
        at = image.image_base + image.entry
        note("entry", address == at,
             "entry point 0x%x; %s at %s" % (at, symbol, "0x%x" % address if address else "no address"))

    if shipped:
        debug_sections = [s[0] for s in image.sections if s[0].startswith(".debug") or s[0].startswith("/")]
        try:
            codeview = DEBUG_TYPE_CODEVIEW in image.debug_types()
        except PeError:
            codeview = True  # a debug directory that cannot be read counts as one
        note("no-debug-info", not debug_sections and not codeview,
             "sections: %s%s" % (", ".join(s[0] for s in image.sections),
                                 "; a CodeView debug directory" if codeview else ""))
        note("stripped", image.symbol_table == 0 and image.symbol_count == 0,
             "symbol table at 0x%x with %d symbols" % (image.symbol_table, image.symbol_count))
        note("size", len(data) <= SHIPPED_MAX_BYTES,
             "%d bytes; at most %d" % (len(data), SHIPPED_MAX_BYTES))
        found = [text for text in forbidden if text and text.encode() in data]
        note("no-build-paths", not found,
             "found %s" % ", ".join(repr(t) for t in found) if found else "none of %d texts found" % len(forbidden))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--machine", choices=sorted(MACHINES), required=True)
    parser.add_argument("--shipped", action="store_true")
    parser.add_argument("--forbid", action="append", default=[])
    parser.add_argument("--entry", nargs=2, metavar=("SYMBOL", "MAP"),
                        help="the entry point must be SYMBOL as the linker's MAP places it")
    parser.add_argument("file")
    args = parser.parse_args()
    try:
        with open(args.file, "rb") as f:
            data = f.read()
    except OSError as error:
        print("FAIL %s: %s" % (args.file, error))
        return 1
    entry = None
    if args.entry:
        try:
            with open(args.entry[1], encoding="latin-1") as f:
                entry = (args.entry[0], f.read())
        except OSError as error:
            print("FAIL %s: %s" % (args.entry[1], error))
            return 1
    results = check(data, args.machine, args.shipped, args.forbid, entry)
    for name, passed, detail in results:
        print("%s %s %s: %s" % ("PASS" if passed else "FAIL", args.file, name, detail))
    return 0 if all(passed for _, passed, _ in results) else 1


if __name__ == "__main__":
    sys.exit(main())
