#!/usr/bin/env python3
"""Tests of NetDecode on the fixed packet vectors and on damaged datagrams."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import NetDecode  # noqa: E402
import Schema  # noqa: E402

HELLO = ("00 80 05 20 80 E0 84 09 52 11 13 D3 13 88 54 91 55 D2 54 D2 93 53 0F 0C 48 53 92 93 55 91 54 CF "
         "4C 0C 0D 0C 88 55 91 54 CF 4C 0C CE 0C 40")
CHALLENGE = ("00 40 00 80 00 04 10 E0 B8 19 42 0A 62 62 2A 72 3A 2A 02 B1 2A 92 EA 99 89 C1 99 01 19 42 0A 62 "
             "62 2A 72 3A 2A EA 89 91 99 A1 A9 01 99 A2 0A A2 9A EA 81 01 99 2A 1A EA 81 01 39 D2 EA A1 91 01 08")


def decode(text):
    return NetDecode.decode(NetDecode.parse_hex(text))


class Vectors(unittest.TestCase):
    def test_table(self):
        cases = [
            ("00 40", ["packet 0"]),
            ("05 40", ["packet 5"]),
            ("07 C0 01 20", ["packet 7", "  ack 3"]),
            (HELLO, ["packet 0", "  bunch ch=0 open reliable seq=1 type=1 bits=312",
                     "    line 'HELLO REVISION=0 MINVER=3140 VER=3183'"]),
            (CHALLENGE, ["packet 0", "  ack 0", "  bunch ch=0 reliable seq=1 type=1 bits=448",
                         "    line 'CHALLENGE VER=3183 CHALLENGE=12345 STATS=0 SEC=0 GZ=42'"]),
        ]
        for hex_text, expected in cases:
            with self.subTest(hex_text=hex_text[:20]):
                self.assertEqual(decode(hex_text), expected)
        self.assertEqual(len(NetDecode.parse_hex(HELLO)), 46)
        self.assertEqual(len(NetDecode.parse_hex(CHALLENGE)), 65)

    def test_bounded_integers(self):
        # Max 1023: 511 takes nine bits, 5 takes ten.
        bits = NetDecode.Bits(bytes([0xFF, 0x01]), 9)
        self.assertEqual(bits.bounded(1023), 511)
        self.assertEqual(bits.pos, 9)
        bits = NetDecode.Bits(bytes([0x05, 0x00]), 10)
        self.assertEqual(bits.bounded(1023), 5)
        self.assertEqual(bits.pos, 10)

    def test_compact_index(self):
        for raw, value in ((b"\x04", 4), (b"\x82", -2), (b"\x40\x01", 64), (b"\x7f\x7f", 8191)):
            self.assertEqual(NetDecode.compact_index(NetDecode.Bits(raw, len(raw) * 8)), value)


class Writer:
    """Bits least significant first, bounded integers as the format says."""

    def __init__(self):
        self.bits = []

    def bit(self, b):
        self.bits.append(1 if b else 0)

    def bounded(self, value, maximum):
        # A bit goes while it can still change what was sent so far.
        sent, mask = 0, 1
        while sent + mask < maximum:
            self.bit(value & mask)
            sent += value & mask
            mask <<= 1

    def byte(self, v):
        for i in range(8):
            self.bit((v >> i) & 1)

    def reader(self):
        data = bytearray((len(self.bits) + 7) // 8)
        for i, b in enumerate(self.bits):
            data[i >> 3] |= b << (i & 7)
        return NetDecode.Bits(bytes(data), len(self.bits))


class ActorBunches(unittest.TestCase):
    def test_opening_vectors(self):
        # (0.4, -0.6, 3) rounds to (0, -1, 3): Bits 2, bytes 81 3B.
        bits = NetDecode.Bits(bytes([0x81, 0x3B]), 14)
        self.assertEqual(NetDecode.compressed_location(bits), (0, -1, 3))
        self.assertEqual(bits.pos, 14)
        # (300, 65535, 0) travels as 03 FE 03 and reads (256, 65280, 0).
        bits = NetDecode.Bits(bytes([0x03, 0xFE, 0x03]), 19)
        self.assertEqual(NetDecode.compressed_rotator(bits), (256, 65280, 0))

    def test_fields_with_schema(self):
        schema = {"objects": 100, "limit": 20, "rotation": False,
                  "fields": {"3": ["Role", "byte", 1], "4": ["RemoteRole", "byte", 1],
                             "7": ["bHidden", "bool", 1], "9": ["Teams", "object", 2]}}
        w = Writer()
        w.bit(0)
        w.bounded(42, 100)          # the class
        for b in (1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1):
            w.bit(b)                # location 81 3B
        w.bounded(4, 20)            # RemoteRole's field carries Role
        w.byte(4)
        w.bounded(3, 20)
        w.byte(2)
        w.bounded(7, 20)
        w.bit(1)
        w.bounded(9, 20)
        w.byte(1)                   # element 1
        w.bit(1)
        w.bounded(5, 1023)          # a run-time actor on channel 5
        lines = NetDecode.actor_bunch(w.reader(), schema, True)
        self.assertEqual(lines, ["    class object 42", "    location 0 -1 3", "    field RemoteRole = 4",
                                 "    field Role = 2", "    field bHidden = 1", "    field Teams[1] = channel 5"])
        w = Writer()
        w.bounded(11, 20)
        with self.assertRaises(NetDecode.DecodeError):
            NetDecode.actor_bunch(w.reader(), schema, False)


# Two packages as PackageDump lists them: an engine with Actor (Role and
# RemoteRole replicated, a net function, a net function overriding one) and
# a static Info, and a game with a subclass and a placed static actor.
ENGINE_DUMP = """Package Engine
  Names 10 at 64, imports 1 at 500, exports 9 at 600
