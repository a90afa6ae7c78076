#!/usr/bin/python3
"""The marker, marker search, bandwidth, analysis and statistics commands of
the running demo program, driven over the session bus with the client module.

usage: marker_bus_test.py <zl2650 executable>
"""
import os
import sys
import unittest

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None


def crossings(freq, values, level_below):
    """The interpolated frequencies left and right of the maximum where the
    values fall `level_below` under it, or None where the trace never does."""
    peak = int(numpy.argmax(values))
    level = values[peak] - level_below

    def walk(step):
        i = peak
        while 0 <= i + step < len(values):
            j = i + step
            if values[j] < level:
                t = (values[i] - level) / (values[i] - values[j])
                return freq[i] + t * (freq[j] - freq[i])
            i = j
        return None

    return walk(-1), walk(1), values[peak]


class MarkerCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-marker-")
        cls.calc = cls.zl.SCPI.CALCulate(1)
        cls.selected = cls.calc.SELected

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def setUp(self):
        self.calc.PARameter(1).COUNt = 1
        self.selected.MARKer(1).COUNt = 0
        self.selected.MARKer(16).STATe = False

    def wait_for_data(self):
        """Until the demo's sweep has measured points of the active trace: after
        a change of the sweep every point reads the same until it is measured."""
        wait_for("measured data", lambda: numpy.ptp(numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]) > 0,
                 60)

    def test_state_count_and_position(self):
        marker3 = self.selected.MARKer(3)
        self.assertFalse(marker3.STATe)
        marker3.STATe = True
        self.assertEqual(marker3.COUNt, 3)
        self.assertTrue(self.selected.MARKer(2).STATe)
        self.selected.MARKer(16).STATe = True
        self.assertEqual(marker3.COUNt, 3)  # the reference marker is not counted
        marker3.COUNt = 20
        self.assertEqual(marker3.COUNt, 15)
        marker3.COUNt = -4
        self.assertEqual(marker3.COUNt, 0)
        self.assertTrue(self.selected.MARKer(16).STATe)

        marker1 = self.selected.MARKer(1)
        marker1.STATe = True
        stop = self.zl.SCPI.SENSe(1).FREQuency.STOP
        marker1.X = stop * 10  # beyond the sweep: held at its end
        self.assertAlmostEqual(marker1.X, stop, delta=1e-3)
        marker1.X = 600e6
        self.assertAlmostEqual(marker1.X, 600e6, delta=1.0)
        y = marker1.Y
        self.assertEqual(len(y), 2)
        self.assertLess(y[0], 0.0)  # Log Mag of a reflection in dB
        self.assertAlmostEqual(y[1], 0.0, delta=1e-9)
        marker1.SET_("CENTer")
        self.assertAlmostEqual(self.zl.SCPI.SENSe(1).FREQuency.CENTer, 600e6, delta=1.0)
        marker1.SET_("nothing")  # no keyword: no change, no error
        self.assertAlmostEqual(self.zl.SCPI.SENSe(1).FREQuency.CENTer, 600e6, delta=1.0)
        self.zl.SCPI.SENSe(1).FREQuency.STARt = 300e3
        self.zl.SCPI.SENSe(1).FREQuency.STOP = 1300e6

    def test_marker_y_of_a_rectangular_format_has_an_exact_zero_second_part(self):
        self.wait_for_data()
        marker = self.selected.MARKer(1)
        marker.STATe = True
        frequencies = self.zl.SCPI.SENSe(1).FREQuency.DATA
        k = len(frequencies) // 3
        places = {"on a point": frequencies[k], "between points": (frequencies[k] + frequencies[k + 1]) / 2}
        try:
            for keyword in ("MLOG", "PHAS", "UPH", "GDEL", "SWR", "REAL", "IMAG", "MLIN"):
                self.selected.FORMat = keyword
                for place, frequency in places.items():
                    with self.subTest(format=keyword, place=place):
                        marker.X = frequency
                        y = marker.Y
                        self.assertEqual(len(y), 2)
                        self.assertNotEqual(y[0], 0.0)
                        self.assertEqual(y[1], 0.0)
            # The Smith chart keeps both parts of the reflection.
            self.selected.FORMat = "SCOM"
            marker.X = places["between points"]
            self.assertNotEqual(marker.Y[1], 0.0)
        finally:
            self.selected.FORMat = "MLOG"

    def test_marker_not_active_and_out_of_range(self):
        with self.assertRaises(zl2650.ScpiError) as caught:
            self.selected.MARKer(1).X
        self.assertEqual(caught.exception.number, 204)
        self.assertEqual(caught.exception.text, "Marker not active")
        with self.assertRaises(zl2650.ScpiError) as caught:
            self.selected.MARKer(2).FUNCtion.EXECute()
        self.assertEqual(caught.exception.number, 204)
        with self.assertRaises(zl2650.ScpiError) as caught:
            self.selected.MARKer(17).STATe
        self.assertEqual(caught.exception.number, 203)
        self.selected.MARKer(1).STATe = True
        with self.assertRaises(zl2650.ScpiError) as caught:
            self.selected.MARKer(1).X = float("nan")
        self.assertEqual(caught.exception.number, 222)

    def test_search_type_and_execute(self):
        self.wait_for_data()
        marker = self.selected.MARKer(1)
        marker.STATe = True
        function = marker.FUNCtion
        function.TYPE = "minimum"
        self.assertEqual(function.TYPE, "MIN")
        function.TYPE = "nothing"
        self.assertEqual(function.TYPE, "MIN")
        function.TYPE = "MAX"
        function.EXECute()
        values = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
        # The sweep goes on: the marker stands on the maximum of its own sweep.
        self.assertGreaterEqual(marker.Y[0], values.max() - 3.0)

    def test_a_marker_on_a_point_reads_the_swept_frequency_to_the_last_bit(self):
        # After a MIN search X read 782199999.9999999 where FREQuency:DATA
        # gives 782200000.0.
        self.wait_for_data()
        frequencies = list(self.zl.SCPI.SENSe(1).FREQuency.DATA)
        marker = self.selected.MARKer(1)
        marker.STATe = True
        domain = marker.FUNCtion.DOMain
        self.assertEqual((domain.STARt, domain.STOP), (frequencies[0], frequencies[-1]))
        for kind in ("MAX", "MIN"):
            with self.subTest(kind):
                marker.FUNCtion.TYPE = kind
                marker.FUNCtion.EXECute()
                self.assertIn(marker.X, frequencies)
        wrong = [f for f in frequencies if setattr(marker, "X", f) or marker.X != f]
        self.assertEqual(wrong, [])
        # Between two points X is the stimulus put, not a point's.
        between = frequencies[10] + 0.3 * (frequencies[11] - frequencies[10])
        marker.X = between
        self.assertAlmostEqual(marker.X, between, delta=1e-6)
        self.assertNotIn(marker.X, frequencies)

    def test_analysis_peaks_name_the_swept_frequencies(self):
        self.calc.PARameter(1).DEFine = "S21"
        self.selected.FORMat = "MLOG"
        self.wait_for_data()
        try:
            frequencies = set(self.zl.SCPI.SENSe(1).FREQuency.DATA)
            function = self.selected.FUNCtion
            function.DOMain.STATe = False
            function.PEXCursion = 0.01
            for polarity in ("POS", "NEG", "BOTH"):
                function.PPOLarity = polarity
                for kind in ("APE", "PEAK"):
                    with self.subTest(polarity=polarity, kind=kind):
                        function.TYPE = kind
                        function.EXECute()
                        stimuli = list(function.DATA)[1::2]
                        self.assertGreater(len(stimuli), 0)
                        self.assertEqual([s for s in stimuli if s not in frequencies], [])
        finally:
            self.calc.PARameter(1).DEFine = "S11"

    def test_bandwidth_of_the_demo_filter_against_numpy(self):
        self.calc.PARameter(1).DEFine = "S21"
        self.selected.FORMat = "MLOG"
        self.wait_for_data()
        bw = self.selected.MARKer(1).BWIDth
        bw.REFerence = "MAX"
        bw.TYPE = "BPAS"
        bw.THReshold = -3.0
        freq = numpy.asarray(self.zl.SCPI.SENSe(1).FREQuency.DATA, dtype=float)
        spacing = float(numpy.max(numpy.diff(freq)))
        # The demo sweeps on: data read before and after bracket the answer.
        for _ in range(5):
            before = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
            data = bw.DATA
            after = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
            if numpy.max(numpy.abs(before - after)) < 0.05:
                break
        low, high, peak = crossings(freq, before, 3.0)
        self.assertIsNotNone(low)
        self.assertIsNotNone(high)
        width, centre, q, loss = data
        self.assertAlmostEqual(width, high - low, delta=2 * spacing)
        self.assertAlmostEqual(centre, (high + low) / 2, delta=2 * spacing)
        self.assertAlmostEqual(q, centre / width, delta=1e-9 * q)
        self.assertAlmostEqual(loss, peak, delta=0.2)
        self.calc.PARameter(1).DEFine = "S11"

    def test_analysis_function_and_statistics(self):
        self.wait_for_data()
        function = self.selected.FUNCtion
        self.assertEqual(function.TYPE, "PTP")
        function.TYPE = "mean"
        function.EXECute()
        self.assertEqual(function.POINts, 1)
        data = function.DATA
        self.assertEqual(len(data), 2)
        self.assertLess(data[0], 0.0)
        self.assertEqual(data[1], 0.0)
        function.PPOLarity = "negative"
        self.assertEqual(function.PPOLarity, "NEG")

        statistics = self.selected.MSTatistics
        statistics.STATe = True
        figures = statistics.DATA
        self.assertEqual(len(figures), 3)
        self.assertGreater(figures[1], 0.0)
        self.assertGreaterEqual(figures[2], figures[1])
        statistics.STATe = False
        self.assertFalse(statistics.STATe)
        self.selected.MARKer(2).STATe = True
        statistics.DOMain.MARKer.STARt = 0.9
        statistics.DOMain.MARKer.STOP = 1.2
        self.assertEqual(statistics.DOMain.MARKer.STARt, 0.0)
        self.assertEqual(statistics.DOMain.MARKer.STOP, 1.0)
        statistics.DOMain.STATe = True
        self.assertTrue(statistics.DOMain.STATe)

    def test_a_statistics_marker_that_is_not_on_keeps_the_range_off(self):
        self.selected.MARKer(2).STATe = True
        self.selected.MARKer(16).STATe = True
        domain = self.selected.MSTatistics.DOMain
        for number in (2, 16, 20, -3):
            with self.subTest(number=number):
                domain.MARKer.STARt = 0
                domain.MARKer.STOP = 15
                domain.STATe = True
                self.assertTrue(domain.STATe)
                domain.MARKer.STOP = number
                self.assertEqual(domain.MARKer.STOP, number)
                self.assertFalse(domain.STATe)
                domain.STATe = True
                self.assertFalse(domain.STATe)

    def test_statistics_domain_comes_back_from_a_state_file_as_it_was_set(self):
        domain = self.selected.MSTatistics.DOMain.MARKer
        memory = self.zl.SCPI.MMEMory
        # Truncated toward zero and kept, also where they name no marker.
        cases = [(1e308, -1e308, 2147483647, -2147483648), (2.9, 14.99, 2, 14), (16, -1, 16, -1), (20, -3, 20, -3)]
        for start, stop, kept_start, kept_stop in cases:
            with self.subTest(start=start, stop=stop):
                domain.STARt = start
                domain.STOP = stop
                self.assertEqual((domain.STARt, domain.STOP), (kept_start, kept_stop))
                memory.STORe.STATe("domain")
                domain.STARt = 5
                domain.STOP = 6
                memory.LOAD.STATe("domain")
                self.assertEqual((domain.STARt, domain.STOP), (kept_start, kept_stop))

    def test_a_marker_in_a_gap_between_segments_reads_between_their_points(self):
        self.wait_for_data()
        sense = self.zl.SCPI.SENSe(1)
        seq = self.zl.SCPI.TRIGger.SEQuence
        sense.SEGMent.DATA = [5, 0, 0, 0, 0, 0, 3, 100e6, 400e6, 51, 500e6, 800e6, 101, 900e6, 1200e6, 51]
        sense.SWEep.TYPE = "SEGM"
        try:
            # One held sweep gives data that stand.
            seq.SOURce = "bus"
            self.zl.SCPI.INITiate(1).CONTinuous = False
            self.zl.SCPI.INITiate(1).IMMediate()
            seq.SINGle()
            frequencies = sense.FREQuency.DATA
            self.assertAlmostEqual(frequencies[50], 400e6, delta=1.0)
            self.assertAlmostEqual(frequencies[51], 500e6, delta=1.0)
            values = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
            self.assertNotAlmostEqual(values[50], values[51], delta=1e-3)
            marker = self.selected.MARKer(1)
            marker.STATe = True
            marker.X = 420e6
            expected = values[50] + 0.2 * (values[51] - values[50])
            self.assertAlmostEqual(marker.Y[0], expected, delta=1e-9)
        finally:
            self.zl.SCPI.INITiate(1).CONTinuous = True
            seq.SOURce = "INT"
            sense.SWEep.TYPE = "LIN"
            self.wait_for_data()

    def test_a_search_domain_from_or_into_a_gap_between_segments_keeps_to_its_side(self):
        self.calc.PARameter(1).DEFine = "S21"
        self.selected.FORMat = "MLOG"
        self.wait_for_data()
        sense = self.zl.SCPI.SENSe(1)
        seq = self.zl.SCPI.TRIGger.SEQuence
        sense.SEGMent.DATA = [5, 0, 0, 0, 0, 0, 2, 600e6, 750e6, 51, 1000e6, 1200e6, 101]
        sense.SWEep.TYPE = "SEGM"
        try:
            seq.SOURce = "bus"
            self.zl.SCPI.INITiate(1).CONTinuous = False
            self.zl.SCPI.INITiate(1).IMMediate()
            seq.SINGle()
            frequencies = numpy.asarray(sense.FREQuency.DATA, dtype=float)
            values = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
            marker = self.selected.MARKer(1)
            marker.STATe = True
            domain = marker.FUNCtion.DOMain
            for start, stop in ((800e6, 1200e6), (600e6, 900e6)):
                domain.STARt = start
                domain.STOP = stop
                domain.STATe = True
                inside = numpy.flatnonzero((frequencies >= start) & (frequencies <= stop))
                for kind, pick in (("MAX", numpy.argmax), ("MIN", numpy.argmin)):
                    with self.subTest(start=start, stop=stop, kind=kind):
                        marker.FUNCtion.TYPE = kind
                        marker.FUNCtion.EXECute()
                        expected = frequencies[inside[pick(values[inside])]]
                        self.assertAlmostEqual(marker.X, expected, delta=1.0)
        finally:
            self.zl.SCPI.INITiate(1).CONTinuous = True
            seq.SOURce = "INT"
            sense.SWEep.TYPE = "LIN"
            self.calc.PARameter(1).DEFine = "S11"
            self.wait_for_data()

    def test_statistics_of_a_held_sweep_count_each_point_once(self):
        self.wait_for_data()
        seq = self.zl.SCPI.TRIGger.SEQuence
        # A new source starts the sweep over, so the hold comes after it;
        # one single sweep then gives the data that stand.
        seq.SOURce = "bus"
        self.zl.SCPI.INITiate(1).CONTinuous = False
        self.zl.SCPI.INITiate(1).IMMediate()
        seq.SINGle()
        statistics = self.selected.MSTatistics
        statistics.DOMain.STATe = False
        statistics.STATe = True
        function = self.selected.FUNCtion
        function.DOMain.STATe = False
        try:
            values = None
            for _ in range(50):
                before = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
                figures = statistics.DATA
                function.TYPE = "MEAN"
                function.EXECute()
                mean = function.DATA[0]
                function.TYPE = "STDEV"
                function.EXECute()
                deviation = function.DATA[0]
                after = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
                if numpy.array_equal(before, after):
                    values = before
                    break
            self.assertIsNotNone(values, "the sweep did not hold")
            expected = (numpy.mean(values), numpy.std(values), numpy.ptp(values))
            for got, want in zip(figures, expected):
                self.assertAlmostEqual(got, want, delta=1e-9 * max(1.0, abs(want)))
            self.assertAlmostEqual(mean, expected[0], delta=1e-9 * max(1.0, abs(expected[0])))
            self.assertAlmostEqual(deviation, expected[1], delta=1e-9 * max(1.0, abs(expected[1])))
        finally:
            statistics.STATe = False
            self.zl.SCPI.INITiate(1).CONTinuous = True
            seq.SOURce = "INT"

    def test_a_marker_at_each_point_of_a_held_sweep_reads_that_point(self):
        self.wait_for_data()
        sense = self.zl.SCPI.SENSe(1)
        seq = self.zl.SCPI.TRIGger.SEQuence
        initiate = self.zl.SCPI.INITiate(1)
        points = sense.SWEep.POINts
        marker = self.selected.MARKer(1)
        marker.STATe = True
        sense.FREQuency.STARt = 10e6
        sense.FREQuency.STOP = 1e9
        sense.SWEep.POINts = 51
        sense.SEGMent.DATA = [5, 0, 0, 0, 0, 0, 2, 10e6, 300e6, 21, 400e6, 1e9, 30]
        try:
            for sweep in ("LIN", "LOG", "SEGM"):
                sense.SWEep.TYPE = sweep
                seq.SOURce = "bus"
                initiate.CONTinuous = False
                initiate.IMMediate()
                seq.SINGle()
                frequencies = sense.FREQuency.DATA
                self.assertEqual(len(frequencies), 51)
                for keyword in ("MLOG", "PHAS"):
                    self.selected.FORMat = keyword
                    values = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
                    wrong = []
                    for k, frequency in enumerate(frequencies):
                        marker.X = frequency
                        if marker.X != frequency or abs(marker.Y[0] - values[k]) > 1e-13 * max(1.0, abs(values[k])):
                            wrong.append(k)
                    with self.subTest(sweep=sweep, format=keyword):
                        self.assertEqual(wrong, [])
                # A search range put from the points' frequencies holds both end points.
                self.selected.FORMat = "MLOG"
                values = numpy.asarray(self.selected.DATA.FDATa, dtype=float)[0::2]
                function = marker.FUNCtion
                function.DOMain.STATe = True
                wrong = []
                for k in range(len(frequencies) - 3):
                    function.DOMain.STARt = frequencies[k]
                    function.DOMain.STOP = frequencies[k + 3]
                    for kind, pick in (("MAX", numpy.argmax), ("MIN", numpy.argmin)):
                        function.TYPE = kind
                        function.EXECute()
                        if marker.X != frequencies[k + int(pick(values[k:k + 4]))]:
                            wrong.append((kind, k))
                function.DOMain.STATe = False
                with self.subTest(sweep=sweep, search="range"):
                    self.assertEqual(wrong, [])
                initiate.CONTinuous = True
                seq.SOURce = "INT"
        finally:
            initiate.CONTinuous = True
            seq.SOURce = "INT"
            self.selected.FORMat = "MLOG"
            marker.FUNCtion.DOMain.STATe = False
            sense.SWEep.TYPE = "LIN"
            sense.FREQuency.STARt = 300e3
            sense.FREQuency.STOP = 1300e6
            sense.SWEep.POINts = points
            self.wait_for_data()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
