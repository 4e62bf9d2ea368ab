#!/usr/bin/env python3
"""The request counts must take the measured run's requests alone: those of the threads
the harness made between its markers and of every thread those made, not the harness's
own waits, not the prefix's other processes, not replies; and per item the differences
of the layouts."""

import collections
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import count_table  # noqa: E402

TRACE = """\
0024: open_key( access=00020019, name=L"before" )
0024: create_event( access=001f0003, manual_reset=1, objattr={sd={},name=L"RzCountRelease"} )
0024: create_event( access=001f0003, manual_reset=1, objattr={sd={},name=L"RzCountBegin"} )
0024: new_process( token=0000, debug=0000 )
0024: new_process() = 0 { info=003c, pid=0120, handle=0040 }
0024: new_thread( process=0040, access=001fffff, flags=00000001 )
0024: new_thread() = 0 { tid=0124, handle=0044 }
0034: new_thread( process=ffffffff, access=001fffff, flags=00000001 )
0034: new_thread() = 0 { tid=0200, handle=0048 }
0124: init_first_thread( unix_pid=10 )
0124: init_first_thread() = 0 { pid=0120, tid=0124 }
0124: new_thread( process=0050, access=001fffff, flags=00000001 )
0124: new_thread() = 0 { tid=012c, handle=0054 }
012c: new_thread( process=ffffffff, access=001fffff, flags=00000001 )
012c: new_thread() = 0 { tid=0130, handle=0058 }
0024: select( flags=2, cookie=0012, timeout=+0.2 )
0034: open_key( access=00020019, name=L"explorer" )
0200: open_key( access=00020019, name=L"explorer's thread" )
012c: create_file( access=00110180, name=L"\\\\??\\\\C:\\\\a" )
012c: create_file() = 0 { handle=005c }
012c: *wakeup* signaled=256
0130: close_handle( handle=005c )
0130: close_handle() = 0
0124: get_startup_info( )
0024: create_event( access=001f0003, manual_reset=1, objattr={sd={},name=L"RzCountEnd"} )
012c: create_file( access=00110180, name=L"after" )
"""


class Count(unittest.TestCase):
    def test_only_the_measured_threads_requests(self):
        self.assertEqual(count_table.count(TRACE.splitlines(True)), collections.Counter(
            {"new_thread": 2, "init_first_thread": 1, "create_file": 1, "close_handle": 1,
             "get_startup_info": 1}))

    def test_a_trace_without_its_end_marker_is_refused(self):
        cut = TRACE.split("0024: create_event( access=001f0003, manual_reset=1, objattr={sd={},name=L\"RzCountEnd\"")[0]
        with self.assertRaises(ValueError):
            count_table.count(cut.splitlines(True))


class PerItem(unittest.TestCase):
    def test_differences_of_the_layouts(self):
        c = collections.Counter
        traces = {"A": c(create_file=60 + 20 + 5, open_key=7), "B": c(create_file=20 + 5, open_key=7),
                  "C": c(create_file=5, open_key=7), "D": c(create_file=5, open_key=1)}
        got = count_table.per_item(traces)
        self.assertEqual((got["file"]["create_file"], got["directory"]["create_file"], got["key"]["open_key"]),
                         (3.0, 20 / 3, 0.3))
        self.assertEqual(got["file"]["open_key"], 0)


if __name__ == "__main__":
    unittest.main()
