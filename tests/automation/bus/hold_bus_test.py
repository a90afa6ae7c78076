#!/usr/bin/python3
"""What a client may do while a standard is measured for another client of
the running demo program. The members that leave the measured sweep alone
run as at any other time (the common commands that do nothing, files,
prints, display, markers, limits, the kits' values and names, the method
kept for the next computation of the terms, the forgetting of the measured
standards); the members that would change the measured sweep or what it
stands for (the kit in use, the system impedance), or start another sweep
or procedure, are refused with 200 naming what holds the sweep; and the
standard is then stored. A client waiting for its single sweep under the
bus trigger holds nothing: other clients' calls run inside its wait, it
answers once a whole sweep with the settings then in force has run (or
with an error when ABORt ends it), a client that leaves takes its wait
with it, and the trigger works afterwards.

usage: hold_bus_test.py <zl2650 executable>
"""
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
IN_USE = "Execution error. The sweep is in use by a standard measurement"
SEQUENCE = zl2650.ROOT + "/SCPI/TRIGger/SEQuence"


def open_in_background():
    """ACQuire:OPEN 1 from dbus-send, which waits up to 300 s for its answer."""
    return subprocess.Popen(
        ["dbus-send", "--session", "--print-reply", "--reply-timeout=300000", "--dest=" + zl2650.SERVICE,
         ACQUIRE, "org.zl2650.ISCPI_SENSe_CORRection_COLLect_ACQuire.OPEN", "int32:1"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


class WhileAStandardIsMeasured(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-hold-")
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.scpi = zl2650.connect(cls.bus, timeout=60).SCPI

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def data_file(self, *names):
        return os.path.join(self.scratch, "home", *names)

    def measuring(self):
        """A put of the trigger source is refused while the standard is
        measured; the source is INT already otherwise."""
        try:
            self.scpi.TRIGger.SEQuence.SOURce = "INT"
            return False
        except zl2650.ScpiError as error:
            return error.number == 200 and error.text == IN_USE

    def test_members_that_leave_the_measured_sweep_alone_run_and_the_others_are_refused(self):
        scpi = self.scpi
        sense, calc, display = scpi.SENSe(1), scpi.CALCulate(1), scpi.DISPlay
        corr = sense.CORRection
        ckit = corr.COLLect.CKIT
        points, bandwidth = sense.SWEep.POINts, sense.BANDwidth.RESolution
        start, power = sense.FREQuency.STARt, scpi.SOURce(1).POWer.LEVel.IMMediate.AMPLitude
        sense.BANDwidth.RESolution = 10  # a pass of tens of seconds
        corr.CLEar()
        corr.COLLect.METHod.RESPonse.OPEN(1)
        scpi.MMEMory.STORe.STATe("before")
        measuring = open_in_background()
        try:
            wait_for("the measurement", self.measuring, 60)

            # Each succeeds, or answers as it would at any other time (no
            # printer here), never with the refusal.
            runs = [
                ("IEEE4882:WAI", lambda: scpi.IEEE4882.WAI(), None),
                ("IEEE4882:CLS", lambda: scpi.IEEE4882.CLS(), None),
                ("IEEE4882:TRG", lambda: scpi.IEEE4882.TRG(), None),
                ("SYSTem:LOCal", lambda: scpi.SYSTem.LOCal(), None),
                ("SYSTem:REMote", lambda: scpi.SYSTem.REMote(), None),
                ("SYSTem:BEEPer:WARNing:IMMediate", lambda: scpi.SYSTem.BEEPer.WARNing.IMMediate(), None),
                ("SYSTem:BEEPer:COMPlete:STATe", lambda: setattr(scpi.SYSTem.BEEPer.COMPlete, "STATe", True), None),
                ("STATus:PRESet", lambda: scpi.STATus.PRESet(), None),
                ("STATus:OPERation:ENABle", lambda: setattr(scpi.STATus.OPERation, "ENABle", 1), None),
                ("HCOPy:ABORt", lambda: scpi.HCOPy.ABORt(), None),
                ("HCOPy:IMAGe", lambda: setattr(scpi.HCOPy, "IMAGe", "NORM"), None),
                ("HCOPy:PAINt", lambda: setattr(scpi.HCOPy, "PAINt", "COL"), None),
                ("HCOPy:IMMediate", lambda: scpi.HCOPy.IMMediate(), 0),
                ("MMEMory:COPY", lambda: scpi.MMEMory.COPY("State/before.cfg", "State/copy.cfg"), None),
                ("MMEMory:DELete", lambda: scpi.MMEMory.DELete("State/before.cfg"), None),
                ("MMEMory:STORe:IMAGe", lambda: scpi.MMEMory.STORe.IMAGe("during.png"), None),
                ("MMEMory:STORe:STATe", lambda: scpi.MMEMory.STORe.STATe("during"), None),
                ("SENSe:AVERage:CLEar", lambda: sense.AVERage.CLEar(), None),
                ("MARKer:ACTivate", lambda: calc.SELected.MARKer(1).ACTivate(), None),
                ("MARKer:SET_ RLEVel", lambda: calc.SELected.MARKer(1).SET_("RLEVel"), None),
                ("FORMat", lambda: setattr(calc.SELected, "FORMat", "PHASe"), None),
                ("LIMit:STATe", lambda: setattr(calc.SELected.LIMit, "STATe", True), None),
                ("DISPlay:WINDow:ACTivate", lambda: display.WINDow(1).ACTivate(), None),
                ("DISPlay:WINDow:TITLe:DATA", lambda: setattr(display.WINDow(1).TITLe, "DATA", "open"), None),
                ("DISPlay:WINDow:TITLe:STATe", lambda: setattr(display.WINDow(1).TITLe, "STATe", True), None),
                ("DISPlay:WINDow:TRACe:Y:SCALe:AUTO", lambda: display.WINDow(1).TRACe(1).Y.SCALe.AUTO(), None),
                ("DISPlay:ENABle", lambda: setattr(display, "ENABle", True), None),
                ("COLLect:METHod:SOLT2", lambda: corr.COLLect.METHod.SOLT2([1]), None),
                ("COLLect:ACQuire:ISOLation", lambda: corr.COLLect.ACQuire.ISOLation([1]), None),
                ("RECeiver:COLLect:ACQuire", lambda: corr.RECeiver(1).COLLect.ACQuire(1), None),
                ("CKIT:STAN:C0", lambda: setattr(ckit.STAN(2), "C0", 41.095), None),
                ("CKIT:STAN:C3", lambda: setattr(ckit.STAN(2), "C3", -2.5), None),
                ("CKIT:STAN:L1", lambda: setattr(ckit.STAN(1), "L1", 12.5), None),
                ("CKIT:STAN:Delay", lambda: setattr(ckit.STAN(1), "Delay", 2e-11), None),
                ("CKIT:STAN:Z0", lambda: setattr(ckit.STAN(3), "Z0", 75.0), None),
                ("CKIT:STAN:LOSS", lambda: setattr(ckit.STAN(4), "LOSS", 7e8), None),
                ("CKIT:STAN:LABel", lambda: setattr(ckit.STAN(2), "LABel", "Open 2"), None),
                ("CKIT:LABel", lambda: setattr(ckit, "LABel", "Bench kit"), None),
                ("COLLect:METHod:SOLT1", lambda: corr.COLLect.METHod.SOLT1(1), None),
                ("COEFficient:METHod:ERESponse", lambda: corr.COEFficient.METHod.ERESponse([2, 1]), None),
                ("COLLect:CLEar", lambda: corr.COLLect.CLEar(), None),
                ("COLLect:METHod:RESPonse:OPEN", lambda: corr.COLLect.METHod.RESPonse.OPEN(1), None),
            ]
            for name, action, number in runs:
                with self.subTest(runs=name):
                    if number is None:
                        action()
                    else:
                        with self.assertRaises(zl2650.ScpiError) as caught:
                            action()
                        self.assertEqual(caught.exception.number, number, caught.exception.text)
            # The method selected last is the one kept for the terms.
            self.assertEqual(corr.COLLect.METHod.TYPE, "RESPO")
            # The kit's edits read back while the standard is still measured.
            self.assertEqual((ckit.STAN(2).C0, ckit.STAN(2).C3, ckit.STAN(1).L1, ckit.STAN(1).Delay),
                             (41.095, -2.5, 12.5, 2e-11))
            self.assertEqual((ckit.STAN(3).Z0, ckit.STAN(4).LOSS), (75.0, 7e8))
            self.assertEqual((ckit.STAN(2).LABel, ckit.LABel), ("Open 2", "Bench kit"))

            refused = [
                ("SENSe:FREQuency:STARt", lambda: setattr(sense.FREQuency, "STARt", 2e6)),
                ("SENSe:SWEep:POINts", lambda: setattr(sense.SWEep, "POINts", 11)),
                ("SENSe:SWEep:TYPE", lambda: setattr(sense.SWEep, "TYPE", "LOG")),
                ("SENSe:BANDwidth", lambda: setattr(sense.BANDwidth, "RESolution", 1000)),
                ("SENSe:AVERage:STATe", lambda: setattr(sense.AVERage, "STATe", True)),
                ("SOURce:POWer", lambda: setattr(scpi.SOURce(1).POWer.LEVel.IMMediate, "AMPLitude", -20)),
                ("TRIGger:SEQuence:SOURce", lambda: setattr(scpi.TRIGger.SEQuence, "SOURce", "BUS")),
                ("TRIGger:SEQuence:IMMediate", lambda: scpi.TRIGger.SEQuence.IMMediate()),
                ("INITiate:CONTinuous", lambda: setattr(scpi.INITiate(1), "CONTinuous", False)),
                ("OUTPut:STATe", lambda: setattr(scpi.OUTPut, "STATe", False)),
                ("CALCulate:PARameter:COUNt", lambda: setattr(calc.PARameter(1), "COUNt", 2)),
                ("CALCulate:PARameter:DEFine", lambda: setattr(calc.PARameter(1), "DEFine", "S21")),
                ("DISPlay:SPLit", lambda: setattr(display, "SPLit", 2)),
                ("MARKer:SET_ STARt", lambda: calc.SELected.MARKer(1).SET_("STARt")),
                ("CORRection:STATe", lambda: setattr(corr, "STATe", False)),
                ("CORRection:CLEar", lambda: corr.CLEar()),
                ("COLLect:SAVE", lambda: corr.COLLect.SAVE()),
                ("COLLect:CKIT:SELect", lambda: setattr(ckit, "SELect", 2)),
                ("IMPedance:INPut:MAGNitude", lambda: setattr(corr.IMPedance.INPut, "MAGNitude", 75.0)),
                ("SYSTem:CORRection:STATe", lambda: setattr(scpi.SYSTem.CORRection, "STATe", False)),
                ("SYSTem:PRESet", lambda: scpi.SYSTem.PRESet()),
                ("IEEE4882:RST", lambda: scpi.IEEE4882.RST()),
                ("MMEMory:LOAD:STATe", lambda: scpi.MMEMory.LOAD.STATe("during")),
                ("a second standard", lambda: corr.COLLect.ACQuire.SHORt(1)),
            ]
            for name, action in refused:
                with self.subTest(refused=name):
                    with self.assertRaises(zl2650.ScpiError) as caught:
                        action()
                    self.assertEqual((caught.exception.number, caught.exception.text), (200, IN_USE))
            self.assertIsNone(measuring.poll(), "the measurement ended before the tables were through")

            out, err = measuring.communicate(timeout=300)
            self.assertEqual(measuring.returncode, 0, err)
        finally:
            if measuring.poll() is None:
                scpi.ABORt()
                measuring.communicate(timeout=60)
            sense.BANDwidth.RESolution = bandwidth

        # Nothing refused took effect; what ran did.
        self.assertEqual((sense.FREQuency.STARt, sense.SWEep.POINts, sense.SWEep.TYPE), (start, points, "LIN"))
        self.assertEqual(scpi.SOURce(1).POWer.LEVel.IMMediate.AMPLitude, power)
        self.assertEqual((scpi.TRIGger.SEQuence.SOURce, scpi.INITiate(1).CONTinuous), ("INT", True))
        self.assertTrue(scpi.OUTPut.STATe)
        self.assertEqual((calc.PARameter(1).COUNt, calc.PARameter(1).DEFine), (1, "S11"))
        self.assertEqual((ckit.SELect, corr.IMPedance.INPut.MAGNitude), (1, 50.0))
        self.assertEqual(calc.SELected.FORMat, "PHAS")
        self.assertEqual(display.WINDow(1).TITLe.DATA, "open")
        self.assertTrue(os.path.isfile(self.data_file("State", "copy.cfg")))
        self.assertFalse(os.path.exists(self.data_file("State", "before.cfg")))
        self.assertTrue(os.path.isfile(self.data_file("State", "during.cfg")))
        with open(self.data_file("Image", "during.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

        # The standard was stored: the response calibration takes it.
        corr.COLLect.SAVE()
        self.assertEqual(tuple(corr.get_TYPE(1)), ("RESPO", 1, 1))
        corr.CLEar()
        ckit.RESet()
        calc.SELected.FORMat = "MLOG"


def single_in_background():
    """TRIGger:SEQuence:SINGle from dbus-send, which waits up to 300 s for its answer."""
    return subprocess.Popen(
        ["dbus-send", "--session", "--print-reply", "--reply-timeout=300000", "--dest=" + zl2650.SERVICE,
         SEQUENCE, "org.zl2650.ISCPI_TRIGger_SEQuence.SINGle"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


UNMEASURED = 1e-10  # the value a point holds from a new plan until it is measured


class WhileAClientWaitsForItsSingleSweep(unittest.TestCase):
    """A client's single sweep holds nothing: other clients' calls run inside
    its wait as at any other time, it answers once a whole sweep with the
    settings then in force has run, and a client that leaves takes its wait
    with it."""

    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-single-")
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.scpi = zl2650.connect(cls.bus, timeout=120).SCPI
        sense = cls.scpi.SENSe(1)
        sense.SWEep.POINts = 201
        sense.BANDwidth.RESolution = 30  # a sweep of several seconds

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def setUp(self):
        self.seq, self.initiate = self.scpi.TRIGger.SEQuence, self.scpi.INITiate(1)
        self.sense = self.scpi.SENSe(1)
        # A new source starts the sweep over, so the hold comes after it.
        self.seq.SOURce = "BUS"
        self.initiate.CONTinuous = False

    def tearDown(self):
        self.sense.FREQuency.STARt = 3e5
        self.seq.SOURce = "INT"
        self.initiate.CONTinuous = True

    def data(self):
        return list(self.scpi.CALCulate(1).SELected.DATA.SDATa)

    def unmeasured_points(self, data):
        return sum(1 for i in range(0, len(data), 2) if (data[i], data[i + 1]) == (UNMEASURED, 0.0))

    def single_in_background_once_swept(self):
        """Initiated with every point unmeasured (a new start plans them
        anew), a client's SINGle in the background, once its sweep runs."""
        self.sense.FREQuency.STARt = self.sense.FREQuency.STARt + 1e6
        self.assertEqual(self.unmeasured_points(self.data()), 201)
        self.initiate.IMMediate()
        single = single_in_background()
        wait_for("the single sweep to run", lambda: self.unmeasured_points(self.data()) < 201, 30)
        return single

    def assertTheTriggerWorks(self):
        """Held: initiated, a single sweep runs to its end, every point
        measured anew."""
        before = self.data()
        self.assertFalse(self.initiate.CONTinuous)
        self.initiate.IMMediate()
        self.seq.SINGle()
        after = self.data()
        self.assertEqual(self.unmeasured_points(after), 0)
        self.assertNotEqual(after, before)
        self.assertFalse(self.initiate.CONTinuous)

    def test_a_setter_runs_inside_the_wait_which_answers_after_a_whole_sweep_with_it(self):
        single = self.single_in_background_once_swept()
        try:
            self.sense.FREQuency.STARt = 20e6
            # Started over, armed, and triggered again by the waiting SINGle.
            wait_for("the sweep to run again", lambda: self.unmeasured_points(self.data()) < 201, 30)
            # A second SINGle finds the sweep running; the instrument is initiated already.
            with self.assertRaises(zl2650.ScpiError) as caught:
                self.seq.SINGle()
            self.assertEqual((caught.exception.number, caught.exception.text),
                             (211, "Trigger system is not in the trigger wait state"))
            with self.assertRaises(zl2650.ScpiError) as caught:
                self.initiate.IMMediate()
            self.assertEqual((caught.exception.number, caught.exception.text), (213, "Init ignored"))
            self.assertIsNone(single.poll(), "SINGle answered for the sweep the setter cut short")
            out, err = single.communicate(timeout=300)
            self.assertEqual(single.returncode, 0, err)
            self.assertIn("method return", out)
        finally:
            if single.poll() is None:
                self.scpi.ABORt()
                single.communicate(timeout=60)
        # The answer came once every point was measured with the new start.
        self.assertEqual(self.sense.FREQuency.STARt, 20e6)
        self.assertEqual(self.unmeasured_points(self.data()), 0)
        self.assertTheTriggerWorks()

    def test_a_client_killed_during_its_single_sweep_holds_nothing(self):
        single = self.single_in_background_once_swept()
        single.kill()
        single.communicate(timeout=60)
        # A setter is taken, and another client's standard is measured.
        self.sense.FREQuency.STARt = 2e6
        measuring = open_in_background()
        try:
            wait_for("the standard to be measured", lambda: self.measuring_a_standard(measuring), 30)
            out, err = measuring.communicate(timeout=300)
            self.assertEqual(measuring.returncode, 0, err)
        finally:
            if measuring.poll() is None:
                self.scpi.ABORt()
                measuring.communicate(timeout=60)
        # Nothing is triggered for the client that left: the sweep the
        # standard gave back waits, armed, for the next trigger.
        time.sleep(0.5)
        self.seq.SINGle()
        self.assertEqual(self.unmeasured_points(self.data()), 0)
        self.assertTheTriggerWorks()

    def measuring_a_standard(self, measuring):
        """A setter is refused naming the standard while it is measured; the
        ACQuire must not have been refused."""
        if measuring.poll() is not None:
            self.fail("the standard was not measured: " + measuring.communicate()[1])
        try:
            self.sense.FREQuency.STARt = 2e6
            return False
        except zl2650.ScpiError as error:
            self.assertEqual((error.number, error.text), (200, IN_USE))
            return True

    def test_abort_ends_the_single_sweep_with_an_error(self):
        single = self.single_in_background_once_swept()
        try:
            self.scpi.ABORt()
            out, err = single.communicate(timeout=60)
        finally:
            if single.poll() is None:
                single.kill()
                single.communicate()
        self.assertNotEqual(single.returncode, 0, out)
        self.assertIn(zl2650.SCPI_ERROR + "200", err)
        self.assertIn("Execution error. The single sweep was aborted", err)
        self.assertTheTriggerWorks()


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if "XDG_DATA_HOME" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("needs a private session bus and XDG_DATA_HOME (run it through test.sh)", file=sys.stderr)
        return 1
    loader = unittest.TestLoader()
    suite = unittest.TestSuite([loader.loadTestsFromTestCase(WhileAStandardIsMeasured),
                                loader.loadTestsFromTestCase(WhileAClientWaitsForItsSingleSweep)])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
