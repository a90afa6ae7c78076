#!/usr/bin/python3
"""Calibrating the running demo program over the session bus, as a client
program does: method, standards, save; the terms it reads back; the kits and
the system impedance; and every refusal of bad input.

usage: calibration_bus_test.py <zl2650 executable>

The plain demo gives every standard the same reflection, so only a response
calibration is well conditioned here; the one-port calibration through an
error box is the in-process test's.
"""
import os
import sys
import time
import unittest


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None


class Calibration(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-cal-")
        # A standard is measured once the instrument is ready and its link
        # has settled (3 s after it came up).
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        time.sleep(4)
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


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if "XDG_DATA_HOME" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("needs a private session bus and XDG_DATA_HOME (run it through test.sh)", file=sys.stderr)
        return 1
    suite = unittest.TestLoader().loadTestsFromTestCase(Calibration)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
