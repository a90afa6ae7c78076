#!/usr/bin/python3
"""Two clients of the running demo program that want the sweep at the same
moment: a standard measurement against another one, against the members
standing for the receiver and power calibrations, and against a single sweep
under the bus trigger. Each pair is sent on two connections released
together, within a millisecond, and repeated so that the calls meet. Every
call is answered, a refusal says what holds the sweep, and afterwards the
sweep is the user's again: a setter is taken, ABORt answers and the sweep
runs.

usage: sweep_race_bus_test.py <zl2650 executable>
"""
import os
import sys
import threading
import time
import unittest

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None
SCPI = zl2650.ROOT + "/SCPI"
# (path, interface, member, signature, arguments)
OPEN = (SCPI + "/SENSe1/CORRection/COLLect/ACQuire", "org.zl2650.ISCPI_SENSe_CORRection_COLLect_ACQuire",
        "OPEN", "i", (1,))
THRU = (SCPI + "/SENSe1/CORRection/COLLect/ACQuire", "org.zl2650.ISCPI_SENSe_CORRection_COLLect_ACQuire",
        "THRU", "ai", ([2, 1],))
RECEIVER = (SCPI + "/SENSe1/CORRection/RECeiver1/COLLect", "org.zl2650.ISCPI_SENSe_CORRection_RECeiver_COLLect",
            "ACQuire", "i", (1,))
POWER = (SCPI + "/SOURce1/POWer/PORT1/CORRection/COLLect",
         "org.zl2650.ISCPI_SOURce_POWer_PORT_CORRection_COLLect", "ACQuire", "", ())
SINGLE = (SCPI + "/TRIGger/SEQuence", "org.zl2650.ISCPI_TRIGger_SEQuence", "SINGle", "", ())
# Far longer than a standard measurement or a sweep here; a call that
# never answers fails the round instead of hanging the test.
ANSWER_SECONDS = 20
ROUNDS = 6
IN_USE = "Execution error. The sweep is in use by "


def at_once(*calls):
    """Sends each call on a bus connection of its own, all released by one
    barrier; the outcome of each: ("ok",) or (error name, error text)."""
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    connections = [dbus.bus.BusConnection(address) for _ in calls]
    outcomes = [None] * len(calls)
    barrier = threading.Barrier(len(calls))

    def send(i):
        path, interface, member, signature, args = calls[i]
        barrier.wait()
        try:
            connections[i].call_blocking(zl2650.SERVICE, path, interface, member, signature, args,
                                         timeout=ANSWER_SECONDS)
            outcomes[i] = ("ok",)
        except dbus.exceptions.DBusException as error:
            outcomes[i] = (error.get_dbus_name(), error.get_dbus_message())

    threads = [threading.Thread(target=send, args=(i,)) for i in range(len(calls))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for connection in connections:
        connection.close()
    return outcomes


class TwoClientsAtOnce(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-race-")
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        # A server that stopped answering fails a call here, not the whole run.
        cls.scpi = zl2650.connect(cls.bus, timeout=ANSWER_SECONDS).SCPI
        cls.sense = cls.scpi.SENSe(1)
        cls.sense.CORRection.COLLect.METHod.RESPonse.OPEN(1)

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def assertAnsweredOrRefusedForTheSweep(self, outcomes):
        for outcome in outcomes:
            if outcome[0] == "ok":
                continue
            name, text = outcome
            self.assertEqual(name, zl2650.SCPI_ERROR + "200", text)
            self.assertTrue(text.startswith(IN_USE), text)

    def assertTheSweepIsTheUsersAgain(self, start, resume):
        """A setter within 2 s, ABORt, and (once `resume` has set the trigger
        going again) a sweep that measures."""
        deadline = time.monotonic() + 2
        while True:
            try:
                self.sense.FREQuency.STARt = start
                break
            except zl2650.ScpiError as error:
                self.assertEqual(error.number, 200, error.text)
                self.assertLess(time.monotonic(), deadline, "the sweep is still held: " + error.text)
                time.sleep(0.02)
        self.assertEqual(self.sense.FREQuency.STARt, start)
        self.scpi.ABORt()
        resume()
        data = self.scpi.CALCulate(1).SELected.DATA
        before = data.SDATa
        wait_for("the sweep to measure", lambda: data.SDATa != before, 30)

    def race(self, first, second, arm=lambda: None, resume=lambda: None):
        for round_ in range(ROUNDS):
            with self.subTest(round=round_):
                arm()
                outcomes = at_once(first, second)
                self.assertNotIn(None, outcomes)
                for outcome in outcomes:
                    self.assertNotEqual(outcome[0], "org.freedesktop.DBus.Error.NoReply", "a call was never answered")
                self.assertAnsweredOrRefusedForTheSweep(outcomes)
                self.assertTheSweepIsTheUsersAgain((2e6, 3e5)[round_ % 2], resume)

    def test_two_standards(self):
        self.race(OPEN, OPEN)
        self.race(OPEN, THRU)

    def test_a_standard_and_the_receiver_and_power_calibrations(self):
        self.race(OPEN, RECEIVER)
        self.race(POWER, OPEN)

    def test_a_standard_and_a_single_sweep_under_the_bus_trigger(self):
        trigger = self.scpi.TRIGger.SEQuence
        initiate = self.scpi.INITiate(1)

        def arm():
            # A new source starts the sweep over, so the hold comes after it.
            trigger.SOURce = "BUS"
            initiate.CONTinuous = False
            initiate.IMMediate()

        def resume():
            trigger.SOURce = "INT"
            initiate.CONTinuous = True

        try:
            self.race(SINGLE, OPEN, arm, resume)
            self.race(OPEN, SINGLE, arm, resume)
        finally:
            resume()


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if "XDG_DATA_HOME" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("needs a private session bus and XDG_DATA_HOME (run it through test.sh)", file=sys.stderr)
        return 1
    suite = unittest.TestLoader().loadTestsFromTestCase(TwoClientsAtOnce)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
