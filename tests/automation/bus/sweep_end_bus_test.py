#!/usr/bin/python3
"""Where a sweep of the running demo program ends. The periodic frequency
offset adjustment that comes due at the end of a pass is part of that
sweep, which goes on with the next channel or ends: a single sweep ends and
answers, and every channel is swept in turn. A client's single sweep
answers success only for a whole sweep with the settings in force when it
answers, also when a setter of the same client comes at the sweep's end.

usage: sweep_end_bus_test.py <zl2650 executable>
"""
import os
import random
import re
import sys
import time
import unittest

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None
UNMEASURED = 1e-10  # the value a point holds from a new plan until it is measured
SCPI = zl2650.ROOT + "/SCPI"
ADJUSTING = (200, "Execution error. The sweep is in use by the frequency offset adjustment")


def unmeasured_points(data):
    return sum(1 for i in range(0, len(data), 2) if (data[i], data[i + 1]) == (UNMEASURED, 0.0))


def set_state_keys(path, section, values):
    """The state file at `path` with each key of `section` given its value."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    start = text.index("[%s]\r\n" % section)
    end = text.find("\r\n[", start)
    end = len(text) if end < 0 else end
    block = text[start:end]
    for key, value in values.items():
        block, count = re.subn(r"(\r\n%s=)[^\r]*" % re.escape(key), r"\g<1>%s" % value, block)
        assert count == 1, (section, key)
    with open(path, "wb") as f:
        f.write((text[:start] + block + text[end:]).encode("latin-1"))


def between_adjustments(action):
    """`action` once no adjustment holds the sweep: while one runs, what
    would change the sweep is refused."""
    deadline = time.monotonic() + 30
    while True:
        try:
            return action()
        except zl2650.ScpiError as error:
            if (error.number, error.text) != ADJUSTING or time.monotonic() > deadline:
                raise
            time.sleep(0.05)


class WhenTheAdjustmentComesDue(unittest.TestCase):
    """Channel 1 in frequency offset mode, adjusted every 3 s, its passes of
    201 points at 30 Hz taking about 7 s."""

    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-sweepend-")
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        # A pass and an adjustment take seconds: a SINGle that does not
        # answer within a minute never will.
        cls.scpi = zl2650.connect(cls.bus, timeout=60).SCPI
        sense = cls.scpi.SENSe(1)
        sense.SWEep.POINts = 201
        sense.BANDwidth.RESolution = 30
        # The keys are not on the bus: a state file sets them, as the keys would.
        cls.scpi.MMEMory.STORe.STATe("adjusting")
        set_state_keys(os.path.join(cls.scratch, "home", "State", "adjusting.cfg"), "RangeView0Range",
                       {"FOMState": 1, "FOMAdjust": 1, "FOMAutoAdjust": 1, "FOMAdjPeriod": 0})
        cls.scpi.MMEMory.LOAD.STATe("adjusting")

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def setUp(self):
        self.seq, self.initiate = self.scpi.TRIGger.SEQuence, self.scpi.INITiate(1)

    def tearDown(self):
        between_adjustments(lambda: setattr(self.scpi.DISPlay, "SPLit", 1))
        between_adjustments(lambda: setattr(self.seq, "SOURce", "INT"))
        between_adjustments(lambda: setattr(self.initiate, "CONTinuous", True))

    def data(self, channel=1):
        return list(self.scpi.CALCulate(channel).SELected.DATA.SDATa)

    def held_with_a_new_plan(self, source):
        """Held under `source`, every point of channel 1 unmeasured (a new
        start plans them anew)."""
        # A new source starts the sweep over, so the hold comes after it.
        between_adjustments(lambda: setattr(self.seq, "SOURce", source))
        between_adjustments(lambda: setattr(self.initiate, "CONTinuous", False))
        frequency = self.scpi.SENSe(1).FREQuency
        frequency.STARt = 4e6 if frequency.STARt != 4e6 else 5e6
        self.assertEqual(unmeasured_points(self.data()), 201)

    def initiated(self):
        """True once INITiate is taken: the single sweep before it has ended."""
        try:
            self.initiate.IMMediate()
            return True
        except zl2650.ScpiError as error:
            self.assertIn((error.number, error.text), [(213, "Init ignored"), ADJUSTING])
            return False

    def test_a_single_sweep_under_the_bus_trigger_answers(self):
        self.held_with_a_new_plan("BUS")
        self.initiate.IMMediate()
        self.seq.SINGle()
        self.assertEqual(unmeasured_points(self.data()), 0)
        # The channel keeps what it measured: computed anew, the data stay.
        delay = self.scpi.CALCulate(1).SELected.CORRection.EDELay
        self.addCleanup(setattr, delay, "TIME", 0)
        delay.TIME = 1e-9
        data = self.data()
        self.assertEqual([i // 2 for i in range(0, len(data), 2) if abs(complex(data[i], data[i + 1])) < 1e-9], [])
        # Held again: the instrument can be initiated.
        self.initiate.IMMediate()
        self.scpi.ABORt()

    def test_a_single_sweep_under_the_internal_trigger_ends_and_holds(self):
        self.held_with_a_new_plan("INT")
        self.initiate.IMMediate()
        wait_for("the single sweep to end", self.initiated, 60)
        self.scpi.ABORt()
        self.assertEqual(unmeasured_points(self.data()), 0)

    def test_each_of_two_channels_is_swept_in_turn(self):
        between_adjustments(lambda: setattr(self.seq, "SOURce", "INT"))
        between_adjustments(lambda: setattr(self.initiate, "CONTinuous", True))
        between_adjustments(lambda: setattr(self.scpi.DISPlay, "SPLit", 2))
        between_adjustments(lambda: setattr(self.scpi.SENSe(2).SWEep, "POINts", 51))
        # A setter starts the sweep at its own channel; the sweeps after it
        # begin with channel 1, whose pass ends with the adjustment.
        for _ in range(3):
            before = self.data(2)
            wait_for("channel 2 to be swept again", lambda: self.data(2) != before, 40)


class SetterAtTheSweepsEnd(unittest.TestCase):
    """One connection: a SINGle, then a setter of the same client sent about
    when the sweep ends, both waiting for their answers at once. Whenever
    the SINGle answers success after the setter, the data were measured
    with the setter's value."""

    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-sweepend-setter-")
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.connection = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"],
                                                mainloop=dbus.mainloop.glib.DBusGMainLoop())
        cls.scpi = zl2650.connect(cls.connection, timeout=60).SCPI
        sense = cls.scpi.SENSe(1)
        sense.FREQuency.STOP = 1.2e9
        sense.SWEep.POINts = 101
        sense.BANDwidth.RESolution = 1000
        cls.scpi.TRIGger.SEQuence.SOURce = "BUS"
        cls.scpi.INITiate(1).CONTinuous = False

    @classmethod
    def tearDownClass(cls):
        cls.connection.close()
        stop_demo_program(cls)

    @staticmethod
    def single():
        return dbus.lowlevel.MethodCallMessage(zl2650.SERVICE, SCPI + "/TRIGger/SEQuence",
                                               "org.zl2650.ISCPI_TRIGger_SEQuence", "SINGle")

    @staticmethod
    def put(node, interface, name, value):
        message = dbus.lowlevel.MethodCallMessage(zl2650.SERVICE, SCPI + node, zl2650.PROPERTIES, "Set")
        message.append(interface, name, value, signature="ssv")
        return message

    def answers(self, calls):
        """Sends each (name, message, delay in s) on the connection at its
        time, all waiting at once; their names in the order the server
        answered, each with its error text or None."""
        loop = GLib.MainLoop()
        order = []

        def answered(name):
            def handler(message):
                error = None
                if message.get_type() == dbus.lowlevel.MESSAGE_TYPE_ERROR:
                    error = "%s: %s" % (message.get_error_name(), message.get_args_list())
                order.append((name, error))
                if len(order) == len(calls):
                    loop.quit()
            return handler

        def send(name, message):
            self.connection.send_message_with_reply(message, answered(name), 30, require_main_loop=True)
            return False

        for name, message, delay in calls:
            GLib.timeout_add(int(delay * 1000), send, name, message)
        guard = GLib.timeout_add(60000, loop.quit)
        loop.run()
        GLib.source_remove(guard)
        return order

    def sweep_seconds(self):
        times = []
        for _ in range(5):
            self.scpi.INITiate(1).IMMediate()
            started = time.monotonic()
            self.scpi.TRIGger.SEQuence.SINGle()
            times.append(time.monotonic() - started)
        return sorted(times)[2]

    def round_trips(self, rounds, values, put, check):
        """`rounds` SINGles, each with a put of the next value sent 0.8 to 1.2
        sweep times after it; `check` of the value for each whose SINGle
        answered after the put."""
        sweep = self.sweep_seconds()
        after = 0
        for round_ in range(rounds):
            value = values[round_ % len(values)]
            self.scpi.INITiate(1).IMMediate()
            order = self.answers([("single", self.single(), 0),
                                  ("put", put(value), sweep * random.uniform(0.8, 1.2))])
            with self.subTest(round=round_, value=value):
                self.assertEqual(sorted(order), [("put", None), ("single", None)])
                if order[0][0] == "put":
                    after += 1
                    check(value)
        self.assertGreater(after, 0, "no SINGle answered after its setter")

    def test_a_start_put_at_the_sweeps_end(self):
        sense = self.scpi.SENSe(1)

        def measured_from(start):
            self.assertEqual(sense.FREQuency.STARt, start)
            self.assertAlmostEqual(sense.FREQuency.DATA[0], start, delta=1)
            self.assertEqual(unmeasured_points(self.scpi.CALCulate(1).SELected.DATA.SDATa), 0)

        put = lambda hz: self.put("/SENSe1/FREQuency", "org.zl2650.ISCPI_SENSe_FREQuency", "STARt", dbus.Double(hz))
        self.round_trips(120, (10e6, 700e6), put, measured_from)

    def test_a_points_put_at_the_sweeps_end(self):
        sense = self.scpi.SENSe(1)

        def measured_at(points):
            data = self.scpi.CALCulate(1).SELected.DATA.SDATa
            self.assertEqual((sense.SWEep.POINts, len(data)), (points, 2 * points))
            self.assertEqual(unmeasured_points(data), 0)

        put = lambda n: self.put("/SENSe1/SWEep", "org.zl2650.ISCPI_SENSe_SWEep", "POINts", dbus.Int32(n))
        self.round_trips(60, (51, 101), put, measured_at)


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if "XDG_DATA_HOME" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("needs a private session bus and XDG_DATA_HOME (run it through test.sh)", file=sys.stderr)
        return 1
    loader = unittest.TestLoader()
    suite = unittest.TestSuite([loader.loadTestsFromTestCase(WhenTheAdjustmentComesDue),
                                loader.loadTestsFromTestCase(SetterAtTheSweepsEnd)])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
