#!/usr/bin/env python3
"""The path check on a small tree: it reports a missing path in backticks (from the
root) and a missing link target (from its document's folder), and passes over build
output, Windows paths, switches and paths that exist."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_doc_paths.py")

with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "docs"))
    os.makedirs(os.path.join(root, "app"))
    open(os.path.join(root, "app", "entry.cpp"), "w").close()
    open(os.path.join(root, "demo.sh"), "w").close()
    with open(os.path.join(root, "README.md"), "w") as f:
        f.write("`app/entry.cpp` and `./demo.sh --quiet`, `build/win32/reruzove.exe`,\n"
                "`C:\\Program Files\\App`, [the guide](docs/guide.md)\n"
                "`app/gone.cpp`, `tools/x.py --flag`, `./gone.sh`\n")
    with open(os.path.join(root, "docs", "guide.md"), "w") as f:
        f.write("[back](../README.md), [missing](other.md), `docs/guide.md`\n")
    run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    expected = ["README.md:3: app/gone.cpp does not exist",
                "README.md:3: tools/x.py does not exist",
                "README.md:3: gone.sh does not exist",
                "docs/guide.md:1: other.md does not exist"]
    lines = run.stdout.splitlines()
    ok = run.returncode == 1 and lines == expected
    if not ok:
        print("unexpected result", run.returncode, lines, run.stderr)
        sys.exit(1)
