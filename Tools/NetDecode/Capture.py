#!/usr/bin/env python3
"""Capture: records the UDP datagrams of one port on a network interface
into a pcap file (Ethernet link type, the form tcpdump writes), for
NetDecode.py --pcap.

Usage: Capture.py PCAPFILE PORT [--iface lo] [--ready FILE]

Opens a packet socket (AF_PACKET) on the interface, which needs the right
to capture there: inside a private network namespace ("unshare -rn", then
"ip link set lo up") an ordinary user has it. Writes FILE (when given) once
the socket is open, then records until SIGTERM or SIGINT. Datagrams sent by
this machine to itself pass the loopback twice (leaving and arriving); only
the arriving copy is kept. Exit status 2 when the socket cannot be opened.
"""
import signal
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003
ETH_P_IP = 0x0800
PACKET_OUTGOING = 4
IPPROTO_UDP = 17
LINKTYPE_ETHERNET = 1
SNAPLEN = 65535

stopping = False


def stop(_signum, _frame):
    global stopping
    stopping = True


def udp_ports(frame):
    """(source port, destination port) of an IPv4 UDP frame, else None."""
    if len(frame) < 14 + 20 + 8:
        return None
    if struct.unpack("!H", frame[12:14])[0] != ETH_P_IP:
        return None
    ip = frame[14:]
    header = (ip[0] & 0x0F) * 4
    if ip[0] >> 4 != 4 or header < 20 or ip[9] != IPPROTO_UDP or len(ip) < header + 8:
        return None
    return struct.unpack("!HH", ip[header:header + 4])


def main(argv):
    args = list(argv)
    iface, ready = "lo", None
    while len(args) >= 2 and args[-2] in ("--iface", "--ready"):
        if args[-2] == "--iface":
            iface = args[-1]
        else:
            ready = args[-1]
        args = args[:-2]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 1
    path, port = args[0], int(args[1])
    try:
        sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
        sock.bind((iface, 0))
    except OSError as e:
        print("Capture: cannot open a packet socket on %s: %s" % (iface, e), file=sys.stderr)
        return 2
    sock.settimeout(0.1)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    with open(path, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, SNAPLEN, LINKTYPE_ETHERNET))
        out.flush()
        if ready:
            with open(ready, "w") as f:
                f.write("ready\n")
        while not stopping:
            try:
                frame, address = sock.recvfrom(SNAPLEN)
            except socket.timeout:
                continue
            except InterruptedError:
                continue
            if address[2] == PACKET_OUTGOING:
                continue
            ports = udp_ports(frame)
            if not ports or port not in ports:
                continue
            now = time.time()
            out.write(struct.pack("<IIII", int(now), int((now % 1) * 1e6), len(frame), len(frame)))
            out.write(frame)
            out.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
