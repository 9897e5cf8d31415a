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
