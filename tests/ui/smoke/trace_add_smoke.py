#!/usr/bin/env python3
"""A user holds the sweep and adds traces from the Trace page: the S11 trace
the second Add Trace makes shows the held points at once, as the bus reads
them, where it read 0 dB at every point until the sweep ran again.

usage: trace_add_smoke.py <zl2650 executable> [output folder]
"""
import os
import sys

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from smoke_session import SmokeSession, wait_for  # noqa: E402


def main():
    with SmokeSession(sys.argv[1], "trace-add", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("DemoMode", "English")
        s.wait_ready()
        bus = dbus.SessionBus()
        wait_for("the program's bus name", lambda: bus.name_has_owner(zl2650.SERVICE), 60)
        zl = zl2650.connect(bus)
        calc = zl.SCPI.CALCulate(1)

        s.focus()
        s.keys("F2", "F11", "F2")  # Stimulus > Trigger > Hold
        wait_for("the sweep held", lambda: not zl.SCPI.INITiate(1).CONTinuous, 20)
        held = list(calc.SELected.DATA.FDATa)
        if 0.0 in held[0::2]:
            raise AssertionError("the first trace holds unmeasured points: %r" % held[:8])

        s.keys("F1", "F1", "F7", "F3", "F3")  # Trace > Add Trace, twice: S21, then S11
        wait_for("three traces", lambda: calc.PARameter(1).COUNt == 3, 20)
        if calc.PARameter(3).DEFine != "S11":
            raise AssertionError("the third trace measures " + calc.PARameter(3).DEFine)
        added = list(calc.SELected.DATA.FDATa)  # the new trace is the active one
        if added != held:
            raise AssertionError("the added S11 trace reads %r where the sweep held %r" % (added[:8], held[:8]))
        s.photograph("trace-add.png")
        s.stop()
        print("trace add smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
