#!/usr/bin/env python3
"""Tests of NetDecode on the fixed packet vectors and on damaged datagrams."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import NetDecode  # noqa: E402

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
        mask = 1
        while value + mask < maximum:
            self.bit(value & mask)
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
