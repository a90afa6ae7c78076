#!/usr/bin/python3
"""The running demo program in the Russian interface (Language=RU in its
registry.ini) over the session bus: the files it writes for people speak
Russian, while every error a client gets is told in English, as in the
English interface.

usage: language_bus_test.py <zl2650 executable>
"""
import errno
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program  # noqa: E402

PROGRAM = None


class RussianInterface(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        def russian(env):
            cls.home = env["ZL2650_HOME"]
            registry = os.path.join(env["XDG_CONFIG_HOME"], "zl2650", "registry.ini")
            os.makedirs(os.path.dirname(registry))
            with open(registry, "w") as f:
                f.write("[Software\\zl2650]\nLanguage=RU\n")

        start_demo_program(cls, PROGRAM, "zl2650-language-", russian, switches=("DemoMode",))
        cls.memory = cls.zl.SCPI.MMEMory

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def path(self, *parts):
        return os.path.join(self.home, *parts)

    def assertTold(self, number, text, action):
        with self.assertRaises(zl2650.ScpiError) as caught:
            action()
        self.assertEqual((caught.exception.number, caught.exception.text), (number, text))

    def test_0_the_interface_is_russian(self):
        # The Touchstone export's header is written in the interface's language.
        self.memory.STORe.SNP.TYPE.S2P = [1, 2]
        self.memory.STORe.SNP.DATA("header")
        with open(self.path("Touchstone", "header.s2p"), encoding="utf-8") as f:
            self.assertIn("! Дата: ", f.read())

    def test_a_store_the_file_layer_cannot_make(self):
        with open(self.path("afile"), "w") as f:
            f.write("a file where a folder would be")
        self.assertTold(0, "Cannot create file (%s): %s" % (os.strerror(errno.ENOTDIR), self.path("afile", "x.cfg")),
                        lambda: self.memory.STORe.STATe("afile/x"))

    def test_printing_without_a_printer(self):
        # The test machine has no printer and no PDF file was chosen.
        self.assertTold(0, "There is no printer: choose one, or a PDF file, in Page Setup",
                        self.zl.SCPI.HCOPy.IMMediate)

    def test_loads_of_files_of_another_kind(self):
        self.memory.STORe.LIMit("table")
        self.memory.STORe.STATe("setup")
        limit = self.path("Limit", "table.lim")
        state = self.path("State", "setup.cfg")
        self.assertTold(0, limit + " is not a state file", lambda: self.memory.LOAD.STATe("Limit/table.lim"))
        self.assertTold(0, state + " is not a segment table", lambda: self.memory.LOAD.SEGMent("State/setup.cfg"))
        self.assertTold(0, state + " is not a ripple limit table",
                        lambda: self.memory.LOAD.RLIMit("State/setup.cfg"))
        self.assertTold(0, state + " is not a calibration kit", lambda: self.memory.LOAD.CKIT(11, "State/setup.cfg"))

    def test_a_network_the_touchstone_reader_refuses(self):
        wide = self.path("FixtureSim", "wide.s2p")
        os.makedirs(os.path.dirname(wide), exist_ok=True)
        with open(wide, "w") as f:
            f.write("# MHz S RI R 50\n100 0 0 1 0 1 0 0 0" + " " * 700 + "\n")
        port = self.zl.SCPI.CALCulate(1).FSIMulator.SENDed.DEEMbed.PORT(1)
        self.assertTold(0, "Line 2 is longer than 639 characters: " + wide,
                        lambda: setattr(port.USER, "FILename", "wide"))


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
