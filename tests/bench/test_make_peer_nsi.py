#!/usr/bin/env python3
"""The peer's uninstall script must remove exactly the layout's items, in its order, with
the instruction each kind needs, and must not let a path be read as a variable."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_peer_nsi  # noqa: E402

LAYOUT = [
    "R C:\\bench\\App\r\n",
    "F C:\\bench\\App\\g000\\d0000\\file000000.dat\r\n",
    "F C:\\bench\\app\\top.dat\r\n",
    "D C:\\bench\\App\\g000\\d0000\r\n",
    "D C:\\bench\\App\r\n",
    "S RzBench g000\\Item 0.lnk\r\n",
    "S RzBench g000\r\n",
    "K HKCU Software\\RzBench\\g000\\k0\r\n",
    "K HKLM Software\\RzBench\\g001\r\n",
]


class UninstallLines(unittest.TestCase):
    def test_each_item_in_order(self):
        self.assertEqual(make_peer_nsi.uninstall_lines(LAYOUT), [
            'Delete "$INSTDIR\\g000\\d0000\\file000000.dat"',
            'Delete "$INSTDIR\\top.dat"',  # the root's case need not match
            'RMDir "$INSTDIR\\g000\\d0000"',
            'RMDir "$INSTDIR"',
            'Delete "$SMPROGRAMS\\RzBench g000\\Item 0.lnk"',
            'RMDir "$SMPROGRAMS\\RzBench g000"',
            'DeleteRegKey HKCU "Software\\RzBench\\g000\\k0"',
            'DeleteRegKey HKLM "Software\\RzBench\\g001"',
        ])

    def test_dollar_and_quote_are_escaped(self):
        lines = make_peer_nsi.uninstall_lines(["R C:\\A", 'F C:\\A\\$PLUGINSDIR"x.dat', "K HKCU S\\$0"])
        self.assertEqual(lines, ['Delete "$INSTDIR\\$$PLUGINSDIR$\\"x.dat"', 'DeleteRegKey HKCU "S\\$$0"'])

    def test_a_path_outside_the_root_is_refused(self):
        for item in ("F C:\\Other\\x.dat", "F C:\\AppData\\x.dat", "D C:\\Ap"):
            with self.assertRaises(ValueError, msg=item):
                make_peer_nsi.uninstall_lines(["R C:\\App", item])

    def test_bad_input_is_refused(self):
        for layout in ([], ["F C:\\App\\x"], ["R C:\\App", "K HKCR Software\\x"], ["R C:\\App", "K HKCU"],
                       ["R C:\\App", "X what"]):
            with self.assertRaises(ValueError, msg=repr(layout)):
                make_peer_nsi.uninstall_lines(layout)


class Script(unittest.TestCase):
    def test_the_uninstall_section_holds_the_items_and_uses_the_current_user(self):
        text = make_peer_nsi.script(LAYOUT)
        section = text.split('Section "Uninstall"\n', 1)[1].split("SectionEnd", 1)[0].splitlines()
        self.assertEqual(section[:2], ["  SetAutoClose true", "  SetShellVarContext current"])
        self.assertEqual([line.strip() for line in section[2:]], make_peer_nsi.uninstall_lines(LAYOUT))
        self.assertIn("Target amd64-unicode", text.splitlines())
        self.assertNotIn("/r", text)

    def test_the_peer_is_built_for_the_program_it_is_measured_against(self):
        self.assertIn("Target x86-unicode", make_peer_nsi.script(LAYOUT, "x86-unicode").splitlines())
        with self.assertRaises(ValueError):
            make_peer_nsi.script(LAYOUT, "arm64-unicode")


if __name__ == "__main__":
    unittest.main()
