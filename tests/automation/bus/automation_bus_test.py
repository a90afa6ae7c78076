#!/usr/bin/python3
"""The automation server of the running program, driven over the session bus
with the client module (and once with dbus-send) as other programs drive it.

usage: automation_bus_test.py <zl2650 executable>

Runs on the private session bus of the test run (dbus-run-session), whose
XDG_DATA_HOME the bus reads activation files from. The program is started in
demo mode with fresh data and settings folders; the registration tests run
it with -RegServer and -UnregServer and let the bus start it for a call.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from xml.etree import ElementTree

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402

PROGRAM = None
SERVICE_FILE = "dbus-1/services/org.zl2650.Application.service"
INTERFACE_FILE = "dbus-1/interfaces/org.zl2650.Application.xml"


def wait_for(what, check, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def fresh_folders(scratch):
    """The environment of a program with its own data, settings and runtime folders."""
    env = dict(os.environ)
    for name in ("home", "config", "data", "runtime"):
        os.makedirs(os.path.join(scratch, name), mode=0o700, exist_ok=True)
    env.update({
        "ZL2650_HOME": os.path.join(scratch, "home"),
        "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
        "XDG_DATA_HOME": os.path.join(scratch, "data"),
        "XDG_RUNTIME_DIR": os.path.join(scratch, "runtime"),
        "QT_QPA_PLATFORM": "offscreen",
    })
    return env


def bus_daemon(bus, method, signature="", *args):
    return bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                             signature, args)


def name_owner(bus):
    try:
        return str(bus.get_name_owner(zl2650.SERVICE))
    except dbus.exceptions.DBusException:
        return None


def start_demo_program(cls, program, prefix, prepare=None, launcher=(), switches=("DemoMode", "English")):
    """Starts the demo program for a test class with fresh folders (`prepare`
    may fill them first, and may return a command to start the program
    through, which ends by running its arguments), through `launcher` when
    given, with `switches`, and waits for its bus name."""
    cls.scratch = tempfile.mkdtemp(prefix=prefix)
    env = fresh_folders(cls.scratch)
    wrapper = (prepare(env) if prepare else None) or []
    cls.log = open(os.path.join(cls.scratch, "program.log"), "w")
    cls.app = subprocess.Popen([*launcher, *wrapper, program, *switches], env=env, stdout=cls.log,
                               stderr=subprocess.STDOUT)
    try:
        cls.bus = dbus.SessionBus()
        wait_for("the program's bus name", lambda: name_owner(cls.bus), 60)
        cls.zl = zl2650.connect(cls.bus)
    except BaseException:
        # tearDownClass does not run after a failed setUpClass: the program must not outlive it.
        stop_demo_program(cls)
        raise


def stop_demo_program(cls):
    """SIGTERM, a kill if it does not end, and the folders removed."""
    try:
        if cls.app.poll() is None:
            cls.app.send_signal(signal.SIGTERM)
            cls.app.wait(timeout=20)
    finally:
        if cls.app.poll() is None:
            cls.app.kill()
            cls.app.wait()
        cls.log.close()
        shutil.rmtree(cls.scratch, ignore_errors=True)


class RunningProgram(unittest.TestCase):
    """The demo program as a client finds it on the bus."""

    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-bus-")

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def test_introspection_lists_the_children(self):
        root = self.bus.get_object(zl2650.SERVICE, zl2650.ROOT, introspect=False)
        xml = str(root.Introspect(dbus_interface=zl2650.INTROSPECTABLE))
        self.assertIn('<interface name="org.zl2650.IZL2650">', xml)
        self.assertIn('<node name="SCPI"/>', xml)
        self.assertEqual(dir(self.zl.SCPI), ["ABORt", "CALCulate", "DISPlay", "HCOPy", "IEEE4882", "INITiate",
                                             "MMEMory", "OUTPut", "SENSe", "SERVice", "SOURce", "STATus", "SYSTem",
                                             "TRIGger"])
        self.assertEqual(dir(self.zl.SCPI.SENSe(1)), ["AVERage", "BANDwidth", "CORRection", "FREQuency",
                                                      "ROSCillator", "SEGMent", "SWEep"])
        self.assertTrue(self.zl.NAME.startswith("Tessaro, QUORIX ZL2650/1"))

    def test_the_interface_file_declares_interfaces_that_no_path_hands_out(self):
        """The copy the start installed lists the interfaces the library only
        declares, with their members; a walk of the running tree from the
        root, through every child each object lists, meets every other
        interface of the file and never one of these."""
        declared, handed_out = {}, set()
        for interface in ElementTree.parse(os.path.join(self.scratch, "data", INTERFACE_FILE)).iter("interface"):
            name = interface.get("name")[len("org.zl2650."):]
            notes = {a.get("name"): a.get("value") for a in interface.findall("annotation")}
            if notes.get("org.zl2650.DeclaredOnly") == "true":
                declared[name] = [m.get("name") for m in interface if m.tag in ("property", "method")]
            else:
                handed_out.add(name)
        self.assertEqual(declared, {
            "ISCPI_CALCulate_TRACe": ["DATA"],
            "ISCPI_CALCulate_TRACe_DATA": ["FDATa", "FMEMory", "SDATa", "SMEMory"],
            "ISCPI_SYSTem_TEMPerature": ["get_SENSor"],
            "ISCPI_SYSTem_COMMunicate": ["ECAL"],
            "ISCPI_SYSTem_COMMunicate_ECAL": ["TEMPerature", "get_IMPedance", "put_IMPedance", "THRU"],
            "ISCPI_SYSTem_COMMunicate_ECAL_TEMPerature": ["SENSor"],
            "ISCPI_SENSe_CORRection_COLLect_ECAL": ["ORIentation", "UTHRu", "INFormation", "get_PATH", "put_PATH",
                                                    "SOLT1", "SOLT2", "UCHar"],
            "ISCPI_SENSe_CORRection_COLLect_ECAL_ORIentation": ["STATe"],
            "ISCPI_SENSe_CORRection_COLLect_ECAL_UTHRu": ["STATe"],
            "IStateObserver": ["Advise", "Unadvise"],
            "IStateObserverEvents": ["OnStateChange"],
        })

        met, pending = set(), [zl2650.ROOT]
        while pending:
            path = pending.pop()
            node = ElementTree.fromstring(str(self.bus.get_object(zl2650.SERVICE, path, introspect=False).Introspect(
                dbus_interface=zl2650.INTROSPECTABLE)))
            met.update(i.get("name")[len("org.zl2650."):] for i in node.findall("interface")
                       if i.get("name").startswith("org.zl2650."))
            pending.extend(path + "/" + child.get("name") for child in node.findall("node"))
        self.assertFalse(met & set(declared))
        self.assertEqual(met, handed_out)

    def test_property_get_and_put(self):
        frequency = self.zl.SCPI.SENSe(1).FREQuency
        stop = frequency.STOP
        frequency.STARt = 1.5e6
        self.assertEqual(frequency.STARt, 1.5e6)
        self.zl.scpi.sense.frequency.start = 1e5  # below the instrument's lowest frequency
        self.assertEqual(self.zl.SCPI.SENSe.FREQuency.STARt, 3e5)
        self.assertEqual(frequency.STOP, stop)

    def test_error_reply_with_the_scpi_number(self):
        with self.assertRaises(zl2650.ScpiError) as caught:
            self.zl.SCPI.SENSe(2).FREQuency.STARt  # one channel is shown
        self.assertEqual(caught.exception.number, 201)
        self.assertEqual(caught.exception.text, "Channel index out of range")
        with self.assertRaises(zl2650.ScpiError) as caught:
            self.zl.SCPI.SENSe(1).SWEep.TYPE = "SEG"
        self.assertEqual(caught.exception.number, 206)

        sent = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=" + zl2650.SERVICE,
                               zl2650.ROOT + "/SCPI/SENSe5/FREQuency", "org.freedesktop.DBus.Properties.Get",
                               "string:", "string:STARt"], capture_output=True, text=True)
        self.assertNotEqual(sent.returncode, 0)
        self.assertIn("org.zl2650.Error.SCPI201: Channel index out of range", sent.stderr)

    def test_a_second_program_runs_without_automation(self):
        owner = name_owner(self.bus)
        scratch = os.path.join(self.scratch, "second")
        with open(os.path.join(self.scratch, "second.log"), "w+") as log:
            second = subprocess.Popen([PROGRAM, "DemoMode", "English"], env=fresh_folders(scratch), stdout=log,
                                      stderr=subprocess.STDOUT)
            try:
                wait_for("the second program to find the name taken",
                         lambda: "running without automation" in open(log.name).read(), 60)
                self.assertIsNone(second.poll())
                self.assertEqual(name_owner(self.bus), owner)
            finally:
                second.send_signal(signal.SIGTERM)
                second.wait(timeout=20)
        self.assertIsInstance(self.zl.Ready, bool)  # the first one still answers

    def test_a_copy_started_for_automation_ends_when_the_name_is_taken(self):
        """Started as the activation file starts it, in a data folder holding
        a Last.cfg and a kit file of its own, which it must leave untouched."""
        owner = name_owner(self.bus)
        env = fresh_folders(os.path.join(self.scratch, "activated"))
        home = env["ZL2650_HOME"]
        self.zl.SCPI.MMEMory.STORe.STATe("kept")
        for folder in ("State", "CalKit"):
            os.makedirs(os.path.join(home, folder))
        shutil.copy(os.path.join(self.scratch, "home", "State", "kept.cfg"), os.path.join(home, "State", "Last.cfg"))
        with open(os.path.join(home, "CalKit", "CalKit01.dat"), "w") as f:
            f.write("[CalKit]\nName=Bench kit\n[Short]\nName=Short\nOffsetZ0=50\n")

        def files():
            found = {}
            for folder, _, names in os.walk(home):
                for name in names:
                    path = os.path.join(folder, name)
                    st = os.stat(path)
                    found[os.path.relpath(path, home)] = (st.st_ino, st.st_mtime_ns, st.st_size)
            return found

        before = files()
        try:
            # Promptly: the bound leaves room for a start on a loaded machine.
            ended = subprocess.run([PROGRAM, "-Automation"], env=env, capture_output=True, text=True, timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the copy started for automation kept running with the name taken")
        self.assertIn("a copy started for automation ends", ended.stderr)
        self.assertEqual(files(), before)
        self.assertEqual(name_owner(self.bus), owner)
        self.assertIsInstance(self.zl.Ready, bool)

    def test_sweep_of_10001_points(self):
        sense = self.zl.SCPI.SENSe(1)
        sense.FREQuency.STARt = 1e6
        sense.FREQuency.STOP = 1.001e9
        sense.SWEep.POINts = 10001
        self.assertEqual(sense.SWEep.POINts, 10001)
        frequencies = sense.FREQuency.DATA
        self.assertEqual(len(frequencies), 10001)
        self.assertAlmostEqual(frequencies[0], 1e6, delta=1)
        self.assertAlmostEqual(frequencies[5000], 5.01e8, delta=1)
        self.assertAlmostEqual(frequencies[-1], 1.001e9, delta=1)
        sense.SWEep.POINts = 201

    def test_members_that_ignore_their_arguments_still_check_their_types(self):
        """Sent with exactly these bus types, as bindings that do not read the
        introspection send them."""
        def call(node, method, *args):
            shape = node._shape()
            obj = self.bus.get_object(zl2650.SERVICE, node.path, introspect=False)
            return obj.get_dbus_method(method, shape.interface)(*args)

        def set_(node, name, value):
            obj = self.bus.get_object(zl2650.SERVICE, node.path, introspect=False)
            return obj.Set(node._shape().interface, name, value, dbus_interface=zl2650.PROPERTIES)

        def variant(value):
            return type(value)(value, variant_level=1)

        text, i32, d = dbus.String, dbus.Int32, dbus.Double
        numbers = dbus.Array([1.0, 2.0], signature="d")
        scpi = self.zl.SCPI
        correction = scpi.SENSe(1).CORRection
        # member, how it is sent, argument lists it takes (any numeric type
        # for a number), argument lists of a wrong type
        cases = [
            (scpi.MMEMory.STORe, "PLOSs", call, [(i32(1), text("x")), (dbus.Byte(1), text("x"))],
             [(text("a"), text("b")), (i32(1), i32(2))]),
            (scpi.MMEMory.LOAD, "PLOSs", call, [(d(1.0), text("x"))], [(text("a"), text("b")), (i32(1), i32(2))]),
            (scpi.MMEMory.STORe.CHANnel, "STATe", call, [(text("x"),)], [(i32(1),)]),
            (scpi.MMEMory.LOAD.CHANnel, "STATe", call, [(text("x"),)], [(i32(1),)]),
            (correction.COLLect.CKIT.ORDer, "get_LOAD", call, [(i32(1),), (dbus.UInt64(1),)], [(text("x"),)]),
            (correction.COLLect.CKIT.ORDer, "put_THRU", call, [(i32(1), d(2.0), dbus.Int16(3))],
             [(i32(1), text("x"), i32(3)), (i32(1), i32(2), text("x"))]),
            (correction.EXTension.PORT(1), "TIME", set_, [(variant(i32(1)),)], [(variant(text("x")),)]),
            (scpi.STATus.OPERation, "ENABle", set_, [(variant(dbus.UInt16(5)),)], [(variant(text("x")),)]),
            (scpi.STATus.QUEStionable, "NTRansition", set_, [(variant(d(5.0)),)], [(variant(text("x")),)]),
            (scpi.STATus.QUEStionable, "PTRansition", set_, [(variant(i32(5)),)], [(variant(text("x")),)]),
            (scpi.DISPlay.WINDow(1), "SPLit", set_, [(variant(dbus.Int64(2)),)], [(variant(text("x")),)]),
            (scpi.CALCulate(1).SELected.RLIMit.DISPlay, "SELect", set_, [(variant(d(1.0)),)],
             [(variant(text("x")),)]),
            (correction.COLLect.ACQuire, "ISOLation", call, [(numbers,)], [(d(1.0),), (text("x"),)]),
            (correction.COLLect.METHod, "SOLT2", call, [(numbers,)], [(d(1.0),)]),
            (correction.COLLect.DATA, "put_ISOLation", call, [(i32(2), i32(1), numbers)],
             [(i32(2), i32(1), d(1.0)), (text("x"), i32(1), numbers)]),
        ]
        for node, member, send, good, bad in cases:
            for args in good:
                with self.subTest(member=node.path + " " + member, args=args):
                    zl2650._guarded(send, node, member, *args)
            for args in bad:
                with self.subTest(member=node.path + " " + member, args=args):
                    with self.assertRaises(dbus.exceptions.DBusException) as caught:
                        send(node, member, *args)
                    self.assertEqual(caught.exception.get_dbus_name(), "org.freedesktop.DBus.Error.InvalidArgs")
                    self.assertTrue(caught.exception.get_dbus_message().startswith("Type"),
                                    caught.exception.get_dbus_message())
        self.assertEqual(scpi.STATus.OPERation.ENABle, 0)

    def test_segment_table_array(self):
        segments = self.zl.SCPI.SENSe(1).SEGMent
        segments.DATA = [5, 0, 1, 0, 0, 0, 2, 1e6, 1e7, 11, 1000, 1e7, 1e8, 101, 3000]
        self.assertEqual(segments.DATA, [5, 0, 1, 0, 0, 0, 2, 1e6, 1e7, 11, 1000, 1e7, 1e8, 101, 3000])
        with self.assertRaises(zl2650.ScpiError) as caught:
            segments.DATA = [5, 0, 0, 0, 0, 0, 0]
        self.assertEqual(caught.exception.number, 215)


class Registration(unittest.TestCase):
    """-RegServer and -UnregServer, and the bus starting the program for a call."""

    def setUp(self):
        # The bus reads activation files from the data home it was started with.
        self.data_home = os.environ["XDG_DATA_HOME"]
        self.scratch = tempfile.mkdtemp(prefix="zl2650-activation-")
        self.bus = dbus.SessionBus()
        self.assertIsNone(name_owner(self.bus), "another program holds the name")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run_program(self, program, switch):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        return subprocess.run([program, switch], env=env, capture_output=True, text=True, timeout=30)

    def program_copy(self):
        """The program in a folder whose name the activation file must quote."""
        folder = os.path.join(self.scratch, "zl 2650's \"bin\" \\x")
        os.makedirs(folder)
        copy = os.path.join(folder, "zl2650")
        try:
            os.link(PROGRAM, copy)
        except OSError:
            shutil.copy2(PROGRAM, copy)
        return copy

    def test_regserver_and_unregserver(self):
        service = os.path.join(self.data_home, SERVICE_FILE)
        done = self.run_program(PROGRAM, "-RegServer")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(service) as f:
            text = f.read()
        self.assertIn("Name=org.zl2650.Application\n", text)
        self.assertIn('Exec="%s" -Automation\n' % os.path.realpath(PROGRAM), text)
        self.assertTrue(os.path.exists(os.path.join(self.data_home, INTERFACE_FILE)))

        done = self.run_program(PROGRAM, "/unregserver")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertFalse(os.path.exists(service))
        self.assertFalse(os.path.exists(os.path.join(self.data_home, INTERFACE_FILE)))

    def test_a_call_starts_the_program_which_quits_after_its_client_left(self):
        program = self.program_copy()
        self.assertEqual(self.run_program(program, "-REGSERVER").returncode, 0)
        try:
            env = fresh_folders(os.path.join(self.scratch, "started"))
            # The started program gets fresh folders, and the sanitizer's
            # options of the test run where there are any.
            bus_daemon(self.bus, "UpdateActivationEnvironment", "a{ss}",
                       {k: env[k] for k in ("ZL2650_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM",
                                            "TSAN_OPTIONS") if k in env})

            # A plain call to the name starts the program; dbus-send leaves
            # the bus once it has the answer.
            sent = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=60000",
                                   "--dest=" + zl2650.SERVICE, zl2650.ROOT, "org.freedesktop.DBus.Properties.Get",
                                   "string:org.zl2650.IZL2650", "string:Ready"],
                                  capture_output=True, text=True, timeout=90)
            self.assertEqual(sent.returncode, 0, sent.stderr)
            self.assertIn("variant       boolean false", sent.stdout)  # no instrument here
            owner = name_owner(self.bus)
            self.assertIsNotNone(owner)
            pid = int(bus_daemon(self.bus, "GetConnectionUnixProcessID", "s", owner))
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                self.assertEqual(f.read().split(b"\0")[:2], [program.encode(), b"-Automation"])
            # A client of its own, which leaves the bus when it closes.
            client = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
            self.assertEqual(zl2650.connect(client).SCPI.SENSe.SWEep.TYPE, "LIN")
            client.close()

            wait_for("the started program to leave the bus", lambda: name_owner(self.bus) is None, 40)
            wait_for("the started program to end", lambda: not os.path.exists("/proc/%d" % pid), 20)
        finally:
            self.run_program(program, "-UnregServer")


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if "XDG_DATA_HOME" not in os.environ or "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        # Never the user's own bus and data folder: test.sh provides both.
        print("needs a private session bus and XDG_DATA_HOME (run it through test.sh)", file=sys.stderr)
        return 1
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    # The demo program gives the name up before the registration tests need it free.
    suite.addTests(loader.loadTestsFromTestCase(RunningProgram))
    suite.addTests(loader.loadTestsFromTestCase(Registration))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
