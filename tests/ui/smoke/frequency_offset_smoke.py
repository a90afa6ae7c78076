#!/usr/bin/env python3
"""Stimulus > Freq. Offset > Offset Adjust > Adjust Immediate, the keys
found by their names on the accessibility bus and pressed with their
function keys, on the default sweep at IF bandwidth 300 Hz after one whole
pass: right after the adjustment the channel still has its 201 points from
0.3 to 1300 MHz and shows what they measured. Meanwhile a client of the
automation bus reads FDATa every 50 ms and toggles the electrical delay
between 0 and 1 ps, which makes the trace compute anew from its points: no
read may hold 10 or more points at -200 dB (a point nothing was measured
into) or other points than the sweep's. Then the client holds the sweep
after one more pass (bus trigger, one single sweep), and Contin. Adjust is
pressed on the same page: it moves no port, so right after it every point
still shows the value it showed before the key.

Last, Contin. Adjust off again, the sweep is held over the bus on 0.3 to
1 MHz and Adjust Immediate pressed again, up to eight times until a value
leaves points out (their source below 0 Hz): right after each adjustment,
with nothing written in between, FDATa holds one value per point of the
stimulus list.

usage: frequency_offset_smoke.py <zl2650 executable> [output folder] [runs]

With runs above 1 the program is started afresh for each run, and each run's
adjustment value and reads are printed.
"""
import json
import os
import subprocess
import sys
import time

from smoke_session import SmokeSession, run, wait_for

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python")
POINTS = 201
UNMEASURED_DB = -199.99
# The sweep as a client sees it: [points in FDATa, of them at -200 dB,
# stimulus points, first and last stimulus (Hz), SWEep:POINts].
READ = """
def sweep(scpi):
    data = list(scpi.CALCulate(1).SELected.DATA.FDATa)[0::2]
    stimuli = list(scpi.SENSe(1).FREQuency.DATA)
    return [len(data), sum(1 for v in data if v <= %r), len(stimuli),
            stimuli[0] if stimuli else None, stimuli[-1] if stimuli else None, scpi.SENSe(1).SWEep.POINts]
""" % UNMEASURED_DB
# Run by Debian's Python, which has the dbus module: reads every 50 ms until
# the file argv[2] exists, a line of JSON a read.
MONITOR = READ + """
import json, os, sys, time, zl2650
scpi = zl2650.connect().SCPI
delay = 0.0
with open(sys.argv[1], "w") as log:
    while not os.path.exists(sys.argv[2]):
        log.write(json.dumps(sweep(scpi)) + "\\n")
        log.flush()
        delay = 1e-12 if delay == 0.0 else 0.0
        scpi.CALCulate(1).SELected.CORRection.EDELay.TIME = delay
        time.sleep(0.05)
"""
ONCE = READ + "import json, zl2650; print(json.dumps(sweep(zl2650.connect().SCPI)))"
# One whole sweep under the bus trigger, held afterwards.
HOLD = """
import zl2650
scpi = zl2650.connect().SCPI
seq, initiate = scpi.TRIGger.SEQuence, scpi.INITiate(1)
seq.SOURce = "BUS"
initiate.CONTinuous = False
initiate.IMMediate()
seq.SINGle()
"""
VALUES = "import json, zl2650; print(json.dumps(list(zl2650.connect().SCPI.CALCulate(1).SELected.DATA.FDATa)))"
# Held under the bus trigger after one pass over 0.3 to 1 MHz.
HOLD_LOW = """
import zl2650
scpi = zl2650.connect().SCPI
scpi.TRIGger.SEQuence.SOURce = "BUS"
scpi.INITiate(1).CONTinuous = False
scpi.SENSe(1).FREQuency.STOP = 1e6
scpi.INITiate(1).IMMediate()
scpi.TRIGger.SEQuence.SINGle()
"""


def bus(s, script, *args):
    return run(["/usr/bin/python3", "-c", script, *args], dict(s.env, PYTHONPATH=CLIENT), text=True,
               timeout=120).stdout


def whole(read):
    """Whether a read shows the sweep whole: its points, from 0.3 to 1300 MHz."""
    count, unmeasured, stimuli, first, last, points = read
    return (count == stimuli == points == POINTS and first == 300e3 and last == 1300e6
            and unmeasured < 10)


def press(s, page, name):
    """Presses the key `name` of the page `page` with its function key,
    paging down while the column hides it; the page's title row is F1."""
    for _ in range(4):
        rows = wait_for("the page " + page, lambda: s.page_keys(page), 20)
        names = [row[0] for row in rows]
        if name in names[1:]:
            s.keys("F%d" % (names.index(name, 1) + 1))
            return
        assert names[-1] == "", "no key %r on the page %s: %s" % (name, page, names)
        s.keys("F%d" % len(rows))
    raise AssertionError("no key %r on the page %s" % (name, page))


def main_page(s):
    def there():
        if s.page_keys("Main Menu"):
            return True
        s.keys("F1")  # up one page
        return False
    wait_for("the main page", there, 20)


def wait_window_gone(s):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=s.env,
                           capture_output=True, text=True)
    return [w for w in found.stdout.split() if int(w) != int(s.wid)] == []


