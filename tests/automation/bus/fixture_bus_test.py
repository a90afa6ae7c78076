#!/usr/bin/python3
"""The fixture simulator commands of the running demo program over the
session bus: ports, switches, network files and port impedances.

usage: fixture_bus_test.py <zl2650 executable>
"""
import math
import os
import sys
import time
import unittest


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "automation", "python"))
import zl2650  # noqa: E402
from automation_bus_test import start_demo_program, stop_demo_program, wait_for  # noqa: E402

PROGRAM = None
PAD = "# MHz S RI R 50\n0.3 0 0 0.5 0 0.5 0 0 0\n1300 0 0 0.5 0 0.5 0 0 0\n"
THRU = "# MHz S RI R 50\n0.3 0 0 1 0 1 0 0 0\n1300 0 0 1 0 1 0 0 0\n"
GARBAGE = "# MHz S RI R 50\nthese are no numbers\n"
NAN = "# MHz S RI R 50\n0.3 0 0 1 0 1 0 0 0\n700 0 0 nan 0 1 0 0 0\n1300 0 0 1 0 1 0 0 0\n"
# Each data line's last number followed by a vertical tab.
VTAB = "# MHz S RI R 50\n0.3 0 0 0.5 0 0.5 0 0 0\x0b\n1300 0 0 0.5 0 0.5 0 0 0\x0b\n"


def matched_line_1ns():
    """A lossless matched 50 ohm line of 1 ns, every 5 MHz: it turns only the phase."""
    lines = ["# MHz S RI R 50\n"]
    for f in [0.3] + list(range(5, 1300, 5)) + [1300]:
        t = complex(math.cos(-2 * math.pi * f * 1e-3), math.sin(-2 * math.pi * f * 1e-3))
        lines.append("%.9g 0 0 %.17g %.17g %.17g %.17g 0 0\n" % (f, t.real, t.imag, t.real, t.imag))
    return "".join(lines)


def write_matched_line(path):
    """A matched 50 ohm line as scikit-rf writes it in dB: S11 and S22 -inf."""
    import warnings
    warnings.simplefilter("ignore")
    import numpy
    if "complex" not in numpy.__dict__:  # Debian's scikit-rf 0.15 names numpy's removed alias
        numpy.complex = complex
    import skrf
    frequency = skrf.Frequency(0.3, 1300, 11, unit="mhz")
    media = skrf.media.DefinedGammaZ0(frequency=frequency, z0=50, gamma=1j * frequency.w / skrf.c)
    folder, name = os.path.split(path)
    media.line(0.1, unit="m", z0=50).write_touchstone(name, dir=folder, form="db")


