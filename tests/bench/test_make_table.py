#!/usr/bin/env python3
"""The table's rows of the program against the checked floor: one per size measured,
with the medians and shortest runs of that size, the goal of 1.05 judged from 10,000
files and met only at or under it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_table  # noqa: E402


def figures(n, program, checked):
    return {"removal.%d.%s" % (n, k): v for k, v in {
        "program_ms": program, "checked_ms": checked, "checked_ratio": program / checked,
        "program_min_ms": program - 10, "checked_min_ms": checked - 20,
        "checked_min_ratio": (program - 10) / (checked - 20)}.items()}


class CheckedRows(unittest.TestCase):
    def test_rows(self):
        cases = [  # files, program ms, checked floor ms, (measured starts with, goal, verdict)
            (10000, 5250, 5000, ("1.05 (medians 5250 ms against 5000 ms); of the shortest runs 1.05 "
                                 "(5240 ms against 4980 ms)", "≤ 1.05 (medians)", "met")),
            (50000, 26000, 24000, ("1.08 (medians 26000 ms", "≤ 1.05 (medians)", "**missed**")),
            (1000, 700, 400, ("1.75 (medians 700 ms", "—", "for information")),
        ]
        for n, program, checked, (measured, goal, verdict) in cases:
            with self.subTest(files=n):
                r = []
                make_table.checked_rows(make_table.adder(r, "PE32+: "), figures(n, program, checked), n)
                self.assertEqual(len(r), 1)
                what, got, got_goal, got_verdict = r[0]
                self.assertTrue(what.startswith("PE32+: The same at %s files against the checked floor"
                                                % format(n, ",")), what)
                self.assertTrue(got.startswith(measured), got)
                self.assertEqual((got_goal, got_verdict), (goal, verdict))

    def test_no_row_without_the_checked_floors_figures(self):
        r = []
        make_table.checked_rows(make_table.adder(r), {"removal.10000.program_ms": 1.0}, 10000)
        self.assertEqual(r, [])




class PathsRows(unittest.TestCase):
    def test_the_per_user_path_against_the_per_machine_one(self):
        def figures(user, machine):
            return {"paths.10000.%s" % k: v for k, v in {
                "user_ms": user, "machine_ms": machine, "ratio": user / machine,
                "user_min_ms": user - 5, "machine_min_ms": machine - 10,
                "min_ratio": (user - 5) / (machine - 10)}.items()}
        cases = [  # per-user ms, per-machine ms, measured starts with, verdict
            (3000, 3000, "1.00 (medians 3000 ms against 3000 ms); of the shortest runs 1.00", "met"),
            (3100, 3000, "1.03 (medians 3100 ms", "**missed**"),
        ]
        for user, machine, measured, verdict in cases:
            with self.subTest(user=user):
                r = []
                make_table.paths_rows(make_table.adder(r, "PE32: "), figures(user, machine))
                self.assertEqual(len(r), 1)
                what, got, goal, got_verdict = r[0]
                self.assertTrue(what.startswith("PE32: Silent uninstall of 10,000 files as a per-user"))
                self.assertTrue(got.startswith(measured), got)
                self.assertEqual((goal, got_verdict), ("≤ 1.00 (medians)", verdict))
        r = []
        make_table.paths_rows(make_table.adder(r), {})
        self.assertEqual(r, [])

if __name__ == "__main__":
    unittest.main()
