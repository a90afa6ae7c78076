#!/usr/bin/python3
"""The memory, system and service commands of the running demo program over
the session bus: files stored and loaded in the data folder, names that would
leave it, files too large to load, stores into a read-only data folder, the
counts a client sizes its loops with, the clock.

usage: memory_bus_test.py <zl2650 executable>
"""
import datetime
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import time
import types
import unittest
import warnings

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None


def listing(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, folders, files in os.walk(folder) for name in folders + files)


class MemoryCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        def outside(env):
            cls.home = env["ZL2650_HOME"]
            cls.outside = os.path.join(os.path.dirname(cls.home), "outside")
            os.makedirs(cls.outside)
            os.symlink(cls.outside, os.path.join(cls.home, "Out"))

        start_demo_program(cls, PROGRAM, "zl2650-memory-", outside)
        cls.memory = cls.zl.SCPI.MMEMory

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def path(self, *parts):
        return os.path.join(self.home, *parts)

    def assertScpiError(self, number, action):
        with self.assertRaises(zl2650.ScpiError) as caught:
            action()
        self.assertEqual(caught.exception.number, number)

    def test_state_round_trip(self):
        frequency = self.zl.SCPI.SENSe(1).FREQuency
        frequency.STARt = 2e6
        self.memory.STORe.STATe("run1")
        self.assertTrue(os.path.isfile(self.path("State", "run1.cfg")))
        frequency.STARt = 5e6
        self.memory.LOAD.STATe("run1")
        self.assertEqual(frequency.STARt, 2e6)

    def test_the_marker_tables_place_comes_back_from_a_store_right_after_the_title_is_shown(self):
        window = self.zl.SCPI.DISPlay.WINDow(1)
        marker = self.zl.SCPI.CALCulate(1).SELected.MARKer(1)
        window.TITLe.STATe = False
        marker.STATe = True
        try:
            time.sleep(0.5)  # laid out without the title
            # The put and the store reach the program together, before it paints.
            title = window.TITLe
            store = self.memory.STORe.STATe
            title._client._object(title.path).Set(title._shape().interface, "STATe", dbus.Boolean(True),
                                                 dbus_interface=zl2650.PROPERTIES, ignore_reply=True)
            store("table1")
            self.memory.LOAD.STATe("table1")
            time.sleep(0.5)  # shown as recalled
            self.memory.STORe.STATe("table2")

            def bounds(name):
                with open(self.path("State", name + ".cfg")) as f:
                    return [line.strip() for line in f if line.startswith("Bounds")]
            self.assertTrue(bounds("table1"))
            self.assertEqual(bounds("table2"), bounds("table1"))
        finally:
            marker.STATe = False
            window.TITLe.STATe = False

    def test_a_state_file_too_large_to_load_answers_223_and_the_server_goes_on(self):
        # A 2 GB state file held the program for tens of seconds while it
        # answered nobody, and under a memory limit answered std::bad_alloc.
        frequency = self.zl.SCPI.SENSe(1).FREQuency
        frequency.STARt = 7e6
        os.makedirs(self.path("State"), exist_ok=True)
        huge = self.path("State", "huge.cfg")
        with open(huge, "wb") as f:
            f.write(b"[RangeView0Range]\r\nMinFrequency=2\r\n")
            f.truncate(2 ** 31)  # sparse: the size costs no disk
        try:
            with self.assertRaises(zl2650.ScpiError) as caught:
                self.memory.LOAD.STATe("huge")
        finally:
            os.remove(huge)
        self.assertEqual(caught.exception.number, 223)
        self.assertIn(huge, caught.exception.text)
        # Nothing changed, and a second client is answered as well.
        self.assertEqual(frequency.STARt, 7e6)
        other = zl2650.connect(dbus.SessionBus(private=True))
        self.assertEqual(other.SCPI.SENSe(1).FREQuency.STARt, 7e6)

    def test_segment_kit_and_trace_files(self):
        self.memory.STORe.FDATa("trace")
        with open(self.path("CSV", "trace.csv"), newline="") as f:
            rows = [line for line in f.read().split("\r\n") if line]
        self.assertEqual(len(rows), len(self.zl.SCPI.CALCulate(1).SELected.DATA.FDATa) // 2)
        self.assertEqual(len(rows[0].split(",")), 3)

        self.memory.STORe.CKIT(11, "kit11")
        with open(self.path("CalKit", "kit11.dat")) as f:
            self.assertIn("[CalKit]", f.read())
        self.memory.LOAD.CKIT(11, "kit11")
        self.assertScpiError(114, lambda: self.memory.STORe.CKIT(12, "kit12"))

        sweep = self.zl.SCPI.SENSe(1).SWEep
        self.memory.STORe.SEGMent("seg1")
        self.assertTrue(os.path.isfile(self.path("Segment", "seg1.seg")))
        try:
            self.memory.LOAD.SEGMent("seg1")
            self.assertEqual(sweep.TYPE, "SEGM")
        finally:
            sweep.TYPE = "LIN"

    def test_picture_of_the_graph_area(self):
        self.memory.STORe.IMAGe("shot.png")
        with open(self.path("Image", "shot.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.memory.STORe.IMAGe("shot")
        with open(self.path("Image", "shot"), "rb") as f:
            self.assertEqual(f.read(2), b"BM")

    def test_touchstone_file_read_by_scikit_rf(self):
        warnings.simplefilter("ignore")
        import skrf
        snp = self.memory.STORe.SNP
        snp.FORMat = "DB"
        snp.TYPE.S2P = [1, 2]
        self.assertEqual(snp.FORMat, "DB")
        self.assertEqual(snp.TYPE.S2P, [1.0, 2.0])
        snp.DATA("export")
        network = skrf.Network(self.path("Touchstone", "export.s2p"))
        frequencies = self.zl.SCPI.SENSe(1).FREQuency.DATA
        self.assertEqual(network.s.shape, (len(frequencies), 2, 2))
        for read, swept in zip(network.f, frequencies):
            self.assertAlmostEqual(read, swept, delta=max(1.0, swept * 1e-9))

    def test_the_touchstone_folder_in_any_letter_case(self):
        snp = self.memory.STORe.SNP
        snp.TYPE.S2P = [1, 2]

        def spellings():
            return sorted(name for name in os.listdir(self.home) if name.lower() == "touchstone")

        shutil.rmtree(self.path("Touchstone"), ignore_errors=True)
        os.makedirs(self.path("Touchstone"))
        for name in ("TouchStone/x", "touchstone/y", self.path("TOUCHSTONE", "z")):
            with self.subTest(name):
                snp.DATA(name)
        self.assertEqual(sorted(os.listdir(self.path("Touchstone"))), ["x.s2p", "y.s2p", "z.s2p"])
        self.assertEqual(spellings(), ["Touchstone"])
        # An older set-up's spelling is the folder too.
        os.rename(self.path("Touchstone"), self.path("TouchStone"))
        try:
            snp.DATA("touchstone/w")
            self.assertTrue(os.path.isfile(self.path("TouchStone", "w.s2p")))
            self.assertEqual(spellings(), ["TouchStone"])
        finally:
            shutil.rmtree(self.path("TouchStone"))

    def test_names_outside_the_data_folder_are_refused(self):
        before = listing(self.home)
        names = ["../outside/x", "a/../../x.cfg", os.path.join(self.outside, "abs.cfg"), "/tmp/zl2650-x.cfg",
                 "Out/linked.cfg"]
        for name in names:
            with self.subTest(name):
                self.assertScpiError(257, lambda: self.memory.STORe.STATe(name))
                self.assertScpiError(257, lambda: self.memory.STORe.FDATa(name))
                self.assertScpiError(257, lambda: self.memory.STORe.IMAGe(name))
                self.assertScpiError(257, lambda: self.memory.STORe.SNP.DATA(name))
                self.assertScpiError(257, lambda: self.memory.LOAD.STATe(name))
                self.assertScpiError(257, lambda: self.memory.COPY("State/run1.cfg", name))
                self.assertScpiError(257, lambda: self.memory.DELete(name))
                self.assertScpiError(257, lambda: self.memory.MDIRectory(name + "/d"))
        self.assertScpiError(257, lambda: self.memory.MDIRectory(""))
        self.assertEqual(listing(self.outside), [])
        self.assertFalse(os.path.exists("/tmp/zl2650-x.cfg"))
        self.assertEqual(listing(self.home), before)

    def test_empty_and_control_character_names_are_refused_by_every_file_member(self):
        os.makedirs(self.path("Made"), exist_ok=True)
        with open(self.path("Made", "source.txt"), "w") as f:
            f.write("text")
        load, store = self.memory.LOAD, self.memory.STORe
        fixture = self.zl.SCPI.CALCulate(1).FSIMulator.SENDed
        members = {
            "LOAD:STATe": load.STATe, "LOAD:LIMit": load.LIMit, "LOAD:RLIMit": load.RLIMit,
            "LOAD:SEGMent": load.SEGMent, "LOAD:CKIT": lambda name: load.CKIT(1, name),
            "STORe:STATe": store.STATe, "STORe:IMAGe": store.IMAGe, "STORe:LIMit": store.LIMit,
            "STORe:RLIMit": store.RLIMit, "STORe:SEGMent": store.SEGMent, "STORe:FDATa": store.FDATa,
            "STORe:CKIT": lambda name: store.CKIT(1, name), "STORe:SNP:DATA": store.SNP.DATA,
            "COPY from": lambda name: self.memory.COPY(name, "Made/target.txt"),
            "COPY to": lambda name: self.memory.COPY("Made/source.txt", name),
            "DELete": self.memory.DELete, "MDIRectory": self.memory.MDIRectory,
            "DEEMbed FILename": lambda name: setattr(fixture.DEEMbed.PORT(1).USER, "FILename", name),
            "PMCircuit FILename": lambda name: setattr(fixture.PMCircuit.PORT(2).USER, "FILename", name),
        }
        before = listing(self.home)
        for name in ("", "a\nb", "\x01\x7f\n\t", "State/a\tb.cfg", "x\x7f", "\x1b[31m", "Made/\r"):
            for member, action in members.items():
                with self.subTest(member=member, name=name):
                    if name == "" and member.endswith("FILename"):
                        action(name)  # no network, as FILename reads without one: the port is cleared
                    else:
                        self.assertScpiError(257, lambda: action(name))
        self.assertEqual(listing(self.home), before)

    def test_absolute_and_relative_names_into_a_missing_operation_folder_alike(self):
        store = self.memory.STORe
        store.SNP.TYPE.S2P = [1, 2]
        cases = [
            (store.STATe, "State", ".cfg"), (store.FDATa, "CSV", ".csv"), (store.IMAGe, "Image", ".png"),
            (store.SNP.DATA, "Touchstone", ".s2p"), (store.LIMit, "Limit", ".lim"), (store.RLIMit, "Limit", ".rlm"),
            (store.SEGMent, "Segment", ".seg"), (lambda name: store.CKIT(11, name), "CalKit", ".dat"),
        ]
        for action, folder, extension in cases:
            for name in (self.path(folder, "abs" + extension), folder + "/rel" + extension, "bare" + extension):
                with self.subTest(folder=folder, name=name):
                    shutil.rmtree(self.path(folder), ignore_errors=True)
                    action(name)
                    self.assertTrue(os.path.isfile(self.path(folder, os.path.basename(name))))

    def test_fifo_and_folder_names_are_refused_by_the_loads(self):
        # A short wait: a load that opened the FIFO would block the program.
        memory = zl2650.connect(self.bus, timeout=20).SCPI.MMEMory
        fixture = zl2650.connect(self.bus, timeout=20).SCPI.CALCulate(1).FSIMulator.SENDed
        cases = [
            ("STATe", memory.LOAD.STATe, "State", ".cfg"),
            ("SEGMent", memory.LOAD.SEGMent, "Segment", ".seg"),
            ("LIMit", memory.LOAD.LIMit, "Limit", ".lim"),
            ("RLIMit", memory.LOAD.RLIMit, "Limit", ".rlm"),
            ("CKIT", lambda name: memory.LOAD.CKIT(2, name), "CalKit", ".dat"),
            ("FILename", lambda name: setattr(fixture.DEEMbed.PORT(1).USER, "FILename", name), "FixtureSim", ".s2p"),
        ]
        for member, action, folder, extension in cases:
            os.makedirs(self.path(folder), exist_ok=True)
            os.mkfifo(self.path(folder, "fifo" + extension))
            os.mkdir(self.path(folder, "folder" + extension))
            try:
                for name in ("fifo", "folder" + extension, folder + "/fifo" + extension,
                             self.path(folder, "folder")):
                    with self.subTest(member=member, name=name):
                        self.assertScpiError(257, lambda: action(name))
            finally:
                os.remove(self.path(folder, "fifo" + extension))
                os.rmdir(self.path(folder, "folder" + extension))
        # A missing file is no error.
        memory.LOAD.STATe("missing")
        memory.LOAD.SEGMent("missing")

    def file_members(self):
        """Every member that takes a file name, by its name."""
        load, store = self.memory.LOAD, self.memory.STORe
        fixture = self.zl.SCPI.CALCulate(1).FSIMulator.SENDed
        return {
            "LOAD:STATe": load.STATe, "LOAD:LIMit": load.LIMit, "LOAD:RLIMit": load.RLIMit,
            "LOAD:SEGMent": load.SEGMent, "LOAD:CKIT": lambda name: load.CKIT(1, name),
            "STORe:STATe": store.STATe, "STORe:IMAGe": store.IMAGe, "STORe:LIMit": store.LIMit,
            "STORe:RLIMit": store.RLIMit, "STORe:SEGMent": store.SEGMent, "STORe:FDATa": store.FDATa,
            "STORe:CKIT": lambda name: store.CKIT(1, name), "STORe:SNP:DATA": store.SNP.DATA,
            "DEEMbed FILename": lambda name: setattr(fixture.DEEMbed.PORT(1).USER, "FILename", name),
        }

    def test_a_name_that_is_a_folder_is_refused_by_every_file_member(self):
        # "." answered error 0 "Cannot replace file (Device or resource busy)".
        self.memory.STORe.SNP.TYPE.S2P = [1, 2]
        for folder in ("State", "Made", "CSV", "Image", "Touchstone", "Limit", "Segment", "CalKit", "FixtureSim"):
            os.makedirs(self.path(folder), exist_ok=True)
        os.makedirs(self.path("State", "kept.cfg"), exist_ok=True)
        names = [".", "./.", "State/.", "Made/.", "Touchstone/.", self.path("Made") + "/.", self.path(".")]
        before = listing(self.home)
        for member, action in self.file_members().items():
            for name in names + (["kept.cfg", "State/kept.cfg"] if member == "STORe:STATe" else []):
                with self.subTest(member=member, name=name):
                    self.assertScpiError(257, lambda: action(name))
        self.assertEqual(listing(self.home), before)
        self.assertTrue(os.path.isdir(self.path("State", "kept.cfg")))

    def test_a_name_too_long_for_the_system_is_refused_with_a_short_message(self):
        # A 1 MB name came back whole in the refusal's text. A load finds no
        # file by such a name, which is no error.
        self.memory.STORe.SNP.TYPE.S2P = [1, 2]
        name = "long-" + "x" * (1 << 20)
        for member, action in self.file_members().items():
            with self.subTest(member=member):
                try:
                    action(name)
                except zl2650.ScpiError as error:
                    self.assertLess(len(error.text), 1000)
                    if error.number == 0:
                        # The path is told by its start and its end.
                        self.assertIn(self.home, error.text)
                        self.assertRegex(error.text, "/long-x+\u2026x+(\\.[a-z0-9]+)?$")
                else:
                    self.assertTrue(member.startswith("LOAD") or member.endswith("FILename"),
                                    "a store of a name of 1 MB answered success")

    def test_copy_delete_and_folders(self):
        self.memory.MDIRectory("Made")
        self.memory.MDIRectory("Made")
        self.assertTrue(os.path.isdir(self.path("Made")))
        self.assertScpiError(200, lambda: self.memory.MDIRectory("Missing/Child"))
        with open(self.path("Made", "a.txt"), "w") as f:
            f.write("text")
        self.memory.COPY("Made/a.txt", "Made/b.txt")
        with open(self.path("Made", "b.txt")) as f:
            self.assertEqual(f.read(), "text")
        self.memory.DELete("Made/b.txt")
        self.memory.DELete("Made/b.txt")
        self.assertFalse(os.path.exists(self.path("Made", "b.txt")))

    def test_copy_and_delete_of_a_folder_answer_success_and_change_nothing(self):
        os.makedirs(self.path("State"), exist_ok=True)
        os.makedirs(self.path("Made"), exist_ok=True)
        with open(self.path("Made", "a.txt"), "w") as f:
            f.write("text")
        before = listing(self.home)
        for name in (".", "State", "State/.", "Made"):
            with self.subTest(name):
                self.memory.DELete(name)
                self.memory.COPY(name, "Made/copy.txt")
                self.memory.COPY("Made/a.txt", name)
        self.assertEqual(listing(self.home), before)

    def test_service_counts_and_limits(self):
        service = self.zl.SCPI.SERVice
        self.assertEqual(service.CHANnel(1).COUNt, 4)
        self.assertEqual(service.CHANnel(1).ACTive, 1)
        self.assertEqual(service.CHANnel(1).TRACe.COUNt, 8)
        self.assertEqual(service.PORT.COUNt, 2)
        self.assertEqual(service.SWEep.POINts, 10001)
        self.assertEqual(service.SWEep.FREQuency.MAXimum, 1.3e9)
        self.assertEqual(service.SWEep.FREQuency.MINimum, 3e5)
        self.assertScpiError(114, lambda: service.CHANnel(2).ACTive)

    def test_date_and_status(self):
        system = self.zl.SCPI.SYSTem
        today = datetime.date.today()
        date = system.DATE
        if date != [today.year, today.month, today.day]:  # the day may have turned between the two reads
            today = datetime.date.today()
        self.assertEqual(system.DATE, [today.year, today.month, today.day])
        self.assertEqual(len(system.TIME), 3)
        # Only wrong shapes: no test sets the machine's clock.
        self.assertScpiError(220, lambda: setattr(system, "DATE", [2024, 2]))
        self.assertScpiError(220, lambda: setattr(system, "TIME", [1, 2, 3, 4]))
        plain = self.bus.get_object(zl2650.SERVICE, zl2650.ROOT + "/SCPI/SYSTem", introspect=False)
        self.assertScpiError(220, lambda: zl2650._guarded(plain.Set, "", "TIME", dbus.Double(5.0),
                                                          dbus_interface=zl2650.PROPERTIES))
        self.zl.SCPI.STATus.OPERation.ENABle = 5
        self.assertEqual(self.zl.SCPI.STATus.OPERation.ENABle, 0)
        self.assertEqual(self.zl.SCPI.STATus.QUEStionable.LIMit.CHANnel(3).CONDition, 0)


SAVED = os.path.join(HERE, "..", "..", "ui", "data", "saved")


def random_bytes(count):
    generator = random.Random(2650)
    return bytes(generator.randrange(256) for _ in range(count))


class FilesOfOtherKinds(unittest.TestCase):
    """LOAD:LIMit of a state file emptied the table, LOAD:SEGMent of a limit
    file set one default segment and a segment sweep, LOAD:STATe of a kit
    file reset the program to one channel, each answering success. Each load
    now refuses the other kinds and random bytes, naming the file, and
    changes nothing; its own kind it takes."""

    @classmethod
    def setUpClass(cls):
        start_demo_program(cls, PROGRAM, "zl2650-kinds-", lambda env: setattr(cls, "home", env["ZL2650_HOME"]))
        # The link's start sets the trigger mode: the snapshots compare only after it.
        wait_for("the instrument", lambda: cls.zl.Ready, 60)
        cls.memory = cls.zl.SCPI.MMEMory

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def snapshot(self):
        self.memory.STORe.STATe("snapshot")
        self.memory.STORe.CKIT(5, "snapshot")
        files = (os.path.join(self.home, "State", "snapshot.cfg"), os.path.join(self.home, "CalKit", "snapshot.dat"))
        texts = []
        for name in files:
            with open(name, "rb") as f:
                texts.append(f.read())
        return texts

    def test_each_load_refuses_the_other_kinds_and_takes_its_own(self):
        load = self.memory.LOAD
        kinds = [  # the fixture, the load, its folder and extension, how a stranger is told
            ("state.cfg", load.STATe, "State", ".cfg", "is not a state file"),
            ("limit.lim", load.LIMit, "Limit", ".lim", "is not a limit table"),
            ("ripple.rlm", load.RLIMit, "Limit", ".rlm", "is not a ripple limit table"),
            ("segments.seg", load.SEGMent, "Segment", ".seg", "is not a segment table"),
            ("kit.dat", lambda name: load.CKIT(5, name), "CalKit", ".dat", "is not a calibration kit"),
        ]
        strangers = {"noise": random_bytes(3000)}
        for fixture, _, _, _, _ in kinds:
            with open(os.path.join(SAVED, fixture), "rb") as f:
                strangers[fixture.split(".")[0]] = f.read()
        self.zl.SCPI.SENSe(1).FREQuency.STARt = 7e6
        before = self.snapshot()
        for fixture, action, folder, extension, refusal in kinds:
            os.makedirs(os.path.join(self.home, folder), exist_ok=True)
            for name, data in strangers.items():
                if name == fixture.split(".")[0]:
                    continue
                with self.subTest(kind=fixture, stranger=name):
                    path = os.path.join(self.home, folder, "stranger-" + name + extension)
                    with open(path, "wb") as f:
                        f.write(data)
                    with self.assertRaises(zl2650.ScpiError) as caught:
                        action("stranger-" + name)
                    self.assertEqual(caught.exception.number, 0)
                    self.assertEqual(caught.exception.text, path + " " + refusal)
                    self.assertEqual(self.snapshot(), before)

        for fixture, action, folder, extension, _ in kinds:
            with self.subTest(kind=fixture, own=True):
                shutil.copy(os.path.join(SAVED, fixture), os.path.join(self.home, folder, "own" + extension))
                action("own")
        # The state's first channel sweeps its segments; the other files were
        # loaded after it.
        self.assertEqual(self.zl.SCPI.SENSe(1).SWEep.TYPE, "SEGM")
        self.memory.STORe.LIMit("again")
        self.memory.STORe.SEGMent("again")
        self.memory.STORe.CKIT(5, "again")
        for fixture, folder, extension in (("limit.lim", "Limit", ".lim"), ("segments.seg", "Segment", ".seg"),
                                           ("kit.dat", "CalKit", ".dat")):
            with open(os.path.join(SAVED, fixture), "rb") as f, \
                    open(os.path.join(self.home, folder, "again" + extension), "rb") as g:
                self.assertEqual(g.read(), f.read(), fixture)


class TooLargeAutoSave(unittest.TestCase):
    """A Last.cfg of 2 GB held the start, and the bus name, for 15 s."""

    @classmethod
    def setUpClass(cls):
        def huge_last_cfg(env):
            state = os.path.join(env["ZL2650_HOME"], "State")
            os.makedirs(state)
            cls.last = os.path.join(state, "Last.cfg")
            with open(cls.last, "wb") as f:
                f.write(b"[RangeView0Range]\r\nMinFrequency=2\r\n")
                f.truncate(2 ** 31)

        start_demo_program(cls, PROGRAM, "zl2650-last-", huge_last_cfg)

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def test_the_program_starts_on_its_preset_and_keeps_the_file_aside(self):
        self.assertEqual(self.zl.SCPI.SENSe(1).FREQuency.STARt, 3e5)
        self.assertFalse(os.path.exists(self.last))
        self.assertEqual(os.path.getsize(self.last + ".damaged"), 2 ** 31)

def read_only_folder(folder):
    """Makes new folders in `folder` really fail for the program and returns
    the command to start it through and the cause it should then give. A
    mode 555 folder stops a user but not root, so root gets a read-only
    tmpfs mounted there in the program's own mount namespace; where that
    cannot be had, files stand where the program's folders would go."""
    if os.geteuid() != 0:
        os.chmod(folder, 0o555)
        return [], "Permission denied"
    mount = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount -t tmpfs -o ro,mode=755 zl2650-ro "$0" && exec "$@"', folder]
    if subprocess.run(mount + ["true"], capture_output=True).returncode == 0:
        return mount, "Read-only file system"
    for name in OPERATION_FOLDERS:
        with open(os.path.join(folder, name), "w") as f:
            f.write("not a folder")
    return [], "Not a directory"


# Each store member with the folder it completes a bare name into.
OPERATION_FOLDERS = ("State", "CSV", "Image", "Touchstone", "Limit", "Segment", "CalKit")


class ReadOnlyDataFolder(unittest.TestCase):
    """Every store into a data folder where its folder cannot be made names
    that folder and the cause, not the file it would have written."""

    @classmethod
    def setUpClass(cls):
        def read_only(env):
            cls.home = env["ZL2650_HOME"]
            wrapper, cls.cause = read_only_folder(cls.home)
            return wrapper

        start_demo_program(cls, PROGRAM, "zl2650-read-only-", read_only)
        cls.store = cls.zl.SCPI.MMEMory.STORe

    @classmethod
    def tearDownClass(cls):
        if os.path.isdir(cls.home):
            os.chmod(cls.home, 0o700)
        stop_demo_program(cls)

    def test_each_store_names_the_folder_it_could_not_make_and_why(self):
        self.store.SNP.TYPE.S2P = [1, 2]
        cases = [
            (self.store.STATe, "State"), (self.store.FDATa, "CSV"), (self.store.IMAGe, "Image"),
            (self.store.SNP.DATA, "Touchstone"), (self.store.LIMit, "Limit"), (self.store.RLIMit, "Limit"),
            (self.store.SEGMent, "Segment"), (lambda name: self.store.CKIT(11, name), "CalKit"),
        ]
        for action, folder in cases:
            with self.subTest(folder=folder):
                with self.assertRaises(zl2650.ScpiError) as caught:
                    action("shot" if folder == "Image" else "run1")
                self.assertEqual(caught.exception.text,
                                 "Cannot create folder (%s): %s" % (self.cause, os.path.join(self.home, folder)))


# Root reads a file of mode 000: the program then runs without the right to
# pass over file modes.
FILE_MODES_HOLD = (["setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"]
                   if os.geteuid() == 0 else [])


class UnreadableAutoSave(unittest.TestCase):
    """A Last.cfg the program could not read held a headless start behind an
    error box for good (no bus name after 90 s), and the shutdown then wrote
    the preset over it; one of random bytes was recalled in silence and
    written over too."""

    SAVED = b"[RangeView0Range]\r\nMinFrequency=2\r\n"

    def test_it_is_kept_aside_and_the_program_takes_its_bus_name(self):
        def unreadable(last):
            with open(last, "wb") as f:
                f.write(self.SAVED)
            os.chmod(last, 0)

        def unreadable_kept(aside):
            os.chmod(aside, 0o600)
            with open(aside, "rb") as f:
                return f.read() == self.SAVED

        def folder(last):
            os.makedirs(last)
            with open(os.path.join(last, "inside"), "wb") as f:
                f.write(self.SAVED)

        def folder_kept(aside):
            with open(os.path.join(aside, "inside"), "rb") as f:
                return f.read() == self.SAVED

        noise = random_bytes(20000)

        def random_file(last):
            with open(last, "wb") as f:
                f.write(noise)

        def random_kept(aside):
            with open(aside, "rb") as f:
                return f.read() == noise

        cases = [("unreadable", unreadable, unreadable_kept),
                 ("folder", folder, folder_kept),
                 ("FIFO", os.mkfifo, lambda aside: stat.S_ISFIFO(os.lstat(aside).st_mode)),
                 ("random bytes", random_file, random_kept)]
        for name, make, kept in cases:
            with self.subTest(name):
                self.start_stop(make, kept)

    def start_stop(self, make, kept):
        run = types.SimpleNamespace()

        def prepare(env):
            state = os.path.join(env["ZL2650_HOME"], "State")
            os.makedirs(state)
            run.last = os.path.join(state, "Last.cfg")
            make(run.last)

        try:
            start_demo_program(run, PROGRAM, "zl2650-unreadable-", prepare, FILE_MODES_HOLD)
            self.assertEqual(run.zl.SCPI.SENSe(1).FREQuency.STARt, 3e5)
            self.assertFalse(os.path.lexists(run.last))
            self.assertTrue(kept(run.last + ".damaged"))
            # The error box is up now, and nobody presses OK.
            run.app.send_signal(signal.SIGTERM)
            self.assertEqual(run.app.wait(timeout=20), 0)
            self.assertTrue(kept(run.last + ".damaged"))
            with open(run.last, "rb") as f:
                self.assertIn(b"[Network analyzer]", f.read())
        finally:
            if hasattr(run, "app"):
                stop_demo_program(run)


def make_null_device(path):
    """The test's own null device, in its own folder; only root makes one."""
    os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))


def node_of(path):
    """What stands at a name, told apart from anything put in its place."""
    st = os.lstat(path)
    return stat.S_IFMT(st.st_mode), st.st_ino, st.st_rdev


class WhatALinkNames(unittest.TestCase):
    """A store through a link to a device or a FIFO in the data folder
    answered success and put a plain file in the device's or the FIFO's
    place, and so did the autosave at the end with State/Last.cfg made such
    a link while the program ran (as root /dev/null became a plain file).
    Each is refused and left as it was; and a name of 251 characters,
    refused as too long for the writer's temporary name, is stored."""

    SAVED = b"[Network analyzer]\r\nChannelCount=1\r\n"

    def test_stores_and_the_autosave_leave_what_is_no_file_as_it_is(self):
        run = types.SimpleNamespace()

        def prepare(env):
            run.home = env["ZL2650_HOME"]
            os.makedirs(os.path.join(run.home, "State"))
            os.makedirs(os.path.join(run.home, "Nodes"))
            with open(os.path.join(run.home, "State", "Last.cfg"), "wb") as f:
                f.write(self.SAVED)

        try:
            start_demo_program(run, PROGRAM, "zl2650-nodes-", prepare)
            state = os.path.join(run.home, "State")
            nodes = {}
            for kind, make in (("device", make_null_device), ("fifo", os.mkfifo), ("folder", os.mkdir)):
                try:
                    make(os.path.join(run.home, "Nodes", kind))
                except PermissionError:  # only root makes a device node
                    continue
                nodes[kind] = os.path.join(run.home, "Nodes", kind)
            for kind, node in nodes.items():
                with self.subTest(kind):
                    link = os.path.join(state, kind + ".cfg")
                    os.symlink(os.path.join("..", "Nodes", kind), link)
                    before = node_of(node)
                    with self.assertRaises(zl2650.ScpiError) as caught:
                        run.zl.SCPI.MMEMory.STORe.STATe(kind)
                    if kind == "folder":  # a name that is a folder is a bad name
                        self.assertEqual(caught.exception.number, 257)
                    else:
                        self.assertEqual(caught.exception.number, 0)
                        self.assertEqual(caught.exception.text, "Not a file: " + link)
                    self.assertEqual(node_of(node), before)
                    self.assertEqual(os.readlink(link), os.path.join("..", "Nodes", kind))

            for length, there in ((251, False), (255, True)):
                with self.subTest(length=length):
                    name = "n" * (length - 4)
                    path = os.path.join(state, name + ".cfg")
                    if there:
                        with open(path, "wb") as f:
                            f.write(b"old")
                    run.zl.SCPI.MMEMory.STORe.STATe(name)
                    with open(path, "rb") as f:
                        self.assertIn(b"[Network analyzer]", f.read())
                    os.remove(path)

            # Autosave is on since the start; the link comes while the program runs.
            kind = "device" if "device" in nodes else "fifo"
            last = os.path.join(state, "Last.cfg")
            os.remove(last)
            os.symlink(os.path.join("..", "Nodes", kind), last)
            before = node_of(nodes[kind])
            run.app.send_signal(signal.SIGTERM)
            self.assertEqual(run.app.wait(timeout=20), 0)
            self.assertEqual(node_of(nodes[kind]), before)
            self.assertEqual(os.readlink(last), os.path.join("..", "Nodes", kind))
            self.assertEqual(sorted(os.listdir(os.path.join(run.home, "Nodes"))), sorted(nodes))
        finally:
            if hasattr(run, "app"):
                stop_demo_program(run)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