class FixtureSimulator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        def network(env):
            cls.home = env["ZL2650_HOME"]
            folder = os.path.join(cls.home, "FixtureSim")
            os.makedirs(folder)
            for name, text in (("pad.s2p", PAD), ("thru.s2p", THRU), ("garbage.s2p", GARBAGE), ("nan.s2p", NAN),
                               ("vtab.s2p", VTAB), ("line1ns.s2p", matched_line_1ns())):
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
            write_matched_line(os.path.join(folder, "line"))
            # Past the reader's bound of 64 MB, sparse: nothing is written.
            with open(os.path.join(folder, "huge.s2p"), "w") as f:
                f.write(PAD)
            os.truncate(os.path.join(folder, "huge.s2p"), (64 << 20) + 1)
            # A good network outside the data folder, named in every way.
            cls.outside = os.path.join(os.path.dirname(cls.home), "outside")
            os.makedirs(cls.outside)
            with open(os.path.join(cls.outside, "pad.s2p"), "w") as f:
                f.write(PAD)
            os.symlink(os.path.join(cls.outside, "pad.s2p"), os.path.join(folder, "linked.s2p"))

        start_demo_program(cls, PROGRAM, "zl2650-fixture-", network)
        cls.fsim = cls.zl.SCPI.CALCulate(1).FSIMulator.SENDed

    @classmethod
    def tearDownClass(cls):
        stop_demo_program(cls)

    def assertScpiError(self, number, text, action):
        with self.assertRaises(zl2650.ScpiError) as caught:
            action()
        self.assertEqual(caught.exception.number, number)
        if text:
            self.assertEqual(caught.exception.text, text)

    def test_port_suffix_outside_one_and_two_is_refused(self):
        for branch in ("DEEMbed", "PMCircuit", "ZCONversion"):
            with self.subTest(branch):
                node = getattr(self.fsim, branch)
                self.assertScpiError(114, "Header suffix out of range", lambda: node.PORT(3).STATe)
        self.assertScpiError(114, None, lambda: self.fsim.ZCONversion.PORT(0).Z0.R)

    def test_a_switch_stays_off_without_a_network_and_a_file_switches_it_on(self):
        for branch in ("DEEMbed", "PMCircuit"):
            with self.subTest(branch):
                port2 = getattr(self.fsim, branch).PORT(2)
                port2.STATe = True
                self.assertFalse(port2.STATe)

                port1 = getattr(self.fsim, branch).PORT  # no suffix: port 1
                port1.USER.FILename = "pad"
                port1.STATe = True
                self.assertTrue(port1.STATe)
                self.assertEqual(port1.USER.FILename, "pad")
                self.assertFalse(port2.STATe)

                # A file that gives no network clears the name and the switch.
                port1.USER.FILename = "missing.s2p"
                self.assertEqual(port1.USER.FILename, "")
                self.assertFalse(port1.STATe)

                # So does no name: a client writes back what it read.
                port1.USER.FILename = "pad"
                port1.STATe = True
                port1.USER.FILename = ""
                self.assertEqual(port1.USER.FILename, "")
                self.assertFalse(port1.STATe)
                port2.USER.FILename = port2.USER.FILename
                self.assertEqual(port2.USER.FILename, "")

    def test_network_file_names_follow_the_bus_rule_and_a_bad_file_keeps_the_old_network(self):
        # The name MMEMory stores a Touchstone export under loads as it is.
        self.zl.SCPI.MMEMory.STORe.SNP.TYPE.S2P = [1, 2]
        self.zl.SCPI.MMEMory.STORe.SNP.DATA("dut2")
        outside = os.path.join(self.outside, "pad.s2p")
        for branch in ("DEEMbed", "PMCircuit"):
            port = getattr(self.fsim, branch).PORT(2)
            for name in ("Touchstone/dut2.s2p", "pad", os.path.join(self.home, "FixtureSim", "pad.s2p")):
                with self.subTest(branch=branch, loads=name):
                    port.STATe = False
                    port.USER.FILename = "missing"
                    self.assertEqual(port.USER.FILename, "")
                    port.USER.FILename = name
                    port.STATe = True
                    self.assertTrue(port.STATe)

            refused = [
                ("parent folder", 257, "../outside/pad.s2p"),
                ("absolute outside", 257, outside),
                ("link out", 257, "linked"),
                ("proc", 257, "/proc/self/environ"),
                ("device", 257, "/dev/zero"),
                ("control character", 257, "pad\n"),
                ("delete character", 257, "p\x7fad"),
                ("not a network", 0, "garbage"),
            ]
            for case, number, name in refused:
                with self.subTest(branch=branch, refused=case):
                    port.USER.FILename = "pad"
                    port.STATe = True
                    with self.assertRaises(zl2650.ScpiError) as caught:
                        port.USER.FILename = name
                    self.assertEqual(caught.exception.number, number)
                    if number == 0:
                        self.assertIn("garbage.s2p", caught.exception.text)
                    # The network and its switch loaded before stay.
                    self.assertEqual(port.USER.FILename, "pad")
                    self.assertTrue(port.STATe)
            port.STATe = False

    def test_a_matched_line_in_db_loads_and_a_value_that_is_no_number_refuses_its_file(self):
        # scikit-rf's -inf dB was refused as "No two-port network in the file".
        with open(os.path.join(self.home, "FixtureSim", "line.s2p")) as f:
            self.assertIn(" -inf ", f.read())
        nan = os.path.join(self.home, "FixtureSim", "nan.s2p")
        for branch in ("DEEMbed", "PMCircuit"):
            with self.subTest(branch):
                port = getattr(self.fsim, branch).PORT(1)
                port.USER.FILename = "line"
                port.STATe = True
                self.assertEqual(port.USER.FILename, "line")
                self.assertTrue(port.STATe)
                self.assertScpiError(0, "Line 3 holds a value that is not a finite number: " + nan,
                                     lambda: setattr(port.USER, "FILename", "nan"))
                self.assertEqual(port.USER.FILename, "line")
                self.assertTrue(port.STATe)
                port.STATe = False

    def test_a_control_character_after_a_lines_last_number_is_dropped(self):
        # It was refused as "No two-port network in the file".
        port = self.fsim.DEEMbed.PORT(1)
        port.USER.FILename = "vtab"
        port.STATe = True
        self.assertEqual(port.USER.FILename, "vtab")
        self.assertTrue(port.STATe)
        port.STATe = False

    def test_a_network_file_over_the_bound_is_refused_as_too_large(self):
        huge = os.path.join(self.home, "FixtureSim", "huge.s2p")
        for branch in ("DEEMbed", "PMCircuit"):
            with self.subTest(branch):
                port = getattr(self.fsim, branch).PORT(1)
                port.USER.FILename = "pad"
                port.STATe = True
                self.assertScpiError(223, "File too large to load (larger than 64 MB): " + huge,
                                     lambda: setattr(port.USER, "FILename", "huge"))
                self.assertEqual(port.USER.FILename, "pad")
                self.assertTrue(port.STATe)
                port.STATe = False

    def test_a_recalled_state_whose_network_files_are_gone_reads_its_switches_off(self):
        folder = os.path.join(self.home, "FixtureSim")
        files = [os.path.join(folder, name + ".s2p") for name in ("tmpnet", "tmpemb")]
        for path in files:
            with open(path, "w") as f:
                f.write(PAD)
        deemb, emb = self.fsim.DEEMbed.PORT(1), self.fsim.PMCircuit.PORT(2)
        deemb.USER.FILename = "tmpnet"
        deemb.STATe = True
        emb.USER.FILename = "tmpemb"
        emb.STATe = True
        memory = self.zl.SCPI.MMEMory
        memory.STORe.STATe("fixture")
        try:
            for path in files:
                os.rename(path, path + ".away")
            self.zl.SCPI.SYSTem.PRESet()
            memory.LOAD.STATe("fixture")  # answers success
            self.assertEqual((deemb.STATe, emb.STATe), (False, False))
            # No network is loaded; the state keeps the names for a later recall.
            self.assertEqual((deemb.USER.FILename, emb.USER.FILename), ("", ""))
            self.assertEqual(self.stored_names("recalled"), ("tmpnet", "tmpemb"))
            deemb.STATe = True
            self.assertFalse(deemb.STATe)

            for path in files:
                os.rename(path + ".away", path)
            memory.LOAD.STATe("fixture")
            self.assertEqual((deemb.STATe, emb.STATe), (True, True))

            # A name that gives no network, or none, clears what the recall kept.
            for path in files:
                os.rename(path, path + ".away")
            for name in ("missing2", ""):
                with self.subTest(put=name):
                    self.zl.SCPI.SYSTem.PRESet()
                    memory.LOAD.STATe("fixture")
                    deemb.USER.FILename = name
                    emb.USER.FILename = name
                    self.assertEqual((deemb.USER.FILename, emb.USER.FILename), ("", ""))
                    self.assertEqual((deemb.STATe, emb.STATe), (False, False))
                    self.assertEqual(self.stored_names("after"), ("", ""))
            for path in files:
                os.rename(path + ".away", path)
        finally:
            self.zl.SCPI.SYSTem.PRESet()

    def stored_names(self, state):
        """Channel 1's de-embedding file of port 1 and embedding file of port 2
        in a state stored now."""
        self.zl.SCPI.MMEMory.STORe.STATe(state)
        keys, section = {}, None
        with open(os.path.join(self.home, "State", state + ".cfg"), newline="") as f:
            for line in f.read().split("\r\n"):
                if line.startswith("["):
                    section = line
                elif section == "[RangeView0Range]" and "=" in line:
                    key, value = line.split("=", 1)
                    keys[key] = value
        return keys["DeembFile0"], keys["EmbFile1"]

    def test_port_impedances_are_clamped_and_non_finite_values_refused(self):
        z = self.fsim.ZCONversion
        for value, stored in ((0.0, 0.0001), (20000.0, 10000.0), (75.0, 75.0)):
            with self.subTest(value):
                z.PORT(2).Z0.R = value
                self.assertEqual(z.PORT(2).Z0.R, stored)
        self.assertEqual(z.PORT(1).Z0.R, 50.0)
        for value in (math.nan, math.inf):
            self.assertScpiError(222, None, lambda: setattr(z.PORT(2).Z0, "R", value))
        self.assertEqual(z.PORT(2).Z0.R, 75.0)

        # One switch for both ports.
        z.STATe = True
        self.assertTrue(z.STATe)
        z.STATe = False
        self.assertFalse(z.STATe)

    def test_a_held_sweep_shows_a_setting_that_leaves_the_frequencies_at_once(self):
        """On a held sweep a setting that leaves every point's frequency shows
        the held points at once, simulated as the setting has them, and taken
        back gives them back (they read -200 dB until the next trigger)."""
        wait_for("the instrument", lambda: self.zl.Ready, 60)
        scpi = zl2650.connect(self.bus, timeout=60).SCPI
        seq, initiate, point = scpi.TRIGger.SEQuence, scpi.INITiate(1), scpi.SENSe(1).SWEep.POINt
        selected = scpi.CALCulate(1).SELected
        fsim = scpi.CALCulate(1).FSIMulator.SENDed
        deemb, emb, z = fsim.DEEMbed.PORT(1), fsim.PMCircuit.PORT(1), fsim.ZCONversion
        marker = selected.MARKer(1)
        seq.SOURce = "BUS"
        initiate.CONTinuous = False
        try:
            initiate.IMMediate()
            seq.SINGle()
            held = list(selected.DATA.FDATa)
            sdata = list(selected.DATA.SDATa)
            s11 = [complex(sdata[i], sdata[i + 1]) for i in range(0, len(sdata), 2)]
            self.assertGreater(min(held[0::2]), -100)  # measured
            marker.STATe = True
            marker.X = scpi.SENSe(1).FREQuency.DATA[len(s11) // 2]

            def reflection(ohm):
                g = (ohm - 50.0) / (ohm + 50.0)
                return lambda s: (s - g) / (1 - g * s)

            # (name, puts, puts taking it back, S11 as the setting has it)
            cases = (
                ("conversion on, port 1 at 75 ohm", ((z.PORT(1).Z0, "R", 75.0), (z, "STATe", True)),
                 ((z, "STATe", False),), reflection(75.0)),
                ("an impedance changed while it is on", ((z, "STATe", True), (z.PORT(1).Z0, "R", 100.0)),
                 ((z, "STATe", False),), reflection(100.0)),
                ("an ideal thru de-embedded", ((deemb.USER, "FILename", "thru"), (deemb, "STATe", True)),
                 ((deemb, "STATe", False),), lambda s: s),
                # The thru of the case before is loaded.
                ("a pad loaded while de-embedding is on", ((deemb, "STATe", True), (deemb.USER, "FILename", "pad")),
                 ((deemb, "STATe", False),), lambda s: s / 0.25),
                ("a pad embedded", ((emb.USER, "FILename", "pad"), (emb, "STATe", True)),
                 ((emb, "STATe", False),), lambda s: s * 0.25),
                ("the point delay 1 ms", ((point, "TIME", 1e-3),), ((point, "TIME", 0.0),), lambda s: s),
            )
            for name, puts, back, shown in cases:
                with self.subTest(name):
                    for node, member, value in puts:
                        setattr(node, member, value)
                    data = list(selected.DATA.FDATa)
                    self.assertEqual(len(data), len(held))
                    for i, s in enumerate(s11):
                        self.assertAlmostEqual(data[2 * i], 20 * math.log10(abs(shown(s))), delta=1e-9,
                                               msg="point %d" % i)
                    self.assertEqual(marker.Y[0], data[len(s11) // 2 * 2])
                    for node, member, value in back:
                        setattr(node, member, value)
                    self.assertEqual(list(selected.DATA.FDATa), held)
                    self.assertEqual(marker.Y[0], held[len(s11) // 2 * 2])
        finally:
            marker.STATe = False
            for port in (deemb, emb):
                port.STATe = False
            z.STATe = False
            z.PORT(1).Z0.R = 50.0
            point.TIME = 0.0
            seq.SOURce = "INT"
            initiate.CONTinuous = True

    def test_a_fixture_setting_on_a_sweep_held_under_the_internal_trigger_measures_no_pass(self):
        """Held under the internal trigger, the demo's noise on: port 1
        converted at 50 ohm (which changes no value) reads the held sweep at
        once and seconds later, where a new pass would read other values."""
        wait_for("the instrument", lambda: self.zl.Ready, 60)
        scpi = zl2650.connect(self.bus, timeout=60).SCPI
        sense, initiate, seq = scpi.SENSe(1), scpi.INITiate(1), scpi.TRIGger.SEQuence
        data = scpi.CALCulate(1).SELected.DATA
        z = self.fsim.ZCONversion
        sense.BANDwidth.RESolution = 100
        try:
            seq.SOURce = "INT"
            initiate.CONTinuous = False
            held = list(data.SDATa)
            self.assertEqual(len(held), 402)
            z.STATe = True
            self.assertEqual(list(data.SDATa), held)
            time.sleep(3)
            self.assertEqual(list(data.SDATa), held)
        finally:
            z.STATe = False
            sense.BANDwidth.RESolution = 10000
            initiate.CONTinuous = True

    def test_a_held_segment_sweep_keeps_its_points_under_new_columns_of_its_table(self):
        """The segment table written again at the same frequencies and points
        with other IF bandwidth and power columns moves no point: the held
        segment sweep goes on showing what it measured (it read -200 dB)."""
        wait_for("the instrument", lambda: self.zl.Ready, 60)
        scpi = zl2650.connect(self.bus, timeout=60).SCPI
        seq, initiate, sense = scpi.TRIGger.SEQuence, scpi.INITiate(1), scpi.SENSe(1)
        data = scpi.CALCulate(1).SELected.DATA
        seq.SOURce = "BUS"
        initiate.CONTinuous = False
        try:
            sense.SEGMent.DATA = [5, 0, 0, 0, 0, 0, 2, 100e6, 400e6, 31, 500e6, 800e6, 21]
            sense.SWEep.TYPE = "SEGM"
            initiate.IMMediate()
            seq.SINGle()
            held = list(data.FDATa)
            self.assertGreater(min(held[0::2]), -100)  # measured
            for table in ([5, 0, 1, 1, 0, 0, 2, 100e6, 400e6, 31, 300, -15, 500e6, 800e6, 21, 3000, -5],
                          [5, 0, 0, 0, 1, 0, 2, 100e6, 400e6, 31, 1e-3, 500e6, 800e6, 21, 0]):
                with self.subTest(table=table):
                    sense.SEGMent.DATA = table
                    self.assertEqual(list(sense.SEGMent.DATA), table)
                    self.assertEqual(list(data.FDATa), held)
            # New frequencies start from unmeasured points.
            sense.SEGMent.DATA = [5, 0, 0, 0, 0, 0, 2, 100e6, 450e6, 31, 500e6, 800e6, 21]
            self.assertLess(max(data.FDATa[0::2]), -100)
        finally:
            sense.SWEep.TYPE = "LIN"
            seq.SOURce = "INT"
            initiate.CONTinuous = True

    def test_a_held_sweep_is_referred_to_a_new_system_impedance_at_once(self):
        """The system impedance refers what a held sweep shows anew at once:
        a trace's impedance conversion and its memory, and port impedance
        conversion (the points as measured once the ports are at the system
        impedance). They kept the old impedance until the next trigger."""
        wait_for("the instrument", lambda: self.zl.Ready, 60)
        scpi = zl2650.connect(self.bus, timeout=60).SCPI
        seq, initiate = scpi.TRIGger.SEQuence, scpi.INITiate(1)
        system = scpi.SENSe(1).CORRection.IMPedance.INPut
        selected = scpi.CALCulate(1).SELected
        z = self.fsim.ZCONversion
        seq.SOURce = "BUS"
        initiate.CONTinuous = False
        try:
            initiate.IMMediate()
            seq.SINGle()
            held = list(selected.DATA.FDATa)
            selected.MATH.MEMorize()
            selected.CONVersion.FUNCtion = "IMP"
            selected.CONVersion.STATe = True
            selected.FORMat = "MLIN"
            at50, memory_at50 = list(selected.DATA.FDATa), list(selected.DATA.FMEMory)
            system.MAGNitude = 75.0
            for name, now, before in (("trace", selected.DATA.FDATa, at50),
                                      ("memory", selected.DATA.FMEMory, memory_at50)):
                for i, (a, b) in enumerate(zip(now, before)):
                    self.assertAlmostEqual(a, 1.5 * b, delta=1e-9 * abs(b), msg="%s value %d" % (name, i))
            system.MAGNitude = 50.0
            selected.CONVersion.STATe = False
            selected.FORMat = "MLOG"
            self.assertEqual(list(selected.DATA.FDATa), held)

            z.PORT(1).Z0.R = 75.0
            z.PORT(2).Z0.R = 75.0
            z.STATe = True
            converted = list(selected.DATA.FDATa)
            self.assertNotEqual(converted, held)
            system.MAGNitude = 75.0
            self.assertEqual(list(selected.DATA.FDATa), held)
            system.MAGNitude = 50.0
            self.assertEqual(list(selected.DATA.FDATa), converted)
        finally:
            system.MAGNitude = 50.0
            z.STATe = False
            z.PORT(1).Z0.R = 50.0
            z.PORT(2).Z0.R = 50.0
            seq.SOURce = "INT"
            initiate.CONTinuous = True

    def test_with_averaging_each_simulation_settles_on_what_averaging_off_shows(self):
        """The simulation is applied to the average of what was measured:
        averaging 4 gives, after a few sweeps, the data of averaging off
        within the demo's noise (the simulation was applied again to its
        own result: a matched line read -14 dB in place of -0.35 dB)."""
        wait_for("the instrument", lambda: self.zl.Ready, 60)
        scpi = zl2650.connect(self.bus, timeout=60).SCPI
        sense, seq, initiate = scpi.SENSe(1), scpi.TRIGger.SEQuence, scpi.INITiate(1)
        data = scpi.CALCulate(1).SELected.DATA
        fsim = scpi.CALCulate(1).FSIMulator.SENDed

        def sweep(count):
            for _ in range(count):
                initiate.IMMediate()
                seq.SINGle()
            values = list(data.SDATa)
            return [complex(values[i], values[i + 1]) for i in range(0, len(values), 2)]

        start, stop, count = sense.FREQuency.STARt, sense.FREQuency.STOP, sense.AVERage.COUNt
        sense.FREQuency.STARt = 1e6
        sense.FREQuency.STOP = 1e9
        seq.SOURce = "BUS"
        initiate.CONTinuous = False
        deemb, z = fsim.DEEMbed.PORT(1), fsim.ZCONversion
        emb, emb2 = fsim.PMCircuit.PORT(1), fsim.PMCircuit.PORT(2)
        for port in (deemb, emb, emb2):
            port.USER.FILename = "line1ns"
        z.PORT(1).Z0.R = 75.0
        every = (deemb, emb, emb2, z)
        try:
            # All three with the line embedded at port 2, where it does not undo its de-embedding.
            for name, switches in (("de-embedding", (deemb,)), ("embedding", (emb,)), ("port impedance", (z,)),
                                   ("all three", (deemb, emb2, z))):
                with self.subTest(name):
                    for switch in every:
                        switch.STATe = switch in switches
                        self.assertEqual(switch.STATe, switch in switches)
                    sense.AVERage.STATe = False
                    off = sweep(1)
                    sense.AVERage.COUNt = 4
                    sense.AVERage.STATe = True
                    averaged = sweep(3)  # four passes to the first end of a sweep, then one each
                    self.assertEqual(len(averaged), len(off))
                    worst = max(range(len(off)), key=lambda i: abs(averaged[i] - off[i]))
                    self.assertLess(abs(averaged[worst] - off[worst]), 2e-4,
                                    "point %d: %.2f dB against %.2f dB" % (
                                        worst, 20 * math.log10(abs(averaged[worst])),
                                        20 * math.log10(abs(off[worst]))))
        finally:
            for switch in every:
                switch.STATe = False
            z.PORT(1).Z0.R = 50.0
            sense.AVERage.STATe = False
            sense.AVERage.COUNt = count
            seq.SOURce = "INT"
            initiate.CONTinuous = True
            sense.FREQuency.STARt = start
            sense.FREQuency.STOP = stop


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
