#!/usr/bin/env python3
"""Turns the wineserver traces of tests/bench/count_requests.sh into requests per item.

For each kind, the four traces KIND-A ... KIND-D.trace hold the same removal of four
layouts (A: 20 files in 3 directories and 20 keys, B: the directories and keys, C: the
keys, D: nothing). Requests are counted between the harness's two marker events, the
harness's own thread left out; the differences give requests per file, per directory
and per key. Prints one table of totals per kind and one of the program's requests per
file by name.
"""

import collections
import os
import re
import sys

# "0024: create_file( access=..." is a request; "0024: create_file() = 0 {...}" its reply.
REQUEST = re.compile(r"^([0-9a-f]+): (\w+)\((?!\) =)")
MARKER = re.compile(r'create_event\(.*name=L"(RzCountBegin|RzCountEnd)"')
# A thread made: its creator's own, or the first of a process the creator started.
NEW_THREAD = re.compile(r"^([0-9a-f]+): new_thread\(\) = 0 \{ tid=([0-9a-f]+)")
SHAPES = ("A", "B", "C", "D")
# What each difference counts, and how many of it: (more, less, items).
PER_ITEM = (("file", "A", "B", 20), ("directory", "B", "C", 3), ("key", "C", "D", 20))


def count(lines):
    """Requests by name between the markers, made by the threads that the marking
    thread made there and the threads those made, in their processes and in the
    processes they started: the measured run alone, not what the prefix's own processes
    do meanwhile nor the harness's waits."""
    counts = collections.Counter()
    harness = None
    measured = set()
    for line in lines:
        marker = MARKER.search(line)
        if marker:
            if marker.group(1) == "RzCountEnd":
                return counts
            harness = line.split(":", 1)[0]
            continue
        if harness is None:
            continue
        made = NEW_THREAD.match(line)
        if made and (made.group(1) == harness or made.group(1) in measured):
            measured.add(made.group(2))
        m = REQUEST.match(line)
        if m and m.group(1) in measured:
            counts[m.group(2)] += 1
    raise ValueError("the trace has no pair of markers")


def per_item(traces):
    """traces: the counts of A..D for one kind. The requests by name per file, per
    directory and per key."""
    result = {}
    for what, more, less, items in PER_ITEM:
        names = set(traces[more]) | set(traces[less])
        result[what] = {n: (traces[more][n] - traces[less][n]) / items for n in names}
    return result


def total(by_name):
    return sum(by_name.values())


def tables(kinds):
    """kinds: [(kind, per_item result)], the program last."""
    lines = ["| requests to the wineserver | " + " | ".join(k for k, _ in kinds) + " |",
             "|---|" + "---|" * len(kinds)]
    for what, _, _, _ in PER_ITEM:
        lines.append("| per %s | %s |" % (what, " | ".join("%.1f" % total(r[what]) for _, r in kinds)))
    program = kinds[-1][1]
    lines += ["", "| %s's requests by name | per file | per directory | per key |" % kinds[-1][0],
              "|---|---|---|---|"]
    names = sorted(set().union(*(program[w] for w, _, _, _ in PER_ITEM)),
                   key=lambda n: (-program["file"].get(n, 0), -program["directory"].get(n, 0),
                                  -program["key"].get(n, 0), n))
    for name in names:
        cells = [program[w].get(name, 0) for w, _, _, _ in PER_ITEM]
        if any(abs(c) >= 0.05 for c in cells):
            lines.append("| `%s` | %s |" % (name, " | ".join("%.1f" % c for c in cells)))
    return "\n".join(lines)


def main():
    folder, kinds = sys.argv[1], sys.argv[2:]
    results = []
    for kind in kinds:
        traces = {}
        for shape in SHAPES:
            with open(os.path.join(folder, "%s-%s.trace" % (kind, shape)), errors="replace") as f:
                traces[shape] = count(f)
        results.append((kind, per_item(traces)))
    print(tables(results))


if __name__ == "__main__":
    main()
