#!/usr/bin/python3
"""What the running demo program shows of a trace over the session bus, with
the sweep held: after a single sweep, a data math setting or a time-domain
setter, FDATa, SDATa, the markers and the limit and ripple verdicts and
reports read what a full recomputation of the same settings gives (switching
smoothing off and on recomputes the trace from the held points).

usage: recompute_bus_test.py <zl2650 executable>
"""
import os
import sys
import unittest

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python"))
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None


def complex_points(values):
    pairs = numpy.asarray(values, dtype=float)
    return pairs[0::2] + 1j * pairs[1::2]


class HeldTraceRecompute(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-recompute-")
        cls.selected = cls.zl.SCPI.CALCulate(1).SELected
        cls.sense = cls.zl.SCPI.SENSe(1)
        wait_for("the instrument", lambda: cls.zl.Ready, 60)

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def setUp(self):
        # One S11 trace in Log Mag, the sweep held under the bus trigger.
        self.zl.SCPI.SYSTem.PRESet()
        self.zl.SCPI.TRIGger.SEQuence.SOURce = "BUS"
        self.zl.SCPI.INITiate(1).CONTinuous = False

    def tearDown(self):
        self.zl.SCPI.SYSTem.PRESet()

    def single(self):
        self.zl.SCPI.INITiate(1).IMMediate()
        self.zl.SCPI.TRIGger.SEQuence.SINGle()

    def recompute(self):
        smoothing = self.selected.SMOothing
        on = smoothing.STATe
        smoothing.STATe = not on
        smoothing.STATe = on

    def marker_at(self, point):
        marker = self.selected.MARKer(1)
        marker.STATe = True
        marker.X = self.sense.FREQuency.DATA[point]
        return marker

    def assertSweptAsRecomputed(self, marker, point):
        swept = list(self.selected.DATA.FDATa)
        marked = list(marker.Y)
        self.recompute()
        self.assertEqual(list(self.selected.DATA.FDATa), swept)
        self.assertEqual(list(marker.Y), marked)
        self.assertAlmostEqual(marked[0], swept[2 * point], delta=1e-12)
        return swept

    def test_a_single_sweep_after_a_new_start_shows_its_own_pass_smoothed(self):
        self.single()
        self.selected.SMOothing.APERture = 1
        self.selected.SMOothing.STATe = True
        self.sense.FREQuency.STARt = 20e6
        marker = self.marker_at(100)
        self.single()
        swept = self.assertSweptAsRecomputed(marker, 100)
        # The demo's reflection, a few tenths of a dB down everywhere.
        self.assertGreater(min(swept[0::2]), -3)

    def test_a_single_sweep_after_a_state_recalled_on_the_held_sweep_shows_its_own_pass_smoothed(self):
        self.single()
        self.selected.SMOothing.STATe = True
        marker = self.marker_at(100)
        for divide in (False, True):
            with self.subTest("D/M" if divide else "plain"):
                if divide:
                    self.selected.MATH.MEMorize()
                    self.selected.MATH.FUNCtion = "DIV"
                self.zl.SCPI.MMEMory.STORe.STATe("held")
                self.zl.SCPI.MMEMory.LOAD.STATe("held")
                self.single()
                self.assertSweptAsRecomputed(marker, 100)

    def test_a_memory_taken_again_under_data_math_is_divided_by_at_once(self):
        self.sense.SWEep.POINts = 51
        self.single()
        self.selected.MATH.MEMorize()
        self.selected.MATH.FUNCtion = "DIV"
        # A new pass, with the demo's noise: no longer the memory's data.
        self.single()
        self.assertGreater(numpy.max(numpy.abs(complex_points(self.selected.DATA.SDATa) - 1.0)), 1e-9)
        self.selected.MATH.MEMorize()
        self.assertEqual(self.selected.MATH.FUNCtion, "DIV")
        numpy.testing.assert_allclose(complex_points(self.selected.DATA.SDATa), 1.0, rtol=0, atol=1e-12)
        numpy.testing.assert_allclose(self.selected.DATA.FDATa[0::2], 0.0, atol=1e-9)

    def test_data_math_reads_the_memory_processed_with_the_settings_in_force(self):
        self.sense.FREQuency.STARt = 10e6
        self.sense.FREQuency.STOP = 1e9
        self.sense.SWEep.POINts = 51
        self.single()
        self.selected.MATH.MEMorize()
        self.selected.MATH.FUNCtion = "DIV"
        self.selected.FORMat = "PHAS"
        phase = self.selected.CORRection.OFFSet
        for step in ("offset 90", "recomputed", "offset 0", "offset 90 again"):
            with self.subTest(step):
                if step == "recomputed":
                    self.recompute()
                else:
                    phase.PHASe = 0 if step == "offset 0" else 90
                # A memory of this very sweep: D/M reads 1, 0 degrees.
                numpy.testing.assert_allclose(self.selected.DATA.FDATa, 0.0, atol=1e-9)
                numpy.testing.assert_allclose(complex_points(self.selected.DATA.SDATa), 1.0, rtol=0, atol=1e-12)

        # Another sweep against that memory: the same trace however it was reached.
        self.single()
        conversion = self.selected.CONVersion
        delay = self.selected.CORRection.EDELay
        settings = {
            "impedance": (lambda: (setattr(conversion, "STATe", True), setattr(conversion, "FUNCtion", "IMP")),
                          lambda: setattr(conversion, "STATe", False)),
            "electrical delay": (lambda: setattr(delay, "TIME", 1.3e-9), lambda: setattr(delay, "TIME", 0)),
            "phase offset": (lambda: setattr(phase, "PHASe", 45), lambda: setattr(phase, "PHASe", 0)),
        }
        for math in ("DIV", "MULT", "SUBT", "ADD"):
            for name, (apply, undo) in settings.items():
                with self.subTest(math=math, setting=name):
                    self.selected.MATH.FUNCtion = math
                    apply()
                    shown = complex_points(self.selected.DATA.SDATa)
                    self.recompute()
                    numpy.testing.assert_allclose(complex_points(self.selected.DATA.SDATa), shown, rtol=1e-12)
                    undo()

    def readers(self, marker):
        limit, ripple = self.selected.LIMit, self.selected.RLIMit
        return {
            "limit fail": limit.FAIL,
            "limit report": list(limit.REPort.DATA),
            "limit points": limit.REPort.POINts,
            "ripple fail": ripple.FAIL,
            "ripple report": list(ripple.REPort.DATA),
            "marker": list(marker.Y),
        }

    def test_right_after_a_time_domain_setter_markers_and_tests_read_the_trace_shown(self):
        self.sense.FREQuency.STARt = 10e6
        self.sense.FREQuency.STOP = 1e9
        self.sense.SWEep.POINts = 201
        self.single()
        limit, ripple = self.selected.LIMit, self.selected.RLIMit
        gate = self.selected.FILTer.GATE.TIME
        transform = self.selected.TRANsform.TIME
        limit.DATA = [1, 1, 10e6, 1e9, 0.1, 0.1]  # upper limit
        limit.STATe = True
        ripple.DATA = [1, 1, 10e6, 1e9, 0.5]
        ripple.STATe = True
        gate.STARt = -5e-9
        gate.STOP = 5e-9
        transform.STARt = -10e-9
        transform.STOP = 40e-9
        marker = self.marker_at(50)

        def transform_on():
            transform.STATe = True
            ripple.DATA = [1, 1, -10e-9, 40e-9, 0.5]
            marker.STATe = True  # the switch deleted it

        steps = [
            ("gate on", lambda: setattr(gate, "STATe", True)),
            ("gate notch", lambda: setattr(gate, "TYPE", "NOTC")),
            ("gate shape MAX", lambda: setattr(gate, "SHAPe", "MAX")),
            ("gate shape MIN", lambda: setattr(gate, "SHAPe", "MIN")),
            ("gate bandpass", lambda: setattr(gate, "TYPE", "BPAS")),
            ("gate off", lambda: setattr(gate, "STATe", False)),
            ("transform on", transform_on),
            ("lowpass", lambda: setattr(transform, "TYPE", "LPAS")),
            ("step", lambda: setattr(transform, "STIMulus", "STEP")),
            ("bandpass", lambda: setattr(transform, "TYPE", "BPAS")),
            ("gate on with the transform", lambda: setattr(gate, "STATe", True)),
        ]
        for name, step in steps:
            with self.subTest(name):
                step()
                shown = self.readers(marker)
                if name == "gate on":
                    # The gated trace crosses the limit: the verdict says so.
                    values = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
                    if numpy.any(values[1:-1] > 0.1):
                        self.assertTrue(shown["limit fail"])
                    self.assertAlmostEqual(shown["marker"][0], values[50], delta=1e-12)
                self.recompute()
                self.assertEqual(shown, self.readers(marker))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
