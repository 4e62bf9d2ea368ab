#!/usr/bin/env python3
"""The layout check catches each fault it looks for: each case lays out a small tree that
is sound but for one include, and the check must fail on it (and pass on the sound tree)."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOUND = {
    "base/text.h": "",
    "dlglib/dialog.h": '#include "base/text.h"\n',
    "removal/format/reader.h": '#include "base/text.h"\n',
    "removal/items/item.h": '#include "removal/format/reader.h"\n',
    "removal/core/run.cpp": '#include "removal/items/item.h"\n#include "res/messages.h"\n',
    "res/messages.h": "",
    "app/entry.cpp": '#include "removal/core/run.h"\n',
}
CASES = [
    ("an include up a layer", "dlglib/dialog.h", '#include "removal/items/item.h"\n', "reaches up"),
    ("the format on the dialog library", "removal/format/reader.h", '#include "dlglib/dialog.h"\n',
     "the format includes"),
    ("two rooms on each other", "removal/items/item.h", '#include "removal/core/run.h"\n', "a loop"),
    ("a loop of three", "removal/format/reader.h", '#include "removal/core/run.h"\n', "a loop"),
    ("code outside the rooms", "removal/stray.cpp", "", "outside the removal's rooms"),
]


def check(files):
    with tempfile.TemporaryDirectory() as top:
        for name, text in files.items():
            os.makedirs(os.path.join(top, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(top, name), "w") as f:
                f.write(text)
        run = subprocess.run([sys.executable, os.path.join(HERE, "check_layout.py"), top],
                             capture_output=True, text=True)
        return run.returncode, run.stdout


def main():
    bad = 0
    code, out = check(SOUND)
    if code != 0:
        print("FAIL the sound tree is refused:\n" + out)
        bad += 1
    for title, name, text, word in CASES:
        files = dict(SOUND)
        files[name] = files.get(name, "") + text
        code, out = check(files)
        if code == 0 or word not in out:
            print("FAIL %s is not caught:\n%s" % (title, out))
            bad += 1
        else:
            print("PASS %s is caught" % title)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
