#!/usr/bin/env python3
"""Keys drawn greyed tell an assistive tool (over the accessibility bus)
that they are disabled, and the live keys beside them that they are
enabled: the formats an S21 trace cannot take (SWR, the Smith and Polar
charts), Data Math once the points no longer match the memory trace, and the Active Marker keys of markers that
do not exist. The cases run in order in one session, each reached with the
function keys from the main page. Last, a key that shows a check mark
(Response > Averaging) tells whether it is checked as it is switched on
and off again.

usage: greyed_keys_smoke.py <zl2650 executable> [output folder]
"""
import sys
import time

from smoke_session import SmokeSession, wait_for

# (what the user has done; the steps from the main page, function keys or
# ("type", text); the keys greyed on the page reached; live keys there)
CASES = [
    ("an S21 trace",
     ["F3", "F2", "F3", "F3"],  # Response > Measurement > S21 (back on Response), Format
     ["SWR"],
     ["Log Mag", "Phase", "Lin Mag", "Smith", "Polar"]),
    ("an S21 trace, on the Smith page",
     ["F3", "F3", "F10"],  # Response > Format > Smith
     ["Log / Phase", "Lin / Phase", "Real / Imag", "R + jX", "G + jB"],
     ["Smith"]),
    ("an S21 trace, on the Polar page",
     ["F3", "F3", "F11"],  # Response > Format > Polar
     ["Log / Phase", "Lin / Phase", "Real / Imag"],
     ["Polar"]),
    ("a memory trace of the data",
     ["F7", "F6"],  # Trace > Memorize Data Trace
     [],
     ["Data Math", "Memorize Data Trace"]),
    ("the points changed since",
     ["F2", "F6", ("type", "51"), "Return", "F1", "F7"],  # Stimulus > Points: 51, then Trace
     ["Data Math"],
     ["Memorize Data Trace", "Add Trace"]),
    ("one marker added",
     ["F8", "F2", "Return", "F6"],  # Markers > Add Marker (its stimulus kept), Active Marker
     ["Ref Marker", "2", "3", "9"],
     ["1"]),
]


def main():
    with SmokeSession(sys.argv[1], "greyed-keys", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.accessible = True
        s.start("DemoMode", "English")
        s.wait_ready()
        s.focus()

        def on_main_page():
            if "Main Menu" in [name for name, _ in s.key_texts()]:
                return True
            s.keys("F1")  # up one page
            return False

        for number, (case, steps, greyed, live) in enumerate(CASES):
            wait_for("the main page", on_main_page, 20)
            for step in steps:
                if isinstance(step, tuple):
                    s.type_text(step[1])
                else:
                    s.keys(step)
            expected = {key: False for key in greyed}
            expected.update({key: True for key in live})
            # The keys follow the program's refresh: given a moment to settle.
            end = time.monotonic() + 15
            while True:
                states = {name: enabled for name, _, enabled in s.key_states()}
                seen = {key: states.get(key) for key in expected}
                if seen == expected or time.monotonic() > end:
                    break
                time.sleep(0.3)
            s.photograph("greyed-keys-%d.png" % number)
            assert seen == expected, "with %s the keys read (True = enabled) %s, not %s" % (case, seen, expected)
            assert set(live) <= set(s.live_keys())

        wait_for("the main page", on_main_page, 20)
        s.keys("F3")  # Response
        for press, checked in ((False, False), (True, True), (True, False)):
            if press:
                s.keys("F5")  # Averaging
            wait_for("Averaging read as %s" % ("checked" if checked else "not checked"),
                     lambda: s.key_checks().get("Averaging") is checked, 15)
            s.photograph("greyed-keys-averaging-%s.png" % ("on" if checked else "off"))
        s.stop()
        print("greyed keys smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
