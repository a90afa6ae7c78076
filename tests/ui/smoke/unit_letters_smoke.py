#!/usr/bin/env python3
"""Frequencies typed into the stimulus keys with their unit letters, as an
engineer types them: Stimulus > Start, 5 then M (the letter applies at once
and closes the editor): Start reads 5 MHz and Stop stays at 1.3 GHz. The
Enter pressed after it ends that entry and opens no editor: Down then
selects Stop, whose editor Enter opens, and 1.2G typed there reads 1.2 GHz.
7k on Start is held to the instrument's 300 kHz; Stop typed 1.3G reads 1.3 GHz.

usage: unit_letters_smoke.py <zl2650 executable> [output folder]
"""
import sys

from smoke_session import SOFT_KEY_WIDTH, SmokeSession, wait_for


def main():
    with SmokeSession(sys.argv[1], "unit-letters", sys.argv[2] if len(sys.argv) > 2 else None) as s:
        s.accessible = True
        s.start("DemoMode", "English")
        s.wait_ready()
        s.focus()

        def keys_now():
            return dict(s.key_texts())

        def reads(expected):
            return lambda: all(keys_now().get(name) == value for name, value in expected.items())

        def column(name):
            shot = s.photograph(name)
            return shot.region(shot.width - SOFT_KEY_WIDTH, 0, shot.width, shot.height - 30)

        s.keys("F2")  # Stimulus
        wait_for("Start 300 kHz", reads({"Start": "300 kHz", "Stop": "1.3 GHz"}), 15)
        before = column("unit-letters-stimulus.png")
        s.keys("F2")  # Start: its editor opens over the value line
        wait_for("the Start editor", lambda: column("unit-letters-start-editor.png") != before, 10)
        s.type_text("5")
        column("unit-letters-start-typed-5.png")
        s.type_text("M")  # applies at once and closes the editor
        start5 = {"Start": "5 MHz", "Stop": "1.3 GHz", "Center": "652.5 MHz", "Span": "1.295 GHz"}
        wait_for("Start 5 MHz", reads(start5), 15)
        column("unit-letters-start-5MHz.png")
        # Enter ends the letter's entry. Were Start's editor open again on 5,
        # Down would step Start and Enter close it; "1.2G" would then land
        # on no editor and leave Stop as it was.
        s.keys("Return", "Down", "Return")
        s.type_text("1.2G")
        wait_for("Stop 1.2 GHz", reads({"Stop": "1.2 GHz"}), 15)
        assert reads({"Start": "5 MHz", "Stop": "1.2 GHz"})(), keys_now()
        column("unit-letters-stop-1.2GHz.png")

        s.keys("F2")
        s.type_text("7k")
        wait_for("Start held at 300 kHz", reads({"Start": "300 kHz", "Stop": "1.2 GHz"}), 15)

        s.keys("F3")  # Stop
        s.type_text("1.3G")
        wait_for("Stop 1.3 GHz", reads({"Start": "300 kHz", "Stop": "1.3 GHz"}), 15)
        s.stop()
        print("unit letters smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
