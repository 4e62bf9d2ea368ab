#!/usr/bin/env python3
"""Puts the figures of one ./bench.sh run into one table, each beside its goal.

Reads the host benchmarks' JSON (Google Benchmark, medians of repetitions), the
"RESULT name value" lines of the Windows harness for each executable it ran (the PE32 and
the PE32+; the PE32 is left out, with the reason, where it could not run), and the two
executables' sizes. Prints
the table; with --docs FILE also writes it, with the date and the machine, between the
markers of FILE, keeping the rest of FILE as it is.
"""

import argparse
import datetime
import json
import os
import re
import subprocess
import sys

BEGIN = "<!-- bench.sh: begin of the generated part -->"
END = "<!-- bench.sh: end of the generated part -->"


def host_figures(path):
    """CPU nanoseconds per item of each host benchmark, by its name and argument."""
    with open(path) as f:
        report = json.load(f)
    per_item = {}
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            sys.exit("benchmark %s failed: %s" % (b["run_name"], b.get("error_message")))
        name, _, arg = b["run_name"].partition("/")
        items = int(arg)
        per_item[(name, items)] = b["cpu_time"] * scale[b["time_unit"]] / items
    return per_item


def wine_figures(path):
    figures = {}
    with open(path, errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith("FAILED"):
                sys.exit("the Windows harness failed: " + line)
            m = re.match(r"RESULT (\S+) (\S+)$", line)
            if m:
                figures[m.group(1)] = float(m.group(2))
    return figures


def verdict(passed):
    return "met" if passed else "**missed**"


def ns(value):
    return "%.1f ns" % value if value < 1000 else "%.2f µs" % (value / 1000)


def adder(r, label=""):
    def row(what, measured, goal, passed=None):
        r.append((label + what, measured, goal, "for information" if passed is None else verdict(passed)))
    return row


def rows(host, wines, win32, win64, threads=None):
    """wines: (label, figures or None, reason it was not measured) for each executable."""
    win32_size, win64_size = os.path.getsize(win32), os.path.getsize(win64)
    r = []
    row = adder(r)

    load = host[("BM_LoadAndCheck", 100000)]
    walks = host[("BM_FivePassWalks", 100000)]
    row("Reader: load and check a 100,000-record file (`ReadUninstallInfo`), per record",
        "%s (%s at 10,000)" % (ns(load), ns(host[("BM_LoadAndCheck", 10000)])), "≤ 1 µs", load <= 1000)
    row("Reader: the five passes' walks over it (`NextRecord`), per record",
        "%s (%s at 10,000)" % (ns(walks), ns(host[("BM_FivePassWalks", 10000)])), "≤ 1 µs", walks <= 1000)

    log10k = host[("BM_LogAppendLog", 10000)]
    exact10k = host[("BM_LogExactGrowth", 10000)]
    log100k = host[("BM_LogAppendLog", 100000)]
    row("Failure log: 10,000 lines, exact growth (`TextBuffer::Append`) ÷ `AppendLog`",
        "%.0f× (%s against %s per line)" % (exact10k / log10k, ns(exact10k), ns(log10k)),
        "> 1 (`AppendLog` faster)", exact10k > log10k)
    row("Failure log: 100,000 lines through `AppendLog`, per line", ns(log100k), "≤ 1 µs", log100k <= 1000)
    row("Failure log: per line at 100,000 lines ÷ per line at 10,000",
        "%.2f (%s against %s)" % (log100k / log10k, ns(log100k), ns(log10k)),
        "≤ 2 (flat; exact growth would be ≈ 10)", log100k / log10k <= 2)

    for label, wine, reason in wines:
        if wine is None:
            adder(r, "%s: " % label)("Whole uninstall, dialog and launcher under Wine", "not measured: " + reason, "—")
        else:
            wine_rows(adder(r, "%s: " % label), wine)
            paths_rows(adder(r, "%s: " % label), wine)
            peer_rows(adder(r, "%s: " % label), wine)
    if threads:
        thread_rows(row, threads)

    row("Size of `%s` (PE32, shipped)" % os.path.relpath(win32),
        "%d bytes (%.1f KiB)" % (win32_size, win32_size / 1024), "≤ 64 KiB", win32_size <= 65536)
    row("Size of `%s` (PE32+, for the tests)" % os.path.relpath(win64),
        "%d bytes (%.1f KiB)" % (win64_size, win64_size / 1024), "—")
    for label, wine, _ in wines:
        if wine is not None:
            peak_row(adder(r, "%s: " % label), wine)
    return r


def removal_figure(wine, files, key):
    return wine["removal.%d.%s" % (files, key)]


def wine_rows(row, wine):
    def removal(files, key):
        return removal_figure(wine, files, key)

    ratio = removal(10000, "ratio")
    row("Whole uninstall under Wine, 10,000 files in 500 directories, 200 Start-menu entries, "
        "1,000 registry keys: program ÷ floor program",
        "%.2f (medians %.0f ms against %.0f ms); of the shortest runs %.2f (%.0f ms against %.0f ms)"
        % (ratio, removal(10000, "program_ms"), removal(10000, "floor_ms"), removal(10000, "min_ratio"),
           removal(10000, "program_min_ms"), removal(10000, "floor_min_ms")),
        "≤ 1.10 (medians)", ratio <= 1.10)
    sizes = [n for n in (1000, 10000, 50000) if "removal.%d.ratio" % n in wine]
    for n in sizes:
        checked_rows(row, wine, n)
        bare = removal(n, "bare_ratio")
        goal = n >= 10000
        row("The same at %s files against the bare floor: one `DeleteFileA`, `RemoveDirectoryA` or "
            "`RegDeleteKeyA` per item, one look-up of the Programs folder" % format(n, ","),
            "%.2f (medians %.0f ms against %.0f ms)" % (bare, removal(n, "program_ms"), removal(n, "bare_ms")),
            "≤ 1.10 (medians)" if goal else "—", (bare <= 1.10) if goal else None)
    row("The same against the floor's calls made on a second thread while the first shows a window",
        "%.2f (that floor %.0f ms)" % (removal(10000, "program_ms") / removal(10000, "windowed_ms"),
                                      removal(10000, "windowed_ms")), "—")
    ratios = [removal(n, "ratio") for n in sizes]
    per_item = [removal(n, "program_ms") * 1000 / n for n in sizes]
    flat = all(b <= 1.1 * a for a, b in zip(per_item, per_item[1:]))
    row("Program ÷ floor at %s files (items in the same proportions)" % " / ".join(format(n, ",") for n in sizes),
        " / ".join("%.2f" % x for x in ratios) + " (shortest runs %s; program %s ms per 1,000 files)"
        % (" / ".join("%.2f" % removal(n, "min_ratio") for n in sizes),
           " / ".join("%.0f" % x for x in per_item)),
        "linear: time per 1,000 files each ≤ 1.1 × the one before", flat)
    row("Program and floor on an empty list: start to OK enabled, start to last call",
        "%.0f ms and %.0f ms" % (removal(0, "program_ms"), removal(0, "floor_ms")), "—")

    worst = wine["responsive.20000.worst_ms"]
    row("Dialog's worst reply to `WM_NULL` (`SendMessageTimeout` every 50 ms from another process) "
        "while 20,000 files are removed",
        "%.1f ms (99th percentile %.1f ms, median %.1f ms over %d pings, %d timed out)"
        % (worst, wine["responsive.20000.p99_reply_ms"],
           wine["responsive.20000.median_reply_ms"], wine["responsive.20000.pings"],
           wine["responsive.20000.timeouts"]), "< 20 ms", worst < 20)
    row("Total run time of that 20,000-file removal, start to OK enabled",
        "%.0f ms" % wine["responsive.20000.total_ms"], "—")
    yes = wine["launcher.yes_to_dialog_ms"]
    row("Launcher: from pressing Yes to the copy's dialog appearing",
        "%.0f ms" % yes, "≤ 1,000 ms", yes <= 1000)
    asked = wine["launcher.start_to_question_ms"]
    row("Launcher: from its start to the question appearing", "%.0f ms" % asked, "≤ 1,000 ms", asked <= 1000)


CHECKED_GOAL = 1.05


def checked_rows(row, wine, n):
    """The program against the checked floor at n files: each item removed through a
    handle checked to reach what was listed, with the program's requests and no others.
    The goal holds where the start of a process no longer weighs, as against the bare
    floor: from 10,000 files."""
    if "removal.%d.checked_ratio" % n not in wine:
        return

    def removal(key):
        return removal_figure(wine, n, key)

    ratio = removal("checked_ratio")
    goal = n >= 10000
    row("The same at %s files against the checked floor: per file an open that follows no link, "
        "the check of the path reached, the disposition and the close; per directory and Start-menu "
        "entry the same and the attributes' read; per key the parent's open and name, the key's open "
        "as a link and its delete" % format(n, ","),
        "%.2f (medians %.0f ms against %.0f ms); of the shortest runs %.2f (%.0f ms against %.0f ms)"
        % (ratio, removal("program_ms"), removal("checked_ms"), removal("checked_min_ratio"),
           removal("program_min_ms"), removal("checked_min_ms")),
        "≤ %.2f (medians)" % CHECKED_GOAL if goal else "—", (ratio <= CHECKED_GOAL) if goal else None)


def thread_rows(row, threads):
    """The bare calls with the files pass on one thread against two and four. For
    information: whether a gain of a few per cent is real takes more than one run to
    tell (docs/benchmarks.md says what the runs so far showed)."""
    def t(key):
        return threads["threads.10000.%s" % key]

    row("Bare calls for 10,000 files with the files pass on two / four threads ÷ on one thread "
        "(the floor program)",
        "%.2f / %.2f (medians %.0f / %.0f ms against %.0f ms); of the shortest runs %.2f / %.2f "
        "(%.0f / %.0f ms against %.0f ms)"
        % (t("two_ratio"), t("four_ratio"), t("two_ms"), t("four_ms"), t("one_ms"),
           t("two_min_ms") / t("one_min_ms"), t("four_min_ms") / t("one_min_ms"),
           t("two_min_ms"), t("four_min_ms"), t("one_min_ms")), "—")


PATHS_FILES = 10000


def paths_rows(row, wine):
    """The per-user path (started without elevation, as its user starts it) against the
    per-machine path (started elevated, as a deployment tool starts it) on the same layout:
    the per-user run must not be the slower one."""
    if "paths.%d.ratio" % PATHS_FILES not in wine:
        return

    def paths(key):
        return wine["paths.%d.%s" % (PATHS_FILES, key)]

    ratio = paths("ratio")
    row("Silent uninstall of %s files as a per-user install started without elevation ÷ as a "
        "per-machine install started elevated, start to exit" % format(PATHS_FILES, ","),
        "%.2f (medians %.0f ms against %.0f ms); of the shortest runs %.2f (%.0f ms against %.0f ms)"
        % (ratio, paths("user_ms"), paths("machine_ms"), paths("min_ratio"), paths("user_min_ms"),
           paths("machine_min_ms")), "≤ 1.00 (medians)", ratio <= 1.0)


PEER_SIZES = (1000, 10000, 50000)


def peer_rows(row, wine):
    """The silent uninstall against a peer uninstaller built from the same layout, where
    the harness's peer runs are in the figures."""
    if not all("peer.%d.ratio" % n in wine for n in PEER_SIZES):
        return

    def peer(files, key):
        return wine["peer.%d.%s" % (files, key)]

    for n in PEER_SIZES:
        ratio = peer(n, "ratio")
        goal = n >= 10000
        row("Silent uninstall of %s files (and directories, Start-menu entries, keys in the same "
            "proportions) against a peer uninstaller made by makensis from the same layout: "
            "program as launcher ÷ peer, start to exit" % format(n, ","),
            "%.2f (medians %.0f ms against %.0f ms); of the shortest runs %.2f (%.0f ms against %.0f ms)"
            % (ratio, peer(n, "ours_ms"), peer(n, "peer_ms"), peer(n, "min_ratio"),
               peer(n, "ours_min_ms"), peer(n, "peer_min_ms")),
            "≤ 0.25 (medians)" if goal else "—", (ratio <= 0.25) if goal else None)
    windowed = [n for n in PEER_SIZES if "peer.%d.window_ratio" % n in wine]
    if windowed:
        row("The same with their windows (program /SILENT, peer with its progress page) at %s files"
            % " / ".join(format(n, ",") for n in windowed),
            " / ".join("%.2f" % peer(n, "window_ratio") for n in windowed) + " (ours %s ms, peer %s ms)"
            % (" / ".join("%.0f" % peer(n, "ours_window_ms") for n in windowed),
               " / ".join("%.0f" % peer(n, "peer_window_ms") for n in windowed)), "—")


def peak_row(row, wine):
    def removal(files, key):
        return removal_figure(wine, files, key)

    peak = removal(10000, "program_peak_kib")
    empty_peak = removal(0, "program_peak_kib")
    floor_growth = removal(10000, "floor_peak_kib") - removal(0, "floor_peak_kib")
    info_kib = removal(10000, "info_bytes") / 1024
    growth = peak - empty_peak
    row("Program's peak working set during the 10,000-file run (wine's resident peak)",
        "%.1f MiB: %.1f MiB over its peak on an empty list (floor grew %.1f MiB; the file is %.0f KiB)"
        % (peak / 1024, growth / 1024, floor_growth / 1024, info_kib),
        "growth ≤ floor's growth + the file", growth <= floor_growth + info_kib)


def table(r):
    lines = ["| what | measured | goal | |", "|---|---|---|---|"]
    lines += ["| %s | %s | %s | %s |" % row for row in r]
    return "\n".join(lines)


def command(args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return "unknown"


def machine(load_at_start, wine_version):
    cpu = "unknown"
    memory = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                memory = "%.1f GiB" % (int(line.split()[1]) / 1024 / 1024)
    return [
        "- Date: %s" % datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "- Machine: %s processors (`nproc`), %s, %s of memory" % (os.cpu_count(), cpu, memory),
        "- Load average (1, 5, 15 minutes) at the start of the run: %s; at its end: %s" % (
            ", ".join(load_at_start.split()[:3]) or "not noted", ", ".join(open("/proc/loadavg").read().split()[:3])),
        "- Wine: %s; host compiler: %s; Windows compiler: %s" % (
            wine_version,
            command(["clang++", "--version"]).splitlines()[0],
            command(["i686-w64-mingw32-g++-posix", "--version"]).splitlines()[0]),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", required=True)
    parser.add_argument("--wine", required=True, help="the harness's output with the PE32+")
    parser.add_argument("--wine32", required=True, help="the harness's output with the PE32")
    parser.add_argument("--threads", help="the harness's thread runs")
    parser.add_argument("--wine32-skipped", help="why the PE32 was not measured, where it was not")
    parser.add_argument("--wine-version", default="unknown")
    parser.add_argument("--win32", required=True)
    parser.add_argument("--win64", required=True)
    parser.add_argument("--docs")
    parser.add_argument("--load-at-start", default="", help="/proc/loadavg as it read when the run began")
    args = parser.parse_args()
    wines = [("PE32", None, args.wine32_skipped) if args.wine32_skipped else
             ("PE32", wine_figures(args.wine32), None), ("PE32+", wine_figures(args.wine), None)]
    threads = wine_figures(args.threads) if args.threads else None
    text = table(rows(host_figures(args.host), wines, args.win32, args.win64, threads))
    print(text)
    if args.docs:
        runs = []
        for label, path in (("PE32", args.wine32), ("PE32+", args.wine), ("threads", args.threads)):
            if not path:
                continue
            with open(path, errors="replace") as f:
                runs += ["%s: %s" % (label, line.strip()) for line in f if line.startswith("run ")]
        generated = "\n".join([BEGIN, ""] + machine(args.load_at_start, args.wine_version) + ["", text, "", "<details><summary>Every run of the "
                               "Windows benchmarks</summary>", "", "```"] + runs + ["```", "", "</details>", "", END])
        try:
            with open(args.docs) as f:
                old = f.read()
        except FileNotFoundError:
            old = "# Benchmarks\n\n%s\n%s\n" % (BEGIN, END)
        if BEGIN not in old or END not in old:
            sys.exit("%s has no generated part to replace" % args.docs)
        head, rest = old.split(BEGIN, 1)
        tail = rest.split(END, 1)[1]
        with open(args.docs, "w") as f:
            f.write(head + generated + tail)


if __name__ == "__main__":
    main()
