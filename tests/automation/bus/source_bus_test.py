#!/usr/bin/python3
"""The source power commands of the running demo program over the session
bus: the demo level and slope, the power correction switch, the port
suffix, the correction table and its collection.

usage: source_bus_test.py <zl2650 executable>
"""
import math
import os
import sys
import unittest


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program  # noqa: E402

PROGRAM = None


class SourcePower(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-source-")
        cls.power = cls.zl.SCPI.SOURce(1).POWer

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def assertScpiError(self, number, action):
        with self.assertRaises(zl2650.ScpiError) as caught:
            action()
        self.assertEqual(caught.exception.number, number)

    def test_the_demo_keeps_its_level_and_slope(self):
        level = self.power.LEVel.IMMediate
        level.AMPLitude = -7.32
        self.assertEqual(level.AMPLitude, -10.0)
        self.power.LEVel.SLOPe.DATA = 1.5
        self.assertEqual(self.power.LEVel.SLOPe.DATA, 0.0)
        self.assertScpiError(222, lambda: setattr(level, "AMPLitude", math.nan))

    def test_the_correction_switch_belongs_to_the_instrument(self):
        self.power.PORT(2).CORRection.STATe = False
        self.assertFalse(self.power.PORT(1).CORRection.STATe)
        self.power.PORT(1).CORRection.STATe = True
        self.assertTrue(self.power.PORT(2).CORRection.STATe)

    def test_a_third_port_is_refused(self):
        self.assertScpiError(114, lambda: self.power.PORT(3).CORRection.STATe)

    def test_without_a_power_calibration_the_table_is_empty(self):
        correction = self.power.PORT(1).CORRection
        self.assertEqual(list(correction.DATA), [0.0])
        correction.DATA = [1.0, 100e6, 0.0]
        correction.COLLect.ACQuire()
        self.assertEqual(list(correction.DATA), [0.0])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
