#!/usr/bin/python3
"""The display commands of the running demo program over the session bus:
layout, fail sign, colour scheme and colours, reset and repaint, and each
channel window's title, divisions, marker readout and trace scales.

usage: display_bus_test.py <zl2650 executable>
"""
import math
import os
import sys
import time
import unittest


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program  # noqa: E402

PROGRAM = None


class Display(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-display-")
        cls.display = cls.zl.SCPI.DISPlay

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def setUp(self):
        self.display.COLor.RESet()
        self.display.SPLit = 1

    def assertScpiError(self, number, action):
        with self.assertRaises(zl2650.ScpiError) as caught:
            action()
        self.assertEqual(caught.exception.number, number)

    def test_split_shows_as_many_channels_as_its_layout_holds(self):
        for put, layout, shown in ((6, 6, 4), (1, 1, 1), (9, 6, 4), (-3, 1, 1), (3, 3, 2)):
            with self.subTest(put):
                self.display.SPLit = put
                self.assertEqual(self.display.SPLit, layout)
                self.display.WINDow(shown).SPLit  # the last shown channel answers
                self.assertScpiError(201, lambda: self.display.WINDow(shown + 1).SPLit)
        self.assertEqual(self.display.WINDow.SPLit, 1)
        self.display.WINDow.SPLit = 4  # accepted and ignored
        self.assertEqual(self.display.WINDow.SPLit, 1)
        self.assertTrue(self.display.ENABle)

    def test_colour_arrays_in_their_slots_shown_inverted_while_the_scheme_is(self):
        trace = self.display.COLor.TRACe(1)
        trace.DATA = [255, 0, 0]
        self.assertEqual(trace.DATA, [255.0, 0.0, 0.0])
        self.display.IMAGe = "inverted"
        self.assertEqual(self.display.IMAGe, "INV")
        self.assertEqual(trace.DATA, [0.0, 255.0, 255.0])
        self.display.IMAGe = "something"  # no error, nothing changes
        self.assertEqual(self.display.IMAGe, "INV")
        self.display.IMAGe = "norm"
        self.assertEqual(self.display.IMAGe, "NORM")

        # Elements become integers, then their low 8 bits.
        for value, stored in (([256, 0, 0], [0, 0, 0]), ([300, 1.6, -1], [44, 2, 255]),
                              ([1e12, 0, 0], [255, 0, 0])):
            with self.subTest(value):
                self.display.COLor.TRACe(8).MEMory = value
                self.assertEqual(self.display.COLor.TRACe(8).MEMory, [float(v) for v in stored])
        self.display.COLor.GRATicule = [1, 2, 3]
        self.assertEqual(self.display.COLor.GRATicule, [1.0, 2.0, 3.0])
        self.display.COLor.BACK = [10, 20, 30]
        self.assertEqual(self.display.COLor.BACK, [10.0, 20.0, 30.0])
        self.display.UPDate.IMMediate()

    def test_bad_colour_puts_are_refused_and_change_nothing(self):
        grid = self.display.COLor.GRATicule
        for value in ([1, 2], [1, 2, 3, 4], []):
            with self.subTest(value):
                self.assertScpiError(220, lambda: setattr(self.display.COLor, "GRATicule", value))
        self.assertScpiError(222, lambda: setattr(self.display.COLor, "BACK", [math.nan, 0, 0]))
        self.assertScpiError(222, lambda: setattr(self.display.COLor.TRACe(1), "DATA", [0, math.inf, 0]))
        self.assertEqual(self.display.COLor.GRATicule, grid)
        for slot in (0, 9):
            with self.subTest(slot):
                self.assertScpiError(202, lambda: self.display.COLor.TRACe(slot).DATA)
                self.assertScpiError(202, lambda: setattr(self.display.COLor.TRACe(slot), "MEMory", [1, 2, 3]))

    def test_reset_returns_every_display_setting_and_the_normal_scheme(self):
        defaults = (self.display.COLor.TRACe(2).DATA, self.display.COLor.GRATicule, self.display.COLor.BACK)
        self.display.COLor.TRACe(2).DATA = [1, 1, 1]
        self.display.COLor.GRATicule = [2, 2, 2]
        self.display.COLor.BACK = [3, 3, 3]
        self.display.IMAGe = "INV"
        self.display.COLor.RESet()
        self.assertEqual(self.display.IMAGe, "NORM")
        self.assertEqual((self.display.COLor.TRACe(2).DATA, self.display.COLor.GRATicule, self.display.COLor.BACK),
                         defaults)

    def test_fail_sign_switches_every_trace_and_reads_the_active_one(self):
        self.display.SPLit = 6
        self.zl.SCPI.CALCulate(3).PARameter.COUNt = 2
        self.display.SPLit = 1  # channel 3 hidden
        self.display.FSIGn = True
        self.assertTrue(self.display.FSIGn)
        self.display.SPLit = 6
        self.display.WINDow(3).ACTivate()
        self.zl.SCPI.CALCulate(3).PARameter(2).SELect()
        self.assertTrue(self.display.FSIGn)
        self.display.FSIGn = False
        self.assertFalse(self.display.FSIGn)
        self.display.WINDow(1).ACTivate()
        self.assertFalse(self.display.FSIGn)

    def test_channel_window_title_divisions_and_marker_readout(self):
        window = self.display.WINDow(1)
        window.TITLe.STATe = False
        window.TITLe.DATA = "Filter under test"
        self.assertEqual(window.TITLe.DATA, "Filter under test")
        self.assertFalse(window.TITLe.STATe)
        window.TITLe.STATe = True
        self.assertTrue(window.TITLe.STATe)

        for put, divisions in ((7, 6), (3, 4), (40, 20), (10, 10)):
            with self.subTest(put):
                window.Y.SCALe.DIVisions = put
                self.assertEqual(window.Y.SCALe.DIVisions, divisions)

        self.assertEqual(window.X.SPACing, "")
        window.X.SPACing = "LIN"
        self.assertEqual(window.X.SPACing, "")

        align = window.ANNotation.MARKer.ALIGn
        align.TYPE = "none"
        self.assertEqual(align.TYPE, "NONE")
        align.TYPE = "hor"  # refused while the markers are not coupled
        self.assertEqual(align.TYPE, "NONE")
        align.TYPE = "Vertical"
        self.assertEqual(align.TYPE, "VERT")
        align.TYPE = "xyz"
        self.assertEqual(align.TYPE, "VERT")

        single = window.ANNotation.MARKer.SINGle
        single.STATe = True
        self.assertTrue(single.STATe)
        single.STATe = False
        self.assertFalse(single.STATe)

    def test_trace_scales_in_si_units_of_trace_tr_whatever_is_active(self):
        self.zl.SCPI.CALCulate(1).PARameter.COUNt = 2
        self.assertScpiError(202, lambda: self.display.WINDow(1).TRACe(3).STATe)
        self.zl.SCPI.CALCulate(1).PARameter(1).SELect()
        self.zl.SCPI.CALCulate(1).PARameter(2).SELect()
        self.zl.SCPI.CALCulate(1).SELected.FORMat = "GDEL"  # trace 2
        self.zl.SCPI.CALCulate(1).PARameter(1).SELect()

        delay = self.display.WINDow(1).TRACe(2).Y.SCALe
        delay.RLEVel = 1e-9
        self.assertAlmostEqual(delay.RLEVel, 1e-9, delta=1e-15)
        logmag = self.display.WINDow(1).TRACe(1).Y.SCALe
        logmag.PDIVision = 5
        self.assertAlmostEqual(logmag.PDIVision, 5.0)
        logmag.RPOSition = 99
        self.assertEqual(logmag.RPOSition, self.display.WINDow(1).Y.SCALe.DIVisions)
        logmag.RPOSition = 3
        self.assertEqual(logmag.RPOSition, 3)
        self.assertScpiError(222, lambda: setattr(logmag, "PDIVision", math.nan))
        logmag.AUTO()

        trace = self.display.WINDow(1).TRACe(1)
        self.assertTrue(trace.STATe)
        self.assertFalse(trace.MEMory.STATe)
        trace.MEMory.STATe = True  # memories come from CALCulate:SELected:MATH
        self.assertFalse(trace.MEMory.STATe)

        # The getters measure against the plot as last painted; setUp's layout
        # change may repaint the channel between a put and its get, so a put
        # is made again once the window has caught up.
        position = trace.ANNotation.MARKer.POSition

        def put_and_read(axis, put, expected):
            for _ in range(20):
                setattr(position, axis, 50 if put != 50 else 0)
                setattr(position, axis, put)
                if getattr(position, axis) == expected:
                    break
                time.sleep(0.2)
            return getattr(position, axis)

        for put, percent in ((49.9, 49), (150, 100), (-3, 0)):
            with self.subTest(put):
                self.assertEqual(put_and_read("X", put, percent), percent)
        self.assertEqual(put_and_read("Y", 12.7, 12), 12)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
