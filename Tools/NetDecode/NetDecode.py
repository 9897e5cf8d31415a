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

Actor-channel bunches are decoded with a schema of the actor's class (a
JSON file, see actor_bunch): the opening data (class, compressed location,
compressed rotator) and each field (field index, element byte of a fixed
array, value). A schema of several classes (see class_bunch; Schema.py
builds one from PackageDump's listings) names each channel's class from
its opening bunch.

Usage: NetDecode.py [--max-packet N] [--actor-schema FILE] [HEX ...]
(reads stdin without HEX)
       NetDecode.py [--max-packet N] --pcap FILE
(every IPv4 UDP datagram of a pcap capture with Ethernet framing, as
Capture.py or tcpdump writes it, each after a line "datagram A:P -> B:Q")
Exit status 1 when a datagram could not be decoded whole.
"""
import sys

MAX_PACKET_NUMBER = 16384
MAX_CHANNELS = 1023
MAX_SEQUENCE = 1024
MAX_CHANNEL_TYPES = 8
CONTROL = 1
ACTOR = 2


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


def decode(data, max_packet=512, actor_schema=None, channels=None):
    """Returns a list of text lines describing the datagram. With an actor
    schema, the payloads of actor-channel bunches (type 2, or any bunch of a
    channel other than 0 that is not a control bunch) are decoded too. A
    schema of several classes (see class_schema) needs channels, a dict that
    keeps each channel's class from its opening bunch to its later ones
    (one dict per direction of a connection)."""
    out = []
    if channels is None:
        channels = {}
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
        elif actor_schema is not None and kind in (0, ACTOR):
            if "classes" in actor_schema:
                out.extend(class_bunch(payload, actor_schema, opening, index, channels))
            else:
                out.extend(actor_bunch(payload, actor_schema, opening))
            if closing:
                channels.pop(index, None)
    return out


def compressed_location(bits):
    """Bits-1 below 20, then X, Y, Z plus 2^Bits below 2^(Bits+1)."""
    count = bits.bounded(20) + 1
    bias = 1 << count
    return tuple(bits.bounded(1 << (count + 1)) - bias for _ in range(3))


def compressed_rotator(bits):
    """Pitch, yaw, roll: a bit, and when set the high byte of the angle."""
    return tuple((bits.byte() << 8) if bits.bit() else 0 for _ in range(3))


def object_ref(bits, max_object):
    """A run-time actor by channel index (bit 1) or an object by index."""
    if bits.bit():
        return ("channel", bits.bounded(MAX_CHANNELS))
    return ("object", bits.bounded(max_object))


FIELD_BITS = {"bool": 1, "byte": 8, "int": 32, "float": 32, "name": None, "object": None}


def actor_bunch(payload, schema, opening):
    """Decodes the payload of an actor-channel bunch with a schema.

    schema: {"objects": MaxObjectIndex, "limit": the class cache's field
    limit, "names": MaxNameIndex (for name fields), "rotation": whether the
    opening data carries the rotation, "static": whether the actor is
    static (the opening data is the actor itself), "fields": {NetIndex:
    [name, kind, dim]}} with kinds bool, byte, int, float, object, name.
    Returns text lines."""
    out = []
    if opening:
        if schema.get("static"):
            out.append("    actor %s %d" % object_ref(payload, schema["objects"]))
        else:
            out.append("    class %s %d" % object_ref(payload, schema["objects"]))
            out.append("    location %d %d %d" % compressed_location(payload))
            if schema.get("rotation"):
                out.append("    rotation %d %d %d" % compressed_rotator(payload))
    fields = {int(k): v for k, v in schema["fields"].items()}
    while payload.left() > 0:
        index = payload.bounded(schema["limit"])
        if index not in fields:
            raise DecodeError("field %d is not in the schema" % index)
        name, kind, dim = fields[index]
        if dim > 1:
            name = "%s[%d]" % (name, payload.byte())
        if kind == "object":
            value = "%s %d" % object_ref(payload, schema["objects"])
        elif kind == "name":
            value = "name %d" % payload.bounded(schema.get("names", 0) + 1)
        else:
            count = FIELD_BITS.get(kind)
            if count is None:
                out.append("    field %s: %s, %d bits not read" % (name, kind, payload.left()))
                payload.pos = payload.count
                break
            value = 0
            for i in range(count):
                value |= payload.bit() << i
        out.append("    field %s = %s" % (name, value))
    return out


def class_bunch(payload, schema, opening, index, channels):
    """Decodes an actor-channel bunch with a schema of several classes:
    {"objects": MaxObjectIndex, "names": MaxNameIndex, "classes": {wire
    index: {"name", "limit", "static", "rotation", "fields"}}}, keyed by the
    class's wire index or, for a static actor, the actor's own. The opening
    bunch names the entry; a class the schema lacks is named by its index
    and its bunches are not read further."""
    out = []
    if opening:
        at = payload.pos
        ref = object_ref(payload, schema["objects"])
        payload.pos = at
        entry = schema["classes"].get(str(ref[1])) if ref[0] == "object" else None
        channels[index] = entry
        if entry is None:
            out.append("    class %s %d not in the schema: %d bits not read" % (ref + (payload.left(),)))
            return out
        out.append("    %s %s (object %d)" % ("actor" if entry.get("static") else "class", entry["name"], ref[1]))
    entry = channels.get(index)
    if entry is None:
        if payload.left() > 0:
            out.append("    %d bits of a channel of unknown class" % payload.left())
        return out
    single = dict(entry)
    single["objects"] = schema["objects"]
    single["names"] = schema.get("names", 0)
    lines = actor_bunch(payload, single, opening)
    # The opening reference is named above.
    return out + (lines[1:] if opening else lines)


def parse_hex(text):
    text = "".join(text.split())
    if len(text) % 2:
        raise DecodeError("odd number of hexadecimal digits")
    return bytes.fromhex(text)


def pcap_datagrams(path):
    """Yields (source, destination, payload) of each IPv4 UDP datagram of a
    pcap file with Ethernet framing; addresses as "a.b.c.d:port"."""
    import struct
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 24:
        raise DecodeError("capture too short for its header")
    magic = struct.unpack("<I", data[:4])[0]
    if magic == 0xA1B2C3D4:
        order = "<"
    elif magic == 0xD4C3B2A1:
        order = ">"
    else:
        raise DecodeError("not a pcap capture")
    if struct.unpack(order + "I", data[20:24])[0] != 1:
        raise DecodeError("capture is not Ethernet framed")
    at = 24
    while at + 16 <= len(data):
        kept = struct.unpack(order + "I", data[at + 8:at + 12])[0]
        frame = data[at + 16:at + 16 + kept]
        at += 16 + kept
        if len(frame) < 42 or frame[12:14] != b"\x08\x00":
            continue
        ip = frame[14:]
        header = (ip[0] & 0x0F) * 4
        if ip[0] >> 4 != 4 or ip[9] != 17 or len(ip) < header + 8:
            continue
        total = struct.unpack("!H", ip[2:4])[0]
        sport, dport, length = struct.unpack("!HHH", ip[header:header + 6])
        payload = ip[header + 8:min(header + length, total, len(ip))]
        source = "%d.%d.%d.%d:%d" % (tuple(ip[12:16]) + (sport,))
        dest = "%d.%d.%d.%d:%d" % (tuple(ip[16:20]) + (dport,))
        yield source, dest, payload


def main(argv):
    max_packet = 512
    schema = None
    pcap = None
    args = list(argv)
    while len(args) >= 2 and args[0] in ("--max-packet", "--actor-schema", "--pcap"):
        if args[0] == "--max-packet":
            max_packet = int(args[1])
        elif args[0] == "--pcap":
            pcap = args[1]
        else:
            import json
            with open(args[1]) as f:
                schema = json.load(f)
        args = args[2:]
    if pcap is not None:
        status = 0
        try:
            streams = {}
            for source, dest, payload in pcap_datagrams(pcap):
                print("datagram %s -> %s" % (source, dest))
                try:
                    for line in decode(payload, max_packet, schema, streams.setdefault((source, dest), {})):
                        print(line)
                except DecodeError as e:
                    print("error: %s" % e)
                    status = 1
        except (DecodeError, OSError) as e:
            print("error: %s" % e)
            return 1
        return status
    sources = args if args else [line for line in sys.stdin if line.strip()]
    status = 0
    channels = {}
    for src in sources:
        try:
            for line in decode(parse_hex(src), max_packet, schema, channels):
                print(line)
        except (DecodeError, ValueError) as e:
            print("error: %s" % e)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
