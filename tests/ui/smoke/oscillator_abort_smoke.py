#!/usr/bin/env python3
"""Service > Factory Test > the oscillator tuning test with the function
keys, then ABORt from a client of the bus while the test's report box is up:
ABORt answers while the box is still showing (the test gave the sweep back
before it), and the box then closes with Enter.

usage: oscillator_abort_smoke.py <zl2650 executable> [output folder]
"""
import subprocess
import sys

from smoke_session import SmokeSession, run, wait_for

REPORT_TITLE = "^Отчет$"
ABORT = ["dbus-send", "--session", "--print-reply", "--reply-timeout=120000", "--dest=org.zl2650.Application",
         "/org/zl2650/Application/SCPI", "org.zl2650.ISCPI.ABORt"]


def main():
    with SmokeSession(sys.argv[1], "oscillator-abort", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.start("EnableService", "DemoMode", "English")
        s.wait_ready()
        s.focus()

        def report():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", REPORT_TITLE], env=s.env,
                                   capture_output=True, text=True)
            ids = found.stdout.split()
            return ids[0] if found.returncode == 0 and ids else None

        s.keys("F12", "F8")  # Service, Factory Test
        s.keys("F6")  # the oscillator tuning test: 25 sweeps behind the progress window, then its report
        box = wait_for("the oscillator test's report", report, 150)

        abort = subprocess.Popen(ABORT, env=s.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            out, err = abort.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            abort.kill()
            abort.communicate()
            raise AssertionError("ABORt waits for the report box")
        assert abort.returncode == 0, err
        assert "method return" in out, out
        assert report() == box, "the report box went before ABORt answered"

        run(["xdotool", "windowfocus", "--sync", box], s.env)
        s.keys("Return")
        wait_for("the report box to close", lambda: report() is None, 15)
        s.stop()


if __name__ == "__main__":
    main()
