#!/usr/bin/env python3
"""The product's include graph, folder by folder: no include reaches up a layer
(app > removal > dlglib > base; res holds the program's words and resource ids, below
all), the information file's format includes only itself and base/, removal/ keeps its
code in its rooms, and no two folders include each other, directly or round a loop.
Prints each fault and exits 1; prints the graph with --graph.
Usage: check_layout.py SOURCE-DIR [--graph]"""
import os
import re
import sys

LAYERS = {"app": 4, "removal": 3, "dlglib": 2, "base": 1, "res": 0}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_graph(top):
    edges = {}
    for layer in LAYERS:
        for root, _, files in os.walk(os.path.join(top, layer)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                here = os.path.relpath(root, top)
                with open(path, encoding="utf-8") as f:
                    for target in INCLUDE.findall(f.read()):
                        there = os.path.dirname(target) or here
                        if there != here:
                            edges.setdefault(here, {}).setdefault(there, []).append(
                                os.path.relpath(path, top))
    return edges


def faults(top, edges):
    found = []
    for name in os.listdir(os.path.join(top, "removal")):
        if name.endswith((".h", ".cpp")):
            found.append("removal/%s stands outside the removal's rooms" % name)
    for here, theres in edges.items():
        for there, files in theres.items():
            up = LAYERS.get(there.split("/")[0])
            if up is None:
                found.append("%s includes %s, which is no layer" % (files[0], there))
            elif up > LAYERS[here.split("/")[0]]:
                found.append("%s reaches up from %s to %s" % (files[0], here, there))
            if here == "removal/format" and there != "base":
                found.append("%s: the format includes %s" % (files[0], there))
    # A loop of any length: a depth-first walk that meets a folder still on its path.
    state = {}

    def walk(node, path):
        state[node] = "open"
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == "open":
                found.append("a loop: " + " -> ".join(path[path.index(nxt):] + [nxt]))
            elif nxt not in state:
                walk(nxt, path + [nxt])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            walk(node, [node])
    return found


def main():
    top = sys.argv[1]
    edges = folder_graph(top)
    if "--graph" in sys.argv:
        for here in sorted(edges):
            print("%-18s -> %s" % (here, ", ".join(sorted(edges[here]))))
    found = faults(top, edges)
    for fault in found:
        print("FAIL " + fault)
    if not found:
        print("PASS the include graph has no upward arrow and no loop")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
