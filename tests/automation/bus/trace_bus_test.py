#!/usr/bin/python3
"""The trace and time-domain commands of the running demo program, driven
over the session bus with the client module.

usage: trace_bus_test.py <zl2650 executable>
"""
import os
import re
import sys
import unittest

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None


def complex_points(values):
    pairs = numpy.asarray(values, dtype=float)
    return pairs[0::2] + 1j * pairs[1::2]


class TraceCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-trace-")
        cls.calc = cls.zl.SCPI.CALCulate(1)
        cls.selected = cls.calc.SELected

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def wait_for_data(self):
        """Until the demo's sweep has measured a point of the active trace (one
        not measured yet reads 1e-10)."""
        wait_for("measured data", lambda: any(abs(v) > 1e-9 for v in self.selected.DATA.SDATa), 60)

    def test_trace_count_and_parameters(self):
        parameter = self.calc.PARameter(1)
        parameter.COUNt = 3
        self.assertEqual(parameter.COUNt, 3)
        self.assertEqual(self.calc.PARameter(3).DEFine, "S11")
        self.calc.PARameter(2).DEFine = "s21"  # names are exact: nothing changes
        self.assertEqual(self.calc.PARameter(2).DEFine, "S11")
        self.calc.PARameter(2).DEFine = "S21"
        self.assertEqual(self.calc.PARameter(2).DEFine, "S21")
        parameter.COUNt = 20
        self.assertEqual(parameter.COUNt, 8)
        parameter.COUNt = -5
        self.assertEqual(parameter.COUNt, 1)
        with self.assertRaises(zl2650.ScpiError) as caught:
            self.calc.PARameter(2).DEFine
        self.assertEqual(caught.exception.number, 202)

    def test_format_keywords_and_their_errors(self):
        self.selected.FORMat = "smith"
        self.assertEqual(self.selected.FORMat, "SMIT")
        with self.assertRaises(zl2650.ScpiError) as caught:
            self.selected.FORMat = "LOG"
        self.assertEqual(caught.exception.number, 209)
        self.assertEqual(self.selected.FORMat, "SMIT")
        gate = self.selected.FILTer.GATE.TIME
        gate.SHAPe = "maximum"
        self.assertEqual(gate.SHAPe, "MAX")
        with self.assertRaises(zl2650.ScpiError) as caught:
            gate.SHAPe = "M"
        self.assertEqual(caught.exception.number, 218)
        self.selected.FORMat = "MLOG"

    def test_transform_window_in_seconds(self):
        time_node = self.selected.TRANsform.TIME
        time_node.STARt = -20e-9
        time_node.STOP = 30e-9
        self.assertAlmostEqual(time_node.CENTer, 5e-9, delta=1e-18)
        self.assertAlmostEqual(time_node.SPAN, 50e-9, delta=1e-18)
        time_node.KBESsel = 20
        self.assertEqual(time_node.KBESsel, 13)
        self.assertEqual(time_node.IMPulse.WIDTh, time_node.STEP.RTIMe)

    def assertWindowInside(self, time_node, limit):
        start, stop = time_node.STARt, time_node.STOP
        self.assertLessEqual(-limit, start)
        self.assertLess(start, stop)
        self.assertLessEqual(stop, limit)

    def test_transform_window_keeps_its_order_when_the_limits_change(self):
        self.zl.SCPI.SYSTem.PRESet()
        frequency = self.zl.SCPI.SENSe(1).FREQuency
        time_node = self.selected.TRANsform.TIME
        frequency.STOP = -1e300  # start = stop: a zero span, limits of 1e5 s
        time_node.STARt = -1e300
        time_node.CENTer = 1e300
        frequency.STOP = 1e9
        points = self.zl.SCPI.SENSe(1).SWEep.POINts
        limit = (points - 1) / (frequency.STOP - frequency.STARt)
        self.assertWindowInside(time_node, limit)
        self.assertAlmostEqual(time_node.STOP, limit, delta=1e-18)
        self.assertAlmostEqual(time_node.SPAN, 1e-9, delta=1e-18)

        # A state file keeps the window, and one holding a window out of
        # order and out of range loads repaired.
        memory = self.zl.SCPI.MMEMory
        memory.STORe.STATe("window")
        kept = (time_node.STARt, time_node.STOP)
        self.zl.SCPI.SYSTem.PRESet()
        memory.LOAD.STATe("window")
        self.assertEqual((time_node.STARt, time_node.STOP), kept)
        path = os.path.join(self.scratch, "home", "State", "window.cfg")
        with open(path, "rb") as f:
            text = f.read()
        text = re.sub(rb"TransformStart=[^\r\n]*", b"TransformStart=99999.99999", text)
        text = re.sub(rb"TransformStop=[^\r\n]*", b"TransformStop=2e-7", text)
        with open(path, "wb") as f:
            f.write(text)
        memory.LOAD.STATe("window")
        self.assertWindowInside(time_node, limit)
        self.assertAlmostEqual(time_node.STOP, limit, delta=1e-18)
        self.zl.SCPI.SYSTem.PRESet()

    def test_windows_centred_past_a_limit_end_inside_it(self):
        self.zl.SCPI.SYSTem.PRESet()
        frequency = self.zl.SCPI.SENSe(1).FREQuency
        points = self.zl.SCPI.SENSe(1).SWEep.POINts
        # The limits as the program computes them in MHz, give or take its rounding.
        limit = (points - 1) / (frequency.STOP - frequency.STARt) + 1e-18
        for name, node in (("transform", self.selected.TRANsform.TIME), ("gate", self.selected.FILTer.GATE.TIME)):
            for centre in (1e300, -1e300, limit, -limit):
                with self.subTest(window=name, centre=centre):
                    node.CENTer = centre
                    start, stop = node.STARt, node.STOP
                    self.assertLessEqual(-limit, start)
                    self.assertLessEqual(start, stop)
                    self.assertLessEqual(stop, limit)
        self.zl.SCPI.SYSTem.PRESet()

    def test_memory_snapshot_against_numpy(self):
        self.calc.PARameter(1).COUNt = 1
        self.selected.FORMat = "MLOG"
        self.wait_for_data()
        self.selected.MATH.MEMorize()
        memory = complex_points(self.selected.DATA.SMEMory)
        self.assertGreater(len(memory), 1)
        # Log Mag: 20 log10 |S| in the real part.
        log_mag = numpy.asarray(self.selected.DATA.FMEMory, dtype=float)[0::2]
        numpy.testing.assert_allclose(log_mag, 20 * numpy.log10(numpy.abs(memory)), atol=1e-9)
        # Phase in degrees, folded as the trace folds it.
        self.selected.FORMat = "PHAS"
        phase = numpy.asarray(self.selected.DATA.FMEMory, dtype=float)[0::2]
        expected = numpy.degrees(numpy.angle(memory))
        difference = (phase - expected + 180.0) % 360.0 - 180.0
        numpy.testing.assert_allclose(difference, 0.0, atol=1e-9)
        # The snapshot stays while the sweep goes on.
        numpy.testing.assert_array_equal(complex_points(self.selected.DATA.SMEMory), memory)
        self.selected.FORMat = "MLOG"

    def test_group_delay_first_point_repeats_the_second_of_each_single_sweep(self):
        self.calc.PARameter(1).COUNt = 1
        self.calc.PARameter(1).DEFine = "S21"
        self.selected.FORMat = "GDEL"
        self.wait_for_data()
        wait_for("the instrument", lambda: self.zl.Ready, 60)
        seq = self.zl.SCPI.TRIGger.SEQuence
        initiate = self.zl.SCPI.INITiate(1)
        marker = self.selected.MARKer(1)
        marker.STATe = True
        marker.X = 0  # held at the first point
        seq.SOURce = "bus"
        try:
            passes = []
            for _ in range(2):
                initiate.CONTinuous = False  # hold, also after the last single sweep
                initiate.IMMediate()
                seq.SINGle()
                delays = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
                self.assertEqual(delays[0], delays[1])
                self.assertAlmostEqual(marker.Y[0], delays[0], delta=1e-18)
                passes.append(delays)
            self.assertFalse(numpy.array_equal(passes[0], passes[1]))  # each pass measured anew
        finally:
            initiate.CONTinuous = True
            seq.SOURce = "INT"
            marker.STATe = False
            self.calc.PARameter(1).DEFine = "S11"
            self.selected.FORMat = "MLOG"

    def test_a_trace_added_while_the_sweep_is_held_shows_the_held_points(self):
        self.calc.PARameter(1).COUNt = 1
        self.calc.PARameter(1).DEFine = "S11"
        self.selected.FORMat = "MLOG"
        self.wait_for_data()
        wait_for("the instrument", lambda: self.zl.Ready, 60)
        seq = self.zl.SCPI.TRIGger.SEQuence
        initiate = self.zl.SCPI.INITiate(1)
        marker = self.selected.MARKer(1)
        seq.SOURce = "bus"
        try:
            initiate.CONTinuous = False
            initiate.IMMediate()
            seq.SINGle()
            held = list(self.selected.DATA.FDATa)
            self.assertNotIn(0.0, held[0::2])
            self.calc.PARameter(1).COUNt = 2
            self.assertEqual(self.calc.PARameter(2).DEFine, "S11")
            self.assertEqual(list(self.selected.DATA.FDATa), held)
            # A marker on the new trace reads the point it stands on.
            marker.STATe = True
            frequencies = self.zl.SCPI.SENSe(1).FREQuency.DATA
            marker.X = frequencies[100]
            self.assertAlmostEqual(marker.Y[0], held[200], delta=1e-12)
        finally:
            initiate.CONTinuous = True
            seq.SOURce = "INT"
            marker.STATe = False
            self.calc.PARameter(1).COUNt = 1


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
