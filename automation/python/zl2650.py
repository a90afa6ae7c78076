"""Client of the ZL2650 program's automation server on the session bus.

The server's objects mirror the SCPI command set; this module walks them
with attribute syntax:

    import zl2650
    zl = zl2650.connect()
    zl.SCPI.SENSe(1).FREQuency.STARt = 1.5e6     # Hz
    print(zl.SCPI.SENSe(1).FREQuency.STARt)      # 1500000.0
    zl.SCPI.SENSe(2).AVERage.CLEar()
    print(zl.SCPI.SENSe.SWEep.TYPE)              # no index: channel 1

Keywords and member names may be written in any letter case. A node with
an index is called with it (SENSe(2), MARKer(16)); without the call it is
index 1. Properties read and write as attributes, methods are called, and
the methods get_X(args) and put_X(args, value) stand for properties with
arguments. An error of the instrument raises ScpiError with its SCPI number.

Needs python3-dbus (Debian's /usr/bin/python3 has it).
"""

import re
import xml.etree.ElementTree as ElementTree

import dbus

SERVICE = "org.zl2650.Application"
ROOT = "/org/zl2650/Application"
PROPERTIES = "org.freedesktop.DBus.Properties"
INTROSPECTABLE = "org.freedesktop.DBus.Introspectable"
SCPI_ERROR = "org.zl2650.Error.SCPI"
# A single sweep or the measurement of a calibration standard answers only
# when it is done.
DEFAULT_TIMEOUT = 600.0


class ScpiError(Exception):
    """An error the server reported with a SCPI number (201, 222...)."""

    def __init__(self, number, text):
        super().__init__("%d: %s" % (number, text))
        self.number = number
        self.text = text


def _guarded(call, *args, **kwargs):
    """The result of a bus call; an error with a SCPI number raises ScpiError."""
    try:
        return call(*args, **kwargs)
    except dbus.exceptions.DBusException as error:
        name = error.get_dbus_name() or ""
        if name.startswith(SCPI_ERROR) and name[len(SCPI_ERROR):].isdigit():
            raise ScpiError(int(name[len(SCPI_ERROR):]), error.get_dbus_message() or "") from None
        raise


def _to_python(value):
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32, dbus.UInt64, dbus.Byte)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, (dbus.ObjectPath, dbus.String)):
        return str(value)
    if isinstance(value, dbus.Struct):
        return tuple(_to_python(v) for v in value)
    if isinstance(value, dbus.Array):
        return [_to_python(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): _to_python(v) for k, v in value.items()}
    return value


def _to_bus(value, signature):
    """A Python value in the bus type a member declares."""
    if signature == "ad":
        return dbus.Array([dbus.Double(v) for v in value], signature="d")
    if signature == "ai":
        return dbus.Array([dbus.Int32(v) for v in value], signature="i")
    if signature == "s":
        return dbus.String(value)
    if isinstance(value, bool):
        return dbus.Boolean(value)
    if isinstance(value, int) and signature in ("i", "b"):
        return dbus.Int32(value)
    if isinstance(value, (int, float)):
        return dbus.Double(value)
    return value


class _Shape:
    """What an object offers, read once from its introspection."""

    def __init__(self, xml):
        root = ElementTree.fromstring(xml)
        self.interface = None
        self.properties = {}  # lower-case name -> (name, signature, writable)
        self.methods = {}  # lower-case name -> (name, [in signatures])
        for interface in root.findall("interface"):
            name = interface.get("name")
            if not name.startswith("org.zl2650."):
                continue
            self.interface = name
            for p in interface.findall("property"):
                self.properties[p.get("name").lower()] = (p.get("name"), p.get("type"), p.get("access") == "readwrite")
            for m in interface.findall("method"):
                ins = [a.get("type") for a in m.findall("arg") if a.get("direction", "in") == "in"]
                self.methods[m.get("name").lower()] = (m.get("name"), ins)
        names = [n.get("name") for n in root.findall("node")]
        listed = set(names)
        self.children = {}  # lower-case keyword -> (keyword, indexed)
        for name in names:
            base = re.sub(r"\d+$", "", name)
            if base != name and base in listed:
                continue  # an index of a keyword listed on its own
            indexed = any(other != name and other.startswith(name) and other[len(name):].isdigit()
                          for other in names)
            self.children[name.lower()] = (name, indexed)


class Node:
    """One object of the tree; attributes are its children and members."""

    def __init__(self, client, path):
        object.__setattr__(self, "_client", client)
        object.__setattr__(self, "_path", path)

    @property
    def path(self):
        return self._path

    def _shape(self):
        return self._client.shape(self._path)

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        shape = self._shape()
        key = name.lower()
        if key in shape.children:
            keyword, indexed = shape.children[key]
            child = self._path + "/" + keyword
            return _IndexedNode(self._client, child) if indexed else Node(self._client, child)
        if key in shape.properties:
            return self._client.get(self._path, shape.interface, shape.properties[key][0])
        if key in shape.methods:
            method, ins = shape.methods[key]
            return lambda *args: self._client.call(self._path, shape.interface, method, ins, args)
        raise AttributeError("%s has no %s" % (self._path, name))

    def __setattr__(self, name, value):
        shape = self._shape()
        key = name.lower()
        if key not in shape.properties:
            raise AttributeError("%s has no property %s" % (self._path, name))
        prop, signature, _ = shape.properties[key]
        self._client.set(self._path, shape.interface, prop, _to_bus(value, signature))

    def __dir__(self):
        shape = self._shape()
        return sorted([c[0] for c in shape.children.values()] + [p[0] for p in shape.properties.values()] +
                      [m[0] for m in shape.methods.values()])

    def __repr__(self):
        return "<zl2650 node %s>" % self._path


class _IndexedNode(Node):
    """A keyword that takes an index: call it with one, or use it as index 1."""

    def __call__(self, index=1):
        return Node(self._client, "%s%d" % (self._path, int(index)))


class Client:
    """A connection to the server; connect() gives its root node."""

    def __init__(self, bus=None, service=SERVICE, timeout=DEFAULT_TIMEOUT):
        self.bus = bus if bus is not None else dbus.SessionBus()
        self.service = service
        self.timeout = timeout
        self._shapes = {}

    def _object(self, path):
        return self.bus.get_object(self.service, path, introspect=False)

    def shape(self, path):
        shape = self._shapes.get(path)
        if shape is None:
            xml = _guarded(self._object(path).Introspect, dbus_interface=INTROSPECTABLE, timeout=self.timeout)
            shape = self._shapes[path] = _Shape(str(xml))
        return shape

    def get(self, path, interface, name):
        value = _guarded(self._object(path).Get, interface, name, dbus_interface=PROPERTIES, timeout=self.timeout)
        if isinstance(value, dbus.ObjectPath):
            return Node(self, str(value))
        return _to_python(value)

    def set(self, path, interface, name, value):
        _guarded(self._object(path).Set, interface, name, value, dbus_interface=PROPERTIES, timeout=self.timeout)

    def call(self, path, interface, method, signatures, args):
        if len(args) != len(signatures):
            raise TypeError("%s takes %d arguments" % (method, len(signatures)))
        values = [_to_bus(a, s) for a, s in zip(args, signatures)]
        return _to_python(_guarded(self._object(path).get_dbus_method(method, interface), *values,
                                   timeout=self.timeout))

    def root(self):
        return Node(self, ROOT)


def connect(bus=None, service=SERVICE, timeout=DEFAULT_TIMEOUT):
    """The root object (IZL2650) of the program on the session bus."""
    return Client(bus, service, timeout).root()