Exports (9)
  1: Class Engine.Actor  (class 0, super Core.Object, outer 0, flags 04070004, 79 bytes at 35603)
    Field: super Core.Object, next None
    Defaults:
      Role = 4  (type 1, 1 bytes)
  2: ByteProperty Engine.Actor.Role  (class -9, super None, outer 1, flags 00070004, 14 bytes at 1)
    Field: super None, next Engine.Actor.Hidden
    Property: dim 1, flags 00000020, category None, rep offset 0
  3: BoolProperty Engine.Actor.Hidden  (class -2, super None, outer 1, flags 00070004, 14 bytes at 1)
    Field: super None, next Engine.Actor.Local
    Property: dim 1, flags 00000000, category None
  4: Function Engine.Actor.ServerCall  (class -8, super None, outer 1, flags 00070004, 14 bytes at 1)
    Field: super None, next None
    Function: native 0, precedence 0, flags 00000040, rep offset 0
  5: ByteProperty Engine.Actor.RemoteRole  (class -9, super None, outer 1, flags 00070004, 14 bytes at 1)
    Field: super None, next None
    Property: dim 1, flags 00000020, category None, rep offset 0
  6: Class Engine.Info  (class 0, super Engine.Actor, outer 0, flags 04070004, 70 bytes at 36067)
    Field: super Engine.Actor, next None
    Defaults:
      bStatic = true  (type 3, 0 bytes)
  7: ObjectProperty Engine.Info.Teams  (class -5, super None, outer 6, flags 00070004, 14 bytes at 1)
    Field: super None, next None
    Property: dim 2, flags 00000020, category None, rep offset 0, Engine.Actor
  8: Function Engine.Info.ServerCall  (class -8, super Engine.Actor.ServerCall, outer 6, flags 00070004, 1 bytes at 1)
    Field: super Engine.Actor.ServerCall, next None
    Function: native 0, precedence 0, flags 00000040, rep offset 0
  9: StructProperty Engine.Info.Spot  (class -10, super None, outer 6, flags 00070004, 14 bytes at 1)
    Field: super None, next None
    Property: dim 1, flags 00000020, category None, rep offset 0, Core.Object.Vector
"""
GAME_DUMP = """Package Game
  Names 5 at 64, imports 1 at 500, exports 3 at 600
Exports (3)
  1: Info Game.Info0  (class -2, super None, outer 0, flags 00070004, 10 bytes at 1)
    Properties:
      Tag = Info  (type 5, 1 bytes)
  2: Class Game.Mover  (class 0, super Engine.Actor, outer 0, flags 04070004, 70 bytes at 1)
    Field: super Engine.Actor, next None
    Defaults:
      bRotationInOpenBunch = true  (type 3, 0 bytes)
  3: FloatProperty Game.Mover.Speed  (class -4, super None, outer 2, flags 00070004, 14 bytes at 1)
    Field: super None, next None
    Property: dim 1, flags 00000020, category None, rep offset 0
