#!/usr/bin/env python3
"""Every window the keys open, on a 1024x768 screen with no window manager:
it lies on the screen with all its buttons, leaving room in its height for
a title bar and a panel, and a mouse click on its cancel button (or its
close button, or the window itself where it has neither) closes it; a wait
window goes at its sweep's end. First in English with the service keys,
then in the Russian interface, where the windows that follow the soft-key
font (About, the keypad, the wait window) are opened again at its largest
size, 24 points, with the keys paged. The main window lies on the screen
at either size. Each window is photographed.

usage: dialogs_fit_smoke.py <zl2650 executable> [output folder]
"""
import json
import os
import subprocess
import sys
import time
from collections import namedtuple

from smoke_session import SmokeSession, run, wait_for

SCREEN = (1024, 768)
# What a window manager's title bar and a panel take of the screen's height.
FRAME_ROOM = 64

# Run by the system's Python, which has pyatspi: the showing push buttons of
# the program's window at a place, {name: [x, y, width, height]}; null while
# no window is there. Only that window's tree is walked.
_WINDOW_BUTTONS = r"""
import json, sys, pyatspi
def place(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [box.x, box.y, box.width, box.height]
def walk(node, found):
    for child in node:
        if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
            if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                found[child.name] = place(child)
            walk(child, found)
found = None
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == int(sys.argv[1]):
        for window in app:
            if window is not None and place(window) == json.loads(sys.argv[2]):
                found = {}
                walk(window, found)
print(json.dumps(found))
"""


class Click:
    """A mouse click on a button of the newest window, named per language."""

    def __init__(self, english, russian=None):
        self.names = (english, russian or english)


class Press:
    """The function key of a soft key found by its name on its page."""

    def __init__(self, page, key):
        self.page = page
        self.key = key


SWEEP = "the sweep's end"  # a wait window closes itself

# A window: its name, what opens it (from the Main Menu, or from the window
# that holds it among its inner ones), the button whose click closes it (None:
# a click on the window itself), what then leads back to the Main Menu, and
# the windows it opens in turn.
Window = namedtuple("Window", "name opening close back inner", defaults=((), ()))

WINDOWS = [
    Window("synthesizer", ["F12", "F6"], Click("Отменить"), ["F1"]),
    Window("spur-search", ["F12", "F7"], Click("Закрыть"), ["F1"]),
    Window("report-file", ["F12", "F8", "F3"], Click("Cancel", "Отмена"), ["F1", "F1"]),
    Window("oscillator-report", ["F12", "F8", "F6"], Click("OK"), ["F1", "F1"]),
    Window("about", ["F11", "F3"], None, ["F1"]),
    Window("word-message", ["F11", "F6", "F2"], Click("Yes", "Да"), ["F1", "F1"]),
    Window("print-preview", ["F11", "F6", "F4"], Click("Close", "Закрыть"), ["F1", "F1"], [
        Window("page-setup", [Click("Page Setup", "Параметры страницы")], Click("Cancel", "Отмена"), [], [
            Window("printer", [Click("Setup...", "Настройка...")], Click("Cancel", "Отмена"), [], [
                Window("printer-properties", [Click("Properties", "Свойства")], Click("Cancel", "Отмена")),
            ]),
        ]),
    ]),
    Window("state-file", ["F11", "F8", "F2"], Click("Cancel", "Отмена"), ["F1", "F1"]),
    Window("colour", ["F10", "F6", "F2"], Click("Cancel", "Отмена"), ["F1", "F1"]),
]
# On-Screen Keyboard on; Analysis > Limit Test > Edit Limit Line, Add, and the cell's editor.
KEYPAD = Window("keypad", ["F10", "F4", "F1", "F9", "F8", "F5", "F2", "Return"], Click("Esc"), ["F1", "F1", "F1"])
# Calibration > Response (Open) > Open.
WAIT = Window("wait", ["F5", "F3", "F2"], SWEEP, ["F1", "F1"])
# At 24 points, in Russian (the On-Screen Keyboard on): the keys found by name.
LARGEST_FONT = [
    Window("about-24", [Press("Главное меню", "Система"), Press("Система", "О программе")], None, ["F1"]),
    Window("keypad-24", [Press("Главное меню", "Анализ"), Press("Анализ", "Допусковый контроль"),
                         Press("Допусковый контроль", "Редакт. линию допуска"),
                         Press("Редакт. линию допуска", "Добавить"), "Return"], Click("Esc"), ["F1", "F1", "F1"]),
    Window("wait-24", [Press("Главное меню", "Калибровка"), Press("Калибровка", "Нормировка (ХХ)"),
                       Press("Норм. (ХХ)", "ХХ")], SWEEP),
]