def contin_adjust_on_the_held_sweep(s, number):
    """Holds the sweep after a whole pass and presses Contin. Adjust: the
    sweep right after the key, and whether every value stayed."""
    bus(s, HOLD)
    before = json.loads(bus(s, VALUES))
    press(s, "Offset Adjust", "Contin. Adjust")
    wait_for("Contin. Adjust switched on", lambda: ("Contin. Adjust", "ON") in s.key_texts(), 15)
    after = json.loads(bus(s, VALUES))
    read = json.loads(bus(s, ONCE))
    s.photograph("frequency-offset-contin-adjust-%d.png" % number)
    return read, len(before) == 2 * POINTS and after == before


def held_adjustments(s, number):
    """Adjust Immediate on the held sweep until a value leaves points out:
    each adjustment's value and the read right after it."""
    press(s, "Offset Adjust", "Contin. Adjust")
    wait_for("Contin. Adjust switched off", lambda: ("Contin. Adjust", "OFF") in s.key_texts(), 15)
    bus(s, HOLD_LOW)
    held = []
    for attempt in range(8):
        press(s, "Offset Adjust", "Adjust Immediate")
        time.sleep(0.5)
        wait_for("the adjustment's progress window to close", lambda: wait_window_gone(s), 120)
        read = json.loads(bus(s, ONCE))
        held.append((dict(s.key_texts()).get("Adjust Value"), read))
        s.photograph("frequency-offset-held-%d-%d.png" % (number, attempt))
        if read[2] < read[5]:
            break
    return held


def one_run(s, number):
    s.start("DemoMode", "English")
    s.wait_ready()
    s.focus()
    main_page(s)
    press(s, "Main Menu", "Response")
    press(s, "Response", "IF Bandwidth")
    press(s, "IF Bandwidth", "300 Hz")
    main_page(s)
    press(s, "Main Menu", "Stimulus")
    press(s, "Stimulus", "Freq. Offset")
    press(s, "Freq. Offset", "Freq. Offset")  # the switch
    wait_for("Freq. Offset switched on", lambda: ("Freq. Offset", "ON") in s.key_texts(), 15)
    press(s, "Freq. Offset", "Offset Adjust")
    press(s, "Offset Adjust", "Offset Adjust")  # the switch
    wait_for("Offset Adjust switched on", lambda: ("Offset Adjust", "ON") in s.key_texts(), 15)
    # One whole pass on the settings in force.
    wait_for("a whole pass", lambda: whole(json.loads(bus(s, ONCE))), 120)

    log = os.path.join(s.scratch, "reads-%d.json" % number)
    stop = os.path.join(s.scratch, "stop-%d" % number)
    monitor = subprocess.Popen(["/usr/bin/python3", "-c", MONITOR, log, stop], env=dict(s.env, PYTHONPATH=CLIENT))
    try:
        wait_for("the client's first read", lambda: os.path.exists(log) and os.path.getsize(log) > 0, 30)
        press(s, "Offset Adjust", "Adjust Immediate")
        time.sleep(0.5)
        wait_for("the adjustment's progress window to close", lambda: wait_window_gone(s), 120)
        right_after = json.loads(bus(s, ONCE))
        s.photograph("frequency-offset-adjusted-%d.png" % number)
        time.sleep(3)  # the restarted pass measures meanwhile
    finally:
        open(stop, "w").close()
        monitor.wait(timeout=60)
    with open(log) as f:
        reads = [json.loads(line) for line in f if line.strip()]
    value = dict(s.key_texts()).get("Adjust Value")
    contin = contin_adjust_on_the_held_sweep(s, number)
    held = held_adjustments(s, number)
    s.stop()
    os.remove(stop)
    last_state = os.path.join(s.home, "State", "Last.cfg")
    if os.path.exists(last_state):
        os.remove(last_state)
    return value, right_after, reads, contin, held


def main():
    out = sys.argv[2] if len(sys.argv) > 2 else None
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    held = 0
    with SmokeSession(sys.argv[1], "frequency-offset", out) as s:
        s.accessible = True
        failures = []
        for number in range(runs):
            value, right_after, reads, (contin, values_kept), adjusted = one_run(s, number)
            broken = [r for r in reads if not whole(r)]
            worst = max(r[1] for r in reads) if reads else None
            ok = whole(right_after) and reads and not broken
            held += 1 if ok else 0
            print("run %d: adjust value %s; right after: %s; %d reads, most points at -200 dB in one %s, %d broken%s"
                  % (number + 1, value, right_after, len(reads), worst, len(broken),
                     (" (first: %s)" % broken[0]) if broken else ""))
            print("run %d: held, right after Contin. Adjust: %s; every value as before: %s"
                  % (number + 1, contin, values_kept))
            # Held: FDATa has a value for every point of the stimulus list.
            for held_value, read in adjusted:
                print("run %d: held, adjust value %s: %d values, %d stimulus points of %d"
                      % (number + 1, held_value, read[0], read[2], read[5]))
            follows = all(read[0] == read[2] for _, read in adjusted)
            if not (ok and whole(contin) and contin[1] == 0 and values_kept and follows):
                failures.append(number + 1)
        print("the sweep held in %d of %d runs" % (held, runs))
        assert not failures, "the sweep lost points or their values in runs %s" % failures
        print("frequency offset smoke test passed; pictures in " + s.out)
        return 0


if __name__ == "__main__":
    sys.exit(main())
