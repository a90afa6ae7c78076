#!/usr/bin/python3
"""The limit-line and ripple-limit commands of the running demo program,
driven over the session bus with the client module.

usage: limit_bus_test.py <zl2650 executable>
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None


class LimitCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-limit-")
        cls.selected = cls.zl.SCPI.CALCulate(1).SELected
        wait_for("every point measured", cls.every_point_measured, 60)

    @classmethod
    def every_point_measured(cls):
        # A point not measured yet reads 1e-10, a limit far below the trace
        # passes it.
        data = list(cls.selected.DATA.SDATa)
        return all(abs(complex(re, im)) > 1e-9 for re, im in zip(data[0::2], data[1::2]))

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def assertScpiError(self, number, action):
        with self.assertRaises(zl2650.ScpiError) as caught:
            action()
        self.assertEqual(caught.exception.number, number)

    def test_limit_table_round_trip_and_its_errors(self):
        limit = self.selected.LIMit
        table = [2.0, 1, 1e8, 2e8, -10, -10, 2, 1.5e8, 2.5e8, -60, -55]
        limit.DATA = table
        self.assertEqual(list(limit.DATA), table)
        # Six numbers for two segments: nothing changes.
        self.assertScpiError(214, lambda: setattr(limit, "DATA", [2, 1, 1e8, 2e8, 0, 0]))
        self.assertEqual(list(limit.DATA), table)
        # A bad type code: the table is rebuilt up to the default segment.
        self.assertScpiError(214, lambda: setattr(limit, "DATA", [1, 3, 1e8, 2e8, 0, 0]))
        first = self.zl.SCPI.SENSe(1).FREQuency.STARt
        self.assertEqual(list(limit.DATA), [1.0, 0, first, first, 0, 0])
        self.assertScpiError(222, lambda: setattr(limit, "DATA", [1, 1, 1e8, float("nan"), 0, 0]))
        limit.DATA = [0]
        self.assertEqual(list(limit.DATA), [0.0])

    def test_limit_reports(self):
        limit = self.selected.LIMit
        limit.STATe = False
        # Far below the trace: every point of the sweep fails an upper limit.
        limit.DATA = [1, 1, 0, 2e9, -150, -150]
        self.assertTrue(limit.FAIL)
        report = list(limit.REPort.ALL)
        points = len(report) // 4
        self.assertGreater(points, 1)
        self.assertEqual(report[0], self.zl.SCPI.SENSe(1).FREQuency.STARt)
        self.assertEqual(report[1], 0)
        self.assertEqual(report[2], -150)
        # The point at the segment's end is not the report's.
        self.assertEqual(report[4 * (points - 1) + 1], -1)
        self.assertEqual(limit.REPort.POINts, points)
        self.assertEqual(len(limit.REPort.DATA), points)
        limit.OFFSet.AMPLitude = 200.0
        self.assertFalse(limit.FAIL)
        self.assertEqual(limit.REPort.POINts, 0)
        self.assertEqual(list(limit.REPort.DATA), [])
        limit.OFFSet.MARKer()
        limit.DATA = [0]

    def test_report_stimuli_are_the_swept_frequencies_to_the_last_bit(self):
        # 113949999.99999999 stood where FREQuency:DATA gives 113950000.0: a
        # client matching the two by equality missed the point.
        # A logarithmic sweep's points fall between whole hertz.
        limit = self.selected.LIMit
        sense = self.zl.SCPI.SENSe(1)
        limit.DATA = [1, 1, 0, 2e9, -150, -150]  # every point fails
        try:
            for sweep in ("LIN", "LOG"):
                with self.subTest(sweep):
                    sense.SWEep.TYPE = sweep
                    frequencies = list(sense.FREQuency.DATA)
                    # The report holds the last test's points: FAIL tests again.
                    wait_for("every point measured and failing",
                             lambda: self.every_point_measured() and limit.FAIL
                             and limit.REPort.POINts == len(frequencies), 60)
                    self.assertEqual(list(limit.REPort.ALL)[0::4], frequencies)
                    self.assertEqual(list(limit.REPort.DATA), frequencies)
        finally:
            sense.SWEep.TYPE = "LIN"
            limit.DATA = [0]

    def test_ripple_table_and_report(self):
        ripple = self.selected.RLIMit
        ripple.DATA = [3, 0, 1e8, 1.2e8, 1, 1, 1.4e8, 1.6e8, 1000, 0, 2e8, 3e8, 1]
        self.assertEqual(list(ripple.DATA), [3.0, 0, 1e8, 1.2e8, 1, 1, 1.4e8, 1.6e8, 1000, 0, 2e8, 3e8, 1])
        report = list(ripple.REPort.DATA)
        self.assertEqual(len(report), 4)
        self.assertEqual(report[:2], [1.0, 2.0])
        self.assertGreaterEqual(report[2], 0)
        self.assertEqual(report[3], 0)  # 1000 dB of allowed ripple
        self.assertScpiError(214, lambda: setattr(ripple, "DATA", [1, 2, 1e8, 2e8, 0.5]))
        first = self.zl.SCPI.SENSe(1).FREQuency.STARt
        self.assertEqual(list(ripple.DATA), [1.0, 0, first, first, 0])
        ripple.STATe = True
        ripple.DISPlay.LINE = True
        self.assertTrue(ripple.STATe)
        self.assertTrue(ripple.DISPlay.LINE)
        self.assertEqual(ripple.DISPlay.Value, "")
        ripple.DATA = [0]
        ripple.STATe = False


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
