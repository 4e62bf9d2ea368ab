#!/usr/bin/env python3
"""Writes the script of a peer installer whose uninstaller removes exactly the items of a
benchmark layout, in the layout's order, one instruction an item.

Usage: make_peer_nsi.py LAYOUT OUT.nsi [TARGET]
TARGET is the peer's build, amd64-unicode (the default) or x86-unicode: the one of the
program it is measured against, so that both run the same way (a 32-bit peer beside the
32-bit program, under WoW64) and remove the machine's keys from the same registry view.
LAYOUT is what `bench_removal.exe layout FILES` prints: "R root", then "F path",
"D path", "S folder" or "S folder\\icon" (below the Programs folder) and "K HKCU|HKLM
subkey" lines. The installer only writes the uninstaller into its directory; the
benchmark lays out the files itself.
"""
import sys


def quoted(text, variable=""):
    """An NSIS string argument: the variable, then the text with $ doubled and the quote
    escaped, so that nothing in a path is read as a variable."""
    if "\n" in text or "\r" in text:
        raise ValueError("a line end in a path: %r" % text)
    return '"' + variable + text.replace("$", "$$").replace('"', '$\\"') + '"'


def in_instdir(root, path):
    """The path as $INSTDIR, which the uninstaller's _?= argument sets, and the rest."""
    lower, root_lower = path.lower(), root.lower()
    if lower == root_lower or lower.startswith(root_lower + "\\"):
        return quoted(path[len(root):], "$INSTDIR")
    raise ValueError("outside the root %s: %s" % (root, path))


def uninstall_lines(layout_lines):
    """The uninstall section's instructions for the layout, in its order."""
    root = None
    out = []
    for raw in layout_lines:
        line = raw.rstrip("\r\n")
        if not line:
            continue
        kind, _, rest = line.partition(" ")
        if kind == "R":
            root = rest
        elif root is None:
            raise ValueError("no root line before the items")
        elif kind == "F":
            out.append("Delete " + in_instdir(root, rest))
        elif kind == "D":
            out.append("RMDir " + in_instdir(root, rest))
        elif kind == "S":
            # A folder entry has no backslash; an icon is folder\file.
            instruction = "Delete" if "\\" in rest else "RMDir"
            out.append(instruction + " " + quoted("\\" + rest, "$SMPROGRAMS"))
        elif kind == "K":
            hive, _, subkey = rest.partition(" ")
            if hive not in ("HKCU", "HKLM") or not subkey:
                raise ValueError("bad key line: %r" % line)
            out.append("DeleteRegKey %s %s" % (hive, quoted(subkey)))
        else:
            raise ValueError("unknown line: %r" % line)
    if root is None:
        raise ValueError("an empty layout")
    return out


TARGETS = ("amd64-unicode", "x86-unicode")


def script(layout_lines, target="amd64-unicode"):
    if target not in TARGETS:
        raise ValueError("unknown target %r" % target)
    body = uninstall_lines(layout_lines)
    head = [
        "Unicode true",
        "Target " + target,
        "SetCompressor zlib",
        'Name "Rz Bench Peer"',
        'OutFile "${OUTFILE}"',  # given with makensis -DOUTFILE=
        'InstallDir "$LOCALAPPDATA\\RzBenchPeer"',
        "RequestExecutionLevel user",
        "ShowUninstDetails nevershow",
        # The uninstaller's only page is the progress, closed at the end, so that it runs
        # to its end without a click when started with its window.
        "UninstPage instfiles",
        "Page instfiles",
        "",
        'Section "Install"',
        "  SetOutPath $INSTDIR",
        '  WriteUninstaller "$INSTDIR\\uninst.exe"',
        "SectionEnd",
        "",
        'Section "Uninstall"',
        "  SetAutoClose true",
        "  SetShellVarContext current",
    ]
    return "\n".join(head + ["  " + line for line in body] + ["SectionEnd", ""])


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] not in TARGETS):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8", errors="strict") as f:
        text = script(f.readlines(), *argv[3:])
    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
