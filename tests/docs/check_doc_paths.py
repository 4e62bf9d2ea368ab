#!/usr/bin/env python3
"""Checks that every path of the project a document names exists.

Reads README.md and docs/*.md under the given root (or the files given after it) and
takes each word in backticks that starts with one of the project's own top-level folders
or names a script at the top, from the root, and each link's target, from the document's
folder. Build output (build/...) is made, not kept, and is not checked. Prints each
missing path with its file and line; exits 1 when there is one.
"""
import os
import re
import sys

TOP_FOLDERS = ("app", "base", "cmake", "dlglib", "docs", "removal", "res", "tests", "tools")
CODE = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\]\(([^)#\s]+)")


def project_path(word, root):
    word = word.lstrip("\"'(").rstrip("\"',;:.)")
    if word.startswith("./"):
        word = word[2:]
    if "://" in word or "\\" in word or "*" in word or "<" in word:
        return None
    head = word.split("/", 1)[0]
    if head in TOP_FOLDERS and "/" in word:
        return word
    if "/" not in word and os.path.isfile(os.path.join(root, word)):
        return word
    if "/" not in word and re.fullmatch(r"[\w.-]+\.sh", word):
        return word  # a file at the top that is gone
    return None


def main():
    root = sys.argv[1]
    documents = sys.argv[2:] or ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(root, "docs"))
        if name.endswith(".md"))
    missing = 0
    for document in documents:
        base = os.path.dirname(document)
        with open(os.path.join(root, document), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                # A path in backticks is the project's, from its root; a link's target is
                # relative to its document.
                named = [(project_path(word, root), root)
                         for span in CODE.findall(line) for word in span.split()]
                named += [(target, os.path.join(root, base)) for target in LINK.findall(line)
                          if "://" not in target and not target.startswith("mailto:")]
                for path, start in named:
                    if path is not None and not os.path.exists(os.path.join(start, path)):
                        print(f"{document}:{number}: {path} does not exist")
                        missing += 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
