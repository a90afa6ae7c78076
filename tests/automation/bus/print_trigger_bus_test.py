#!/usr/bin/python3
"""Hard copy, output, the common commands, initiate and trigger of the
running demo program over the session bus.

usage: print_trigger_bus_test.py <zl2650 executable>
"""
import os
import signal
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
SEQUENCE = zl2650.ROOT + "/SCPI/TRIGger/SEQuence"


def single_in_background():
    """TRIGger:SEQuence:SINGle from dbus-send, which waits up to 120 s for its answer."""
    return subprocess.Popen(
        ["dbus-send", "--session", "--print-reply", "--reply-timeout=120000", "--dest=" + zl2650.SERVICE,
         SEQUENCE, "org.zl2650.ISCPI_TRIGger_SEQuence.SINGle"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


class PrintAndTrigger(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-trigger-")
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.scpi = cls.zl.SCPI
        # A sweep long enough to be seen running.
        cls.scpi.SENSe(1).SWEep.POINts = 1601
        cls.scpi.SENSe(1).BANDwidth.RESolution = 100

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def assertScpiError(self, number, text, action):
        with self.assertRaises(zl2650.ScpiError) as caught:
            action()
        self.assertEqual(caught.exception.number, number)
        if text is not None:
            self.assertEqual(caught.exception.text, text)

    def hold_on_bus(self):
        # A new source starts the sweep over, so the hold comes after it.
        self.scpi.TRIGger.SEQuence.SOURce = "bus"
        self.scpi.INITiate(1).CONTinuous = False

    def test_1_hard_copy_options_and_printing_without_a_printer(self):
        hcopy = self.scpi.HCOPy
        self.assertEqual((hcopy.IMAGe, hcopy.PAINt, hcopy.DATE.STAMp), ("INV", "BW", True))
        hcopy.IMAGe = "normal"
        hcopy.IMAGe = "none"
        self.assertEqual(hcopy.IMAGe, "NORM")
        hcopy.PAINt = "gray"
        self.assertEqual(hcopy.PAINt, "GRAY")
        hcopy.DATE.STAMp = 0
        self.assertFalse(hcopy.DATE.STAMp)
        hcopy.ABORt()
        # The test machine has no printer and no file was chosen.
        self.assertScpiError(0, None, hcopy.IMMediate)

    def test_2_output_identification_and_reset(self):
        for value in (-1, 1):
            self.scpi.OUTPut.STATe = 0
            self.assertFalse(self.scpi.OUTPut.STATe)
            self.scpi.OUTPut.STATe = value
            self.assertTrue(self.scpi.OUTPut.STATe)
        self.assertEqual(self.scpi.IEEE4882.IDN, self.zl.NAME)
        self.assertIn("ZL2650", self.scpi.IEEE4882.IDN.upper())

        self.scpi.INITiate(1).CONTinuous = True
        self.scpi.SENSe(1).FREQuency.STARt = 5e6
        self.scpi.IEEE4882.RST()
        self.assertFalse(self.scpi.INITiate(1).CONTinuous)
        self.assertEqual(self.scpi.SENSe(1).FREQuency.STARt, 3e5)
        for nothing in ("TRG", "WAI", "CLS"):
            getattr(self.scpi.IEEE4882, nothing)()
        self.scpi.SENSe(1).SWEep.POINts = 1601
        self.scpi.SENSe(1).BANDwidth.RESolution = 100

    def test_3_initiate_source_and_the_trigger_wait_state(self):
        seq = self.scpi.TRIGger.SEQuence
        self.scpi.INITiate(1).CONTinuous = True
        self.assertScpiError(213, "Init ignored", self.scpi.INITiate(1).IMMediate)
        self.assertTrue(self.scpi.INITiate(1).CONTinuous)
        self.assertScpiError(205, "Invalid trigger source specifier", lambda: setattr(seq, "SOURce", "XT"))
        self.hold_on_bus()
        self.assertEqual(seq.SOURce, "BUS")
        self.assertScpiError(211, "Trigger system is not in the trigger wait state", seq.IMMediate)
        self.scpi.INITiate(1).IMMediate()
        seq.IMMediate()
        self.scpi.INITiate(1).CONTinuous = False
        seq.SOURce = "INT"

    def test_4_single_returns_after_the_sweep_and_others_are_served_meanwhile(self):
        seq = self.scpi.TRIGger.SEQuence
        self.hold_on_bus()
        self.scpi.INITiate(1).IMMediate()
        started = time.monotonic()
        single = single_in_background()
        # While it waits the program answers other calls.
        time.sleep(0.3)
        self.assertEqual(seq.SOURce, "BUS")
        self.assertIsNone(single.poll(), "SINGle answered before the sweep ended")
        # A second SINGle meanwhile finds the sweep running, not waiting for a trigger.
        self.assertScpiError(211, "Trigger system is not in the trigger wait state", seq.SINGle)
        out, err = single.communicate(timeout=120)
        self.assertEqual(single.returncode, 0, err)
        self.assertIn("method return", out)
        self.assertGreater(time.monotonic() - started, 0.3)
        # The single sweep is over: the instrument holds and can be initiated again.
        self.assertFalse(self.scpi.INITiate(1).CONTinuous)
        self.assertScpiError(211, "Trigger system is not in the trigger wait state", seq.IMMediate)
        self.scpi.INITiate(1).IMMediate()
        seq.IMMediate()

    def test_5_sigterm_while_single_waits_answers_it(self):
        self.hold_on_bus()
        self.scpi.INITiate(1).IMMediate()
        single = single_in_background()
        time.sleep(0.3)
        self.assertIsNone(single.poll())
        self.app.send_signal(signal.SIGTERM)
        out, err = single.communicate(timeout=60)
        self.assertNotEqual(single.returncode, 0)
        self.assertIn("Error", err)
        self.app.wait(timeout=30)


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if "XDG_DATA_HOME" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("needs a private session bus and XDG_DATA_HOME (run it through test.sh)", file=sys.stderr)
        return 1
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
