#!/usr/bin/env python3
"""NetDecode: an independent decoder of the game's network packets.

Reads packets given as hexadecimal text (one datagram per line, or per
argument) and prints their fields: the packet number, acknowledgements,
bunch headers and, for control bunches, the text lines they carry.

It is written from the wire format alone (not from the engine's code), so
that an encoder and a decoder that are wrong in the same way are caught:

  packet number          integer below 16384
  items until the end:   1 bit kind (1 acknowledgement, 0 bunch)
    acknowledgement      packet number below 16384
    bunch                bControl; if set: bOpen, bClose; bReliable;
                         ChIndex below 1023; ChSequence below 1024 (reliable);
                         ChType below 8 (reliable or opening);
                         payload bit count below MaxPacket * 8; payload
  terminator             the highest 1 bit of the last byte

Integers below a maximum go least significant bit first, and a bit is sent
only while it can still change the value (value + mask < maximum). A control
bunch (channel type 1, or channel 0) holds text lines, each a compact index
count (terminator included; negative for 2-byte characters) followed by the
characters.

Usage: NetDecode.py [--max-packet N] [HEX ...]   (reads stdin without HEX)
Exit status 1 when a datagram could not be decoded whole.
"""
import sys

MAX_PACKET_NUMBER = 16384
MAX_CHANNELS = 1023
MAX_SEQUENCE = 1024
MAX_CHANNEL_TYPES = 8
CONTROL = 1


class DecodeError(Exception):
    pass


class Bits:
    def __init__(self, data, count):
        self.data = data
        self.count = count
        self.pos = 0

    def left(self):
        return self.count - self.pos

    def bit(self):
        if self.pos >= self.count:
            raise DecodeError("out of bits at %d" % self.pos)
        b = (self.data[self.pos >> 3] >> (self.pos & 7)) & 1
        self.pos += 1
        return b

    def bounded(self, maximum):
        value = 0
        mask = 1
        while value + mask < maximum:
            if self.bit():
                value += mask
            mask <<= 1
        return value

    def byte(self):
        v = 0
        for i in range(8):
            v |= self.bit() << i
        return v

    def take(self, count):
        out = Bits(bytearray((count + 7) // 8), count)
        for i in range(count):
            if self.bit():
                out.data[i >> 3] |= 1 << (i & 7)
        return out


def packet_bits(data):
    """Number of bits before the terminator."""
    if not data:
        raise DecodeError("empty datagram")
    last = data[-1]
    if last == 0:
        raise DecodeError("last byte is zero: no terminator")
    top = last.bit_length() - 1
    return (len(data) - 1) * 8 + top


def compact_index(bits):
    b0 = bits.byte()
    raw = [b0]
    if b0 & 0x40:
        b = bits.byte()
        raw.append(b)
        if b & 0x80:
            b = bits.byte()
            raw.append(b)
            if b & 0x80:
                b = bits.byte()
                raw.append(b)
                if b & 0x80:
                    raw.append(bits.byte())
    value = 0
    if len(raw) == 5:
        value = raw[4]
    for b in reversed(raw[1:4]):
        value = value * 128 + (b & 0x7F)
    value = value * 64 + (b0 & 0x3F)
    value &= 0xFFFFFFFF
    if b0 & 0x80:
        value = -value
    return value


def text_line(bits):
    count = compact_index(bits)
    if count == 0:
        return ""
    wide = count < 0
    n = -count if wide else count
    need = n * (16 if wide else 8)
    if need > bits.left():
        raise DecodeError("line of %d characters runs past the bunch" % n)
    chars = []
    for _ in range(n):
        if wide:
            lo = bits.byte()
            chars.append(lo | (bits.byte() << 8))
        else:
            chars.append(bits.byte())
    return "".join(chr(c) for c in chars[:-1])


def decode(data, max_packet=512):
    """Returns a list of text lines describing the datagram."""
    out = []
    bits = Bits(bytes(data), packet_bits(data))
    out.append("packet %d" % bits.bounded(MAX_PACKET_NUMBER))
    while bits.left() > 0:
        if bits.bit():
            out.append("  ack %d" % bits.bounded(MAX_PACKET_NUMBER))
            continue
        control = bits.bit()
        opening = closing = 0
        if control:
            opening = bits.bit()
            closing = bits.bit()
        reliable = bits.bit()
        index = bits.bounded(MAX_CHANNELS)
        sequence = bits.bounded(MAX_SEQUENCE) if reliable else None
        kind = bits.bounded(MAX_CHANNEL_TYPES) if (reliable or opening) else 0
        size = bits.bounded(max_packet * 8)
        if size > bits.left():
            raise DecodeError("bunch payload of %d bits runs past the packet" % size)
        payload = bits.take(size)
        flags = "".join(f for f, on in (("open ", opening), ("close ", closing), ("reliable ", reliable)) if on)
        head = "  bunch ch=%d %s" % (index, flags)
        if sequence is not None:
            head += "seq=%d " % sequence
        head += "type=%d bits=%d" % (kind, size)
        out.append(head.rstrip())
        if kind == CONTROL or (index == 0 and kind == 0):
            while payload.left() > 0:
                out.append("    line %r" % text_line(payload))
    return out


def parse_hex(text):
    text = "".join(text.split())
    if len(text) % 2:
        raise DecodeError("odd number of hexadecimal digits")
    return bytes.fromhex(text)


def main(argv):
    max_packet = 512
    args = list(argv)
    if len(args) >= 2 and args[0] == "--max-packet":
        max_packet = int(args[1])
        args = args[2:]
    sources = args if args else [line for line in sys.stdin if line.strip()]
    status = 0
    for src in sources:
        try:
            for line in decode(parse_hex(src), max_packet):
                print(line)
        except (DecodeError, ValueError) as e:
            print("error: %s" % e)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
