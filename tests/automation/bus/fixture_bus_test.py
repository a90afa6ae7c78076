#!/usr/bin/python3
"""The fixture simulator commands of the running demo program over the
session bus: ports, switches, network files and port impedances.

usage: fixture_bus_test.py <zl2650 executable>
"""
import math
import os
import sys
import unittest


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None
PAD = "# MHz S RI R 50\n0.3 0 0 0.5 0 0.5 0 0 0\n1300 0 0 0.5 0 0.5 0 0 0\n"


class FixtureSimulator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        def network(env):
            folder = os.path.join(env["ZL2650_HOME"], "FixtureSim")
            os.makedirs(folder)
            with open(os.path.join(folder, "pad.s2p"), "w") as f:
                f.write(PAD)

        start_demo_program(cls, PROGRAM, "zl2650-fixture-", network)
        cls.fsim = cls.zl.SCPI.CALCulate(1).FSIMulator.SENDed

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def assertScpiError(self, number, text, action):
        with self.assertRaises(zl2650.ScpiError) as caught:
            action()
        self.assertEqual(caught.exception.number, number)
        if text:
            self.assertEqual(caught.exception.text, text)

    def test_port_suffix_outside_one_and_two_is_refused(self):
        for branch in ("DEEMbed", "PMCircuit", "ZCONversion"):
            with self.subTest(branch):
                node = getattr(self.fsim, branch)
                self.assertScpiError(114, "Header suffix out of range", lambda: node.PORT(3).STATe)
        self.assertScpiError(114, None, lambda: self.fsim.ZCONversion.PORT(0).Z0.R)

    def test_a_switch_stays_off_without_a_network_and_a_file_switches_it_on(self):
        for branch in ("DEEMbed", "PMCircuit"):
            with self.subTest(branch):
                port2 = getattr(self.fsim, branch).PORT(2)
                port2.STATe = True
                self.assertFalse(port2.STATe)

                port1 = getattr(self.fsim, branch).PORT  # no suffix: port 1
                port1.USER.FILename = "pad"
                port1.STATe = True
                self.assertTrue(port1.STATe)
                self.assertEqual(port1.USER.FILename, "pad")
                self.assertFalse(port2.STATe)

                # A file that gives no network clears the name and the switch.
                port1.USER.FILename = "missing.s2p"
                self.assertEqual(port1.USER.FILename, "")
                self.assertFalse(port1.STATe)

    def test_port_impedances_are_clamped_and_non_finite_values_refused(self):
        z = self.fsim.ZCONversion
        for value, stored in ((0.0, 0.0001), (20000.0, 10000.0), (75.0, 75.0)):
            with self.subTest(value):
                z.PORT(2).Z0.R = value
                self.assertEqual(z.PORT(2).Z0.R, stored)
        self.assertEqual(z.PORT(1).Z0.R, 50.0)
        for value in (math.nan, math.inf):
            self.assertScpiError(222, None, lambda: setattr(z.PORT(2).Z0, "R", value))
        self.assertEqual(z.PORT(2).Z0.R, 75.0)

        # One switch for both ports.
        z.STATe = True
        self.assertTrue(z.STATe)
        z.STATe = False
        self.assertFalse(z.STATe)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
