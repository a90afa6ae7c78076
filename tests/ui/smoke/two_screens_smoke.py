#!/usr/bin/python3
"""The window's place from State/Last.cfg on two screens side by side, A
(1024x768, the primary) and B (1280x1024) right of it, on Qt's offscreen
platform. A place across both screens and whole on them is kept as read, in
the running program and in the Last.cfg its exit writes, wider than the
screen it lies most on as well; so is one recalled over the bus. A place on
no screen opens the window whole on one. The program tells its place in a
state stored over the bus.

Started full screen from a Last.cfg, on one screen of 1024x768 or on one of
three, the program keeps the place full screen left: a state stored over the
bus and the Last.cfg of an exit at once hold it with FullScreen=1. A state
of full screen off recalled over the bus then takes its own place, and the
exit writes that.

usage: two_screens_smoke.py <zl2650 executable>
"""
import json
import os
import signal
import sys
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "automation", "bus"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

SCREENS = [("A", 0, 0, 1024, 768), ("B", 1024, 0, 1280, 1024)]
ONE_SCREEN = [("A", 0, 0, 1024, 768)]
# B right of A, C under A.
THREE_SCREENS = SCREENS + [("C", 0, 768, 1024, 768)]


def state_text(place, full_screen=None):
    text = "[Network analyzer]\r\nChannelCount=1\r\nLeft=%d\r\nTop=%d\r\nWidth=%d\r\nHeight=%d\r\n" % place
    if full_screen is not None:
        text += "[ViewProperties]\r\nFullScreen=%d\r\n" % full_screen
    return text


def place_in(path, with_full_screen=False):
    """Left, Top, Width and Height of a state file's main section, and its
    FullScreen switch when asked."""
    values, section = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section in ("[Network analyzer]", "[ViewProperties]") and "=" in line:
                key, value = line.split("=", 1)
                values.setdefault(key, value)
    place = tuple(int(values[key]) for key in ("Left", "Top", "Width", "Height"))
    return place + (int(values.get("FullScreen", 0)),) if with_full_screen else place


def screen_holding(place):
    """The name of the screen that holds the whole window, else None."""
    x, y, width, height = place
    for name, sx, sy, sw, sh in SCREENS:
        if sx <= x and sy <= y and x + width <= sx + sw and y + height <= sy + sh:
            return name
    return None


def start_with(program, place, recalls=(), screens=SCREENS, full_screen=None):
    """The demo program started with `place` in State/Last.cfg (and its
    FullScreen switch when given), `screens` its platform's, each of
    `recalls` (a place, or a place and a FullScreen switch) then recalled
    over the bus from a state of its own; returns (place once started,
    places after each recall, place its exit wrote), each with its FullScreen
    switch when `full_screen` is given."""
    run = types.SimpleNamespace()
    told = full_screen is not None

    def prepare(env):
        config = os.path.join(os.path.dirname(env["ZL2650_HOME"]), "screens.json")
        with open(config, "w") as f:
            json.dump({"screens": [{"name": name, "x": x, "y": y, "width": w, "height": h, "logicalDpi": 96,
                                    "physicalWidth": w // 4, "physicalHeight": h // 4}
                                   for name, x, y, w, h in screens]}, f)
        env["QT_QPA_PLATFORM"] = "offscreen:configfile=" + config
        os.makedirs(os.path.join(env["ZL2650_HOME"], "State"))
        with open(os.path.join(env["ZL2650_HOME"], "State", "Last.cfg"), "w", newline="") as f:
            f.write(state_text(place, full_screen))

    start_demo_program(run, program, "zl2650-screens-", prepare)
    try:
        wait_for("the instrument", lambda: run.zl.Ready, 60)
        memory = run.zl.SCPI.MMEMory
        state = os.path.join(run.scratch, "home", "State")
        memory.STORe.STATe("running")
        running = place_in(os.path.join(state, "running.cfg"), told)
        recalled = []
        for n, asked in enumerate(recalls):
            with open(os.path.join(state, "asked%d.cfg" % n), "w", newline="") as f:
                f.write(state_text(*asked) if len(asked) == 2 else state_text(asked))
            memory.LOAD.STATe("asked%d" % n)
            memory.STORe.STATe("recalled%d" % n)
            recalled.append(place_in(os.path.join(state, "recalled%d.cfg" % n), told))
        run.app.send_signal(signal.SIGTERM)
        code = run.app.wait(timeout=20)
        assert code == 0, "exit code %d after SIGTERM" % code
        return running, recalled, place_in(os.path.join(state, "Last.cfg"), told)
    finally:
        stop_demo_program(run)


def main():
    program = sys.argv[1]

    # Each whole on A and B; the second wider than A, which holds the most of it.
    for across in [(700, 100, 800, 616), (100, 10, 1800, 600)]:
        running, _, saved = start_with(program, across)
        if running != across:
            raise AssertionError("a place across A and B, whole on them, opened the window at %s, not %s"
                                 % (running, across))
        if saved != across:
            raise AssertionError("the exit wrote the place %s into Last.cfg, not %s" % (saved, across))

    asked = [(500, 10, 1300, 600), (500, 10, 1024, 600)]
    _, recalled, saved = start_with(program, (700, 100, 800, 616), asked)
    for place, there in zip(asked, recalled):
        if there != place:
            raise AssertionError("a place across A and B recalled over the bus put the window at %s, not %s"
                                 % (there, place))
    if saved != asked[-1]:
        raise AssertionError("the exit wrote the place %s into Last.cfg, not the last recalled %s"
                             % (saved, asked[-1]))

    running, _, saved = start_with(program, (3000, 1200, 800, 616))
    if screen_holding(running) is None:
        raise AssertionError("a place on no screen opened the window at %s, not whole on a screen" % (running,))
    if saved != running:
        raise AssertionError("the exit wrote the place %s into Last.cfg, where the window lay at %s"
                             % (saved, running))
    # Full screen from Last.cfg: the place before it is what a store and an
    # exit at once keep, on one screen and on B of three.
    for screens, before in [(ONE_SCREEN, (60, 50, 700, 500)), (THREE_SCREENS, (1200, 100, 700, 500))]:
        running, _, saved = start_with(program, before, screens=screens, full_screen=1)
        for what, there in [("a state stored over the bus", running), ("the exit", saved)]:
            if there != before + (1,):
                raise AssertionError("on %d screens, started full screen from %s, %s kept %s, not %s with "
                                     "FullScreen=1" % (len(screens), before, what, there, before))

    # A state of full screen off recalled in full screen takes its own place.
    own = (150, 120, 720, 520)
    _, recalled, saved = start_with(program, (60, 50, 700, 500), [(own, 0)], ONE_SCREEN, 1)
    for what, there in [("recalled over the bus", recalled[0]), ("the exit wrote", saved)]:
        if there != own + (0,):
            raise AssertionError("a state of %s without full screen, recalled in full screen: %s %s"
                                 % (own, what, there))
    print("two screens smoke test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
