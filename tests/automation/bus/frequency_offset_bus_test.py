#!/usr/bin/python3
"""The frequency offset adjustment of a state recalled over the session bus
with the mode off: its switch and value stay in the state, and the running
demo program measures every point at its own frequency.

usage: frequency_offset_bus_test.py <zl2650 executable>
"""
import os
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402
from sweep_end_bus_test import set_state_keys  # noqa: E402

PROGRAM = None


class AnAdjustmentKeptWithTheModeOff(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-fomoff-")
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.scpi = zl2650.connect(cls.bus, timeout=60).SCPI

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def single_sweep(self, state):
        """Channel 1's point frequencies and data after one whole sweep of `state`."""
        self.scpi.MMEMory.LOAD.STATe(state)
        seq, initiate = self.scpi.TRIGger.SEQuence, self.scpi.INITiate(1)
        seq.SOURce = "BUS"
        initiate.CONTinuous = False
        initiate.IMMediate()
        seq.SINGle()
        return list(self.scpi.SENSe(1).FREQuency.DATA), list(self.scpi.CALCulate(1).SELected.DATA.SDATa)

    def test_every_point_is_measured_at_its_own_frequency(self):
        self.scpi.MMEMory.STORe.STATe("plain")
        folder = os.path.join(self.scratch, "home", "State")
        shutil.copy(os.path.join(folder, "plain.cfg"), os.path.join(folder, "adjusted.cfg"))
        # The keys are not on the bus: the state file holds what the keys left,
        # the mode switched off after an adjustment found -434 kHz.
        set_state_keys(os.path.join(folder, "adjusted.cfg"), "RangeView0Range",
                       {"FOMState": 0, "FOMAdjust": 1, "FOMAdjPort": 0, "FOMAdjValue0": -0.434})

        frequencies, data = self.single_sweep("plain")
        adjusted_frequencies, adjusted = self.single_sweep("adjusted")
        points = self.scpi.SENSe(1).SWEep.POINts
        self.assertEqual(len(frequencies), points)
        self.assertEqual(adjusted_frequencies, frequencies)
        self.assertEqual(adjusted_frequencies[0], 300e3)
        self.assertEqual(len(adjusted), 2 * points)
        # The same device at the same frequencies, but for the demo's noise.
        far = [i // 2 for i in range(0, len(data), 2)
               if abs(complex(adjusted[i], adjusted[i + 1]) - complex(data[i], data[i + 1])) > 1e-3]
        self.assertEqual(far, [])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
