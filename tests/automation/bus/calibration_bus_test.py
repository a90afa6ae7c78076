#!/usr/bin/python3
"""Calibrating the running demo program over the session bus, as a client
program does: method, standards, save; the terms it reads back; the kits and
the system impedance; and every refusal of bad input. A standard is measured
whatever the trigger source and as soon as the program reads Ready, and
ABORt gives a measurement up.

usage: calibration_bus_test.py <zl2650 executable>

The plain demo gives every standard the same reflection, so only a response
calibration is taken here and a one-port one is refused; the one-port
calibration through an error box is the in-process test's.
"""
import math
import os
import subprocess
import sys
import time
import unittest


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None
ACQUIRE = zl2650.ROOT + "/SCPI/SENSe1/CORRection/COLLect/ACQuire"


def open_in_background():
    """ACQuire:OPEN 1 from dbus-send, which waits up to 120 s for its answer."""
    return subprocess.Popen(
        ["dbus-send", "--session", "--print-reply", "--reply-timeout=120000", "--dest=" + zl2650.SERVICE,
         ACQUIRE, "org.zl2650.ISCPI_SENSe_CORRection_COLLect_ACQuire.OPEN", "int32:1"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


class Calibration(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-cal-")
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.corr = cls.zl.SCPI.SENSe(1).CORRection
        cls.corr.CLEar()

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def assertScpi(self, number, call, *args):
        with self.assertRaises(zl2650.ScpiError) as caught:
            call(*args)
        self.assertEqual(caught.exception.number, number)

    def test_a_response_open_calibration(self):
        corr = self.corr
        corr.COLLect.METHod.RESPonse.OPEN(1)
        self.assertEqual(corr.COLLect.METHod.TYPE, "RESPO")
        points = self.zl.SCPI.SENSe(1).SWEep.POINts
        corr.COLLect.ACQuire.OPEN(1)  # answers once the standard is measured
        corr.COLLect.SAVE()
        self.assertEqual(tuple(corr.get_TYPE(1)), ("RESPO", 1, 1))
        tracking = corr.COEFficient.get_DATA("er", 1, 1)
        self.assertEqual(len(tracking), 2 * points)
        self.assertTrue(any(abs(x) > 0.1 for x in tracking))
        self.assertEqual(list(corr.COEFficient.get_DATA("EL", 2, 1)), [0.0] * (2 * points))
        # CLEar forgets which standards were measured, not the standards held:
        # a further SAVE computes the same terms again.
        corr.COLLect.CLEar()
        corr.COLLect.SAVE()
        self.assertEqual(tuple(corr.get_TYPE(1)), ("RESPO", 1, 1))
        self.assertEqual(list(corr.COEFficient.get_DATA("ER", 1, 1)), list(tracking))
        # The correction switch hides the method, and the trace reads flat.
        corr.STATe = False
        self.assertEqual(tuple(corr.get_TYPE(1))[0], "NONE")
        corr.STATe = True
        corr.CLEar()
        self.assertEqual(list(corr.COEFficient.get_DATA("ER", 1, 1)), [])
        # CORRection:CLEar drops the standards held as well: the method kept
        # for the next SAVE stays, and that SAVE applies nothing.
        self.assertEqual(corr.COLLect.METHod.TYPE, "RESPO")
        corr.COLLect.SAVE()
        self.assertEqual(tuple(corr.get_TYPE(1))[0], "NONE")
        self.assertEqual(list(corr.COEFficient.get_DATA("ER", 1, 1)), [])

    def test_standards_that_cannot_be_told_apart_are_refused(self):
        """The demo reads every standard alike: SAVE of a full one-port or a
        one-path two-port answers 200 naming why and where, and the response
        calibration in use stays with its terms and its name: TYPE, the
        column titles of a Touchstone export, a state file stored with the
        calibration. So also when the sweep changed since the response was
        taken (it is interpolated there): then the refusal left the terms in
        force named nowhere (TYPE NONE)."""
        corr = self.corr
        frequency = self.zl.SCPI.SENSe(1).FREQuency
        memory = self.zl.SCPI.MMEMory
        start, stop = frequency.STARt, frequency.STOP
        acquire = corr.COLLect.ACQuire
        memory.STORe.STYPe = "CST"
        memory.STORe.SNP.TYPE.S1P = 1
        memory.STORe.SNP.FORMat = "RI"
        try:
            for changed in (False, True):
                frequency.STARt, frequency.STOP = start, stop
                corr.CLEar()
                corr.COLLect.METHod.RESPonse.OPEN(1)
                acquire.OPEN(1)
                corr.COLLect.SAVE()
                tracking = list(corr.COEFficient.get_DATA("ER", 1, 1))
                if changed:
                    frequency.STARt = 100e6
                    frequency.STOP = 500e6
                first = "%.6f" % (frequency.STARt / 1e6)
                where = " at %s MHz" % first.rstrip("0").rstrip(".")
                for name, select in (("SOLT1", lambda: corr.COLLect.METHod.SOLT1(1)),
                                     ("1PATH", lambda: corr.COLLect.METHod.ERESponse([2, 1]))):
                    with self.subTest(method=name, sweep_changed=changed):
                        select()
                        acquire.OPEN(1)
                        acquire.SHORt(1)
                        acquire.LOAD(1)
                        acquire.THRU([2, 1])
                        with self.assertRaises(zl2650.ScpiError) as caught:
                            corr.COLLect.SAVE()
                        self.assertEqual(caught.exception.number, 200)
                        self.assertEqual(caught.exception.text, "Execution error. Calibration not applied: "
                                         "the standards cannot be told apart" + where)
                        self.assertResponseOpenNamed(tracking)
        finally:
            memory.STORe.STYPe = "STAT"
            frequency.STARt, frequency.STOP = start, stop
            corr.CLEar()

    def assertResponseOpenNamed(self, tracking):
        """The response (Open) calibration with these terms is in force and
        named: by TYPE, in a Touchstone file's column titles, and by TYPE
        again after the state stored with it is recalled."""
        corr = self.corr
        memory = self.zl.SCPI.MMEMory
        self.assertEqual(tuple(corr.get_TYPE(1)), ("RESPO", 1, 1))
        self.assertEqual(list(corr.COEFficient.get_DATA("ER", 1, 1)), tracking)
        memory.STORe.SNP.DATA("named")
        with open(os.path.join(self.scratch, "home", "Touchstone", "named.s1p"), encoding="utf-8") as f:
            titles = [line for line in f if line.startswith("! Freq")]
        self.assertEqual(len(titles), 1)
        self.assertIn("\tS11: Re/Im RO ", titles[0])
        memory.STORe.STATe("named")
        memory.LOAD.STATe("named")  # a recall drops the calibration in use for the file's
        self.assertEqual(tuple(corr.get_TYPE(1)), ("RESPO", 1, 1))
        self.assertEqual(list(corr.COEFficient.get_DATA("ER", 1, 1)), tracking)

    def test_switching_the_correction_shows_at_once_and_never_mixes_the_two(self):
        """Averaging 16 over a response (Thru) calibration: the correction
        switched off, then on, reads the device uncorrected, then corrected
        (0 dB), within the demo's noise, at once on the held sweep and after
        the next whole sweep. The average once mixed the two: one sweep after
        the switch S21 read -0.5 dB where the device reads -25 dB; and the
        held sweep showed the switch only after a new one."""
        scpi = zl2650.connect(self.bus, timeout=120).SCPI
        sense, seq, initiate = scpi.SENSe(1), scpi.TRIGger.SEQuence, scpi.INITiate(1)
        parameter, data = scpi.CALCulate(1).PARameter(1), scpi.CALCulate(1).SELected.DATA
        corr = scpi.SENSe(1).CORRection

        def held():
            """S21 in dB as the held sweep shows it."""
            values = list(data.SDATa)
            return [20 * math.log10(abs(complex(values[i], values[i + 1]))) for i in range(0, len(values), 2)]

        def whole_sweep():
            """S21 in dB after the next whole sweep."""
            initiate.IMMediate()
            seq.SINGle()
            return held()

        def assert_reads(got, want, what):
            """Where the device reads above the demo's noise."""
            self.assertEqual(len(got), len(device))
            above = [i for i in range(len(device)) if device[i] > -50]
            self.assertGreater(len(above), 40)
            worst = max(above, key=lambda i: abs(got[i] - want[i]))
            self.assertLess(abs(got[worst] - want[worst]), 0.1, "%s: point %d reads %.2f dB, not %.2f dB" % (
                what, worst, got[worst], want[worst]))

        points, count = sense.SWEep.POINts, sense.AVERage.COUNt
        corr.CLEar()
        sense.SWEep.POINts = 51
        parameter.DEFine = "S21"
        seq.SOURce = "BUS"
        initiate.CONTinuous = False
        sense.AVERage.COUNt = 16
        sense.AVERage.STATe = True
        try:
            device = whole_sweep()
            corr.COLLect.METHod.RESPonse.THRU([2, 1])
            corr.COLLect.ACQuire.THRU([2, 1])
            corr.COLLect.SAVE()
            calibrated = [0.0] * len(device)
            assert_reads(whole_sweep(), calibrated, "calibrated")
            for on in (False, True):
                corr.STATe = on
                want = calibrated if on else device
                assert_reads(held(), want, "held, correction " + ("on" if on else "off"))
                assert_reads(whole_sweep(), want, "correction " + ("on" if on else "off"))
        finally:
            corr.STATe = True
            sense.AVERage.STATe = False
            sense.AVERage.COUNt = count
            parameter.DEFine = "S11"
            seq.SOURce = "INT"
            initiate.CONTinuous = True
            sense.SWEep.POINts = points
            corr.CLEar()

    def measured_open(self, client):
        """A fresh response calibration with one open measured by `client`:
        the method it applies for port 1."""
        self.corr.CLEar()
        self.corr.COLLect.METHod.RESPonse.OPEN(1)
        client.SCPI.SENSe(1).CORRection.COLLect.ACQuire.OPEN(1)
        self.corr.COLLect.SAVE()
        return tuple(self.corr.get_TYPE(1))[0]

    def test_a_standard_is_measured_at_once_whatever_the_trigger_source(self):
        # The calibration's own sweep does not wait for the user's trigger: a
        # measurement takes well under a minute here.
        quick = zl2650.connect(self.bus, timeout=60)
        trigger = self.zl.SCPI.TRIGger.SEQuence
        try:
            for source in ("BUS", "EXT"):
                with self.subTest(source=source):
                    trigger.SOURce = source
                    self.assertEqual(self.measured_open(quick), "RESPO")
                    # The trigger is as before.
                    self.assertEqual(trigger.SOURce, source)
                    self.assertTrue(self.zl.SCPI.INITiate(1).CONTinuous)
                    if source == "BUS":
                        # The user's sweep waits for a software trigger again.
                        trigger.IMMediate()
        finally:
            trigger.SOURce = "INT"  # leaving EXT brings the link up again
            wait_for("the instrument", lambda: self.zl.Ready, 60)
        self.corr.CLEar()

    def test_abort_ends_a_standard_measurement(self):
        sense = self.zl.SCPI.SENSe(1)
        bandwidth = sense.BANDwidth.RESolution
        sense.BANDwidth.RESolution = 10  # a pass of 20 s
        self.corr.CLEar()
        self.corr.COLLect.METHod.RESPonse.OPEN(1)
        measuring = open_in_background()
        try:
            wait_for("the measurement", self.measuring_a_standard, 30)
            # A change from this client is refused, saying why.
            with self.assertRaises(zl2650.ScpiError) as caught:
                sense.FREQuency.STARt = 2e6
            self.assertEqual((caught.exception.number, caught.exception.text),
                             (200, "Execution error. The sweep is in use by a standard measurement"))
            self.zl.SCPI.ABORt()
            out, err = measuring.communicate(timeout=60)
            self.assertNotEqual(measuring.returncode, 0, out)
            self.assertIn("org.zl2650.Error.SCPI200: Execution error. The measurement was aborted", err)
            # The sweep is the user's again and nothing was stored.
            sense.FREQuency.STARt = 2e6
            self.assertEqual(sense.FREQuency.STARt, 2e6)
            self.corr.COLLect.SAVE()
            self.assertEqual(tuple(self.corr.get_TYPE(1))[0], "NONE")
        finally:
            if measuring.poll() is None:
                measuring.kill()
            sense.BANDwidth.RESolution = bandwidth
            sense.FREQuency.STARt = 3e5

    def measuring_a_standard(self):
        """While a standard is measured the program refuses a change of the
        trigger; a put of the source it has changes nothing at any other
        time."""
        trigger = self.zl.SCPI.TRIGger.SEQuence
        try:
            trigger.SOURce = trigger.SOURce
            return False
        except zl2650.ScpiError as error:
            return error.number == 200

    def test_a_client_that_leaves_gives_its_standard_measurement_up(self):
        # The measurement went on to its end with the sweep held, a thousand
        # seconds here, and every other client's setter answered 200.
        sense = self.zl.SCPI.SENSe(1)
        points, bandwidth = sense.SWEep.POINts, sense.BANDwidth.RESolution
        sense.SWEep.POINts = 10001
        sense.BANDwidth.RESolution = 10
        self.corr.CLEar()
        self.corr.COLLect.METHod.RESPonse.OPEN(1)
        measuring = open_in_background()
        try:
            wait_for("the measurement", self.measuring_a_standard, 60)
            measuring.kill()
            measuring.communicate()
            left = time.monotonic()
            while True:
                try:
                    sense.FREQuency.STARt = 2e6
                    break
                except zl2650.ScpiError as error:
                    self.assertEqual(error.number, 200)
                self.assertLess(time.monotonic() - left, 1.0, "the sweep is still held")
                time.sleep(0.02)
            self.assertEqual(sense.FREQuency.STARt, 2e6)
            self.corr.COLLect.SAVE()
            self.assertEqual(tuple(self.corr.get_TYPE(1))[0], "NONE")
        finally:
            if measuring.poll() is None:
                measuring.kill()
            self.zl.SCPI.ABORt()  # a measurement still running ends here
            sense.SWEep.POINts = points
            sense.BANDwidth.RESolution = bandwidth
            sense.FREQuency.STARt = 3e5

    def test_method_selection_and_its_refusals(self):
        method = self.corr.COLLect.METHod
        method.SOLT1(1)
        self.assertEqual(method.TYPE, "SOLT1")
        method.ERESponse([2, 1])
        self.assertEqual(method.TYPE, "1PATH")
        method.RESPonse.THRU([2, 1])
        self.assertEqual(method.TYPE, "RESPT")
        method.SOLT2([7])  # accepted, changes nothing
        self.assertEqual(method.TYPE, "RESPT")
        coefficient = self.corr.COEFficient.METHod
        coefficient.RESPonse.THRU([2, 3])  # any other source is accepted there
        cases = [
            (222, method.SOLT1, 2),
            (220, method.ERESponse, [2, 2]),
            (222, method.ERESponse, [1, 2]),
            (220, method.ERESponse, [2, 1, 1]),
            (222, method.RESPonse.THRU, [2, 2]),
            (222, method.RESPonse.OPEN, 2),
            (222, method.RESPonse.SHORt, 0),
            (220, coefficient.RESPonse.THRU, [2, 2]),
            (222, coefficient.RESPonse.THRU, [1, 1]),
            (222, self.corr.COLLect.ACQuire.OPEN, 2),
            (222, self.corr.COLLect.ACQuire.THRU, [1, 2]),
            (220, self.corr.COLLect.ACQuire.THRU, [2]),
            (220, self.corr.COEFficient.get_DATA, "ES", 2, 1),
            (220, self.corr.COEFficient.get_DATA, "ET", 1, 1),
            (222, self.corr.COEFficient.get_DATA, "ET", 3, 1),
            (222, self.corr.COEFficient.get_DATA, "ES", 0, 0),
            (222, self.corr.COLLect.DATA.get_LOAD, 2),
            (222, self.corr.COLLect.DATA.THRU.get_MATCh, 1, 2),
            (202, self.corr.get_TYPE, 9),
        ]
        for number, call, *args in cases:
            with self.subTest(call=call, args=args):
                self.assertScpi(number, call, *args)
        self.assertEqual(method.TYPE, "RESPT")  # a refusal changes nothing
        impedance = self.corr.IMPedance.INPut
        self.assertScpi(222, setattr, impedance, "MAGNitude", float("nan"))
        self.assertEqual(impedance.MAGNitude, 50.0)

    def test_kits_and_the_system_impedance(self):
        ckit = self.corr.COLLect.CKIT
        self.assertEqual(ckit.SELect, 1)
        built_in = ckit.LABel
        self.assertTrue(built_in)
        ckit.SELect = 0
        ckit.SELect = 13
        self.assertEqual(ckit.SELect, 1)
        ckit.SELect = 2  # the 75 ohm kit brings its impedance
        self.assertEqual(self.corr.IMPedance.INPut.MAGNitude, 75.0)
        ckit.SELect = 1
        self.assertEqual(self.corr.IMPedance.INPut.MAGNitude, 50.0)

        open_ = ckit.STAN(2)
        built_in_c0 = open_.C0
        open_.C0 = 41.095
        self.assertAlmostEqual(open_.C0, 41.095, places=9)
        self.assertEqual(ckit.STAN(4).TYPE, "THRU")
        self.assertEqual(ckit.STAN(1).TYPE, "SHORt")
        self.assertEqual(open_.ARBitrary, 0.0)
        ckit.LABel = "Bench\nkit"
        self.assertEqual(ckit.LABel, "Bench kit")
        open_.LABel = "My\topen"
        self.assertEqual(open_.LABel, "My open")
        ckit.RESet()
        self.assertEqual(ckit.LABel, built_in)
        self.assertEqual(open_.C0, built_in_c0)
        self.assertScpi(114, lambda: ckit.STAN(5).C0)

        magnitude = self.corr.IMPedance.INPut
        magnitude.MAGNitude = 1000
        self.assertEqual(magnitude.MAGNitude, 250.0)
        magnitude.MAGNitude = 1
        self.assertEqual(magnitude.MAGNitude, 5.0)
        magnitude.MAGNitude = 50
        self.assertEqual(self.corr.EXTension.PORT(7).TIME, 0.0)
        self.assertFalse(self.corr.RECeiver.STATe)


class FromTheStart(unittest.TestCase):
    """A client that starts the program and waits for Ready."""

    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-ready-")

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def test_a_standard_is_measured_as_soon_as_ready_reads_1(self):
        corr = self.zl.SCPI.SENSe(1).CORRection
        wait_for("the instrument", lambda: self.zl.Ready, 60)
        corr.COLLect.ACQuire.OPEN(1)
        corr.COLLect.METHod.RESPonse.OPEN(1)
        corr.COLLect.SAVE()
        self.assertEqual(tuple(corr.get_TYPE(1)), ("RESPO", 1, 1))


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if "XDG_DATA_HOME" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("needs a private session bus and XDG_DATA_HOME (run it through test.sh)", file=sys.stderr)
        return 1
    loader = unittest.TestLoader()
    suite = unittest.TestSuite([loader.loadTestsFromTestCase(FromTheStart),
                                loader.loadTestsFromTestCase(Calibration)])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