"""


class Schemas(unittest.TestCase):
    def test_build_from_dumps(self):
        schema = Schema.build([GAME_DUMP, ENGINE_DUMP])
        self.assertEqual(schema["objects"], 12)
        self.assertEqual(schema["names"], 15)
        classes = schema["classes"]
        # Game's exports first: the placed Info is object 0, Mover object 1;
        # Engine's Actor is object 3 and Info object 8.
        self.assertEqual(sorted(classes, key=int), ["0", "1", "3", "8"])
        actor = {"Role": ["Role", "byte", 1], "ServerCall": ["ServerCall", "function", 1],
                 "RemoteRole": ["RemoteRole", "byte", 1]}
        self.assertEqual(classes["3"], {"name": "Engine.Actor", "limit": 3, "static": False, "rotation": False,
                                        "fields": {"0": actor["Role"], "1": actor["ServerCall"],
                                                   "2": actor["RemoteRole"]}})
        # A function that overrides one keeps its super's number.
        self.assertEqual(classes["8"]["fields"], {"0": actor["Role"], "1": actor["ServerCall"],
                                                  "2": actor["RemoteRole"], "3": ["Teams", "object", 2],
                                                  "4": ["Spot", "StructProperty", 1]})
        self.assertEqual(classes["1"]["limit"], 4)
        self.assertTrue(classes["1"]["rotation"])
        self.assertEqual(classes["1"]["fields"]["3"], ["Speed", "float", 1])
        self.assertTrue(classes["0"]["static"])
        self.assertEqual(classes["0"]["name"], "Game.Info0")

    def test_not_a_dump(self):
        with self.assertRaises(ValueError):
            Schema.build(["hello"])

    def test_channels_keep_their_class(self):
        schema = Schema.build([GAME_DUMP, ENGINE_DUMP])
        w = Writer()
        w.bit(0)
        w.bounded(1, 12)            # the class Game.Mover
        for b in (1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1):
            w.bit(b)                # location 81 3B
        w.bit(1)                    # rotation (256, 65280, 0)
        w.byte(1)
        w.bit(1)
        w.byte(255)
        w.bit(0)
        w.bounded(2, 4)             # RemoteRole's field carries Role
        w.byte(3)
        channels = {}
        lines = NetDecode.class_bunch(w.reader(), schema, True, 5, channels)
        self.assertEqual(lines, ["    class Game.Mover (object 1)", "    location 0 -1 3",
                                 "    rotation 256 65280 0", "    field RemoteRole = 3"])
        w = Writer()
        w.bounded(3, 4)
        for i in range(32):
            w.bit(i == 30)          # 2.0
        self.assertEqual(NetDecode.class_bunch(w.reader(), schema, False, 5, channels),
                         ["    field Speed = 1073741824"])
        # A static actor travels as itself; a kind the decoder cannot read
        # ends the bunch's listing, not the datagram.
        w = Writer()
        w.bit(0)
        w.bounded(0, 12)
        w.bounded(4, 5)
        w.byte(0)
        lines = NetDecode.class_bunch(w.reader(), schema, True, 6, channels)
        self.assertEqual(lines, ["    actor Game.Info0 (object 0)", "    field Spot: StructProperty, 8 bits not read"])
        # A class the schema lacks is named by its index.
        w = Writer()
        w.bit(0)
        w.bounded(7, 12)
        w.byte(0)
        lines = NetDecode.class_bunch(w.reader(), schema, True, 7, channels)
        self.assertEqual(lines, ["    class object 7 not in the schema: 12 bits not read"])


class Damaged(unittest.TestCase):
    def test_errors(self):
        for hex_text in ("", "05 00", "01", "00 80 05 20 80 E0 84 09 40"):
            with self.subTest(hex_text=hex_text):
                with self.assertRaises(NetDecode.DecodeError):
                    decode(hex_text)

    def test_main_status(self):
        self.assertEqual(NetDecode.main(["00 40"]), 0)
        self.assertEqual(NetDecode.main(["00 00"]), 1)


if __name__ == "__main__":
    unittest.main()