def on_screen(place):
    x, y, width, height = place
    return x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1]


class Screen:
    """The program's windows on the screen, in one interface language."""

    def __init__(self, s, language):
        self.s = s
        self.language = language

    def name(self, click):
        return click.names[self.language == "ru"]

    def windows(self):
        """The program's windows that show, by X id."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.s.app.pid)],
                               env=self.s.env, capture_output=True, text=True)
        return found.stdout.split()

    def geometry(self, wid):
        """(x, y, width, height) of a window; None once it is gone."""
        found = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=self.s.env,
                               capture_output=True, text=True)
        if found.returncode != 0:
            return None
        values = dict(line.split("=", 1) for line in found.stdout.split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def photograph(self, wid, name):
        shot = run(["xwd", "-silent", "-id", wid], self.s.env).stdout
        with open(os.path.join(self.s.out, "fit-%s-%s.png" % (self.language, name)), "wb") as f:
            f.write(run(["pnmtopng"], self.s.env, input=run(["xwdtopnm"], self.s.env, input=shot).stdout).stdout)

    def buttons(self, place):
        """The push buttons of the window at `place`, read over the
        accessibility bus: name -> [x, y, width, height]; None until the
        window is there."""
        out = run(["/usr/bin/python3", "-c", _WINDOW_BUTTONS, str(self.s.app.pid), json.dumps(place)], self.s.env,
                  text=True, timeout=60).stdout
        return json.loads(out)

    def click_at(self, place):
        x, y, width, height = place
        self.s.point_at(x + width // 2, y + height // 2)
        run(["xdotool", "click", "1"], self.s.env)

    def steps(self, steps):
        """The steps in turn; a run of keys goes in one typing."""
        keys = []
        for step in list(steps) + [None]:
            if isinstance(step, str):
                keys.append(step)
                continue
            if keys:
                run(["xdotool", "key", "--delay", "150", *keys], self.s.env)
                time.sleep(0.3)
                keys = []
            if step is not None:
                self.step(step)

    def step(self, step):
        if isinstance(step, Click):
            newest = self.windows()[-1]
            button = wait_for("the button " + self.name(step),
                              lambda: (self.buttons(self.geometry(newest)) or {}).get(self.name(step)), 20)
            self.click_at(button)
        elif isinstance(step, Press):
            self.press(step.page, step.key)
        else:
            self.s.keys(step)

    def press(self, title, key):
        """The soft key `key` of the page `title`, paging up or down to it
        (the paging keys have no name: up under the title, down last)."""
        down = True
        for _ in range(12):
            rows = wait_for("the page " + title, lambda: self.s.page_keys(title), 20)
            names = [row[0] for row in rows]
            if key in names:
                self.s.keys("F%d" % (names.index(key) + 1))
                return
            if names[1] == "" and (not down or names[-1] != ""):
                down = False
                self.s.keys("F2")
            else:
                assert names[-1] == "", "no %r nor a paging key on %s: %s" % (key, title, names)
                self.s.keys("F%d" % len(rows))
        raise AssertionError("no key %r on the page %s" % (key, title))

    def open(self, window):
        """Takes the window's opening steps; the window the last one opens,
        once it shows its closing button (another window, a wait window,
        may come and go before it)."""
        self.steps(window.opening[:-1])
        before = set(self.windows())
        self.step(window.opening[-1])

        def opened():
            new = [w for w in self.windows() if w not in before]
            if not new:
                return None
            if not isinstance(window.close, Click):
                return new[-1]
            place = self.geometry(new[-1])
            return new[-1] if place and self.name(window.close) in (self.buttons(place) or {}) else None

        return wait_for(window.name + " (%s)" % self.language, opened, 60)

    def check(self, window, wid):
        """The window and its buttons on the screen, the windows it opens
        likewise; then the click that closes it."""
        what = "%s (%s)" % (window.name, self.language)
        place = self.geometry(wid)
        assert place, what + " went at once"
        x, y, width, height = place
        buttons = {}
        if window.close != SWEEP:
            buttons = wait_for(what + " on the accessibility bus",
                               lambda: (lambda found: None if found is None else [found])(self.buttons(place)), 20)[0]
            time.sleep(0.5)  # painted
        self.photograph(wid, window.name)
        assert on_screen(place), "%s at %s lies off the %dx%d screen" % (what, place, *SCREEN)
        assert height <= SCREEN[1] - FRAME_ROOM, "%s is %d pixels high: no room for a title bar and a panel" % (
            what, height)
        for button, (bx, by, bw, bh) in buttons.items():
            assert x <= bx and y <= by and bx + bw <= x + width and by + bh <= y + height, \
                "%s: the button %r at %s lies outside the window %s" % (what, button, (bx, by, bw, bh), place)
        for inner in window.inner:
            self.check(inner, self.open(inner))
        if window.close is None:
            self.click_at(place)
        elif window.close != SWEEP:
            label = self.name(window.close)
            assert label in buttons, "%s: no button %r among %s" % (what, label, sorted(buttons))
            self.click_at(buttons[label])
        wait_for(what + " to close", lambda: wid not in self.windows(), 60)

    def walk(self, windows):
        """Each window from the Main Menu, and back."""
        for window in windows:
            self.s.focus()
            self.check(window, self.open(window))
            self.s.focus()
            self.steps(window.back)


def points_10001(screen):
    """Stimulus > Points 10001: sweeps long enough to see their wait window."""
    screen.s.focus()
    screen.s.keys("F2", "F6")
    screen.s.type_text("10001")
    screen.s.keys("Return", "F1")


def main():
    out = sys.argv[2] if len(sys.argv) > 2 else None
    with SmokeSession(sys.argv[1], "dialogs-fit", out, screen="%dx%d" % SCREEN) as s:
        s.accessible = True
        s.start("EnableService", "DemoMode", "English")
        s.wait_ready()
        english = Screen(s, "en")
        english.walk(WINDOWS + [KEYPAD])
        points_10001(english)
        english.walk([WAIT])
        s.stop()

    with SmokeSession(sys.argv[1], "dialogs-fit-ru", out, screen="%dx%d" % SCREEN) as s:
        registry = os.path.join(s.scratch, "config", "zl2650", "registry.ini")
        os.makedirs(os.path.dirname(registry))
        with open(registry, "w") as f:
            f.write("[Software\\zl2650]\nLanguage=RU\n")
        s.accessible = True
        s.title_end = r"\(Демо режим\)"
        s.start("EnableService", "DemoMode")
        s.wait_ready()
        russian = Screen(s, "ru")
        start = russian.geometry(s.wid)
        assert on_screen(start), start
        russian.walk(WINDOWS)
        points_10001(russian)

        # Display > On-Screen Keyboard on, Font Size > Soft Button: 24; the
        # window grows, on the screen.
        s.focus()
        s.keys("F10", "F4", "F5", "F3")
        s.type_text("24")
        s.keys("Return")
        grown = wait_for("the window grown with the font",
                         lambda: (lambda place: place if place[2] > start[2] else None)(russian.geometry(s.wid)), 15)
        assert on_screen(grown), grown
        s.keys("Escape", "F1")
        russian.walk(LARGEST_FONT)
        s.stop()
    print("dialogs fit smoke test passed; pictures in " + s.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
