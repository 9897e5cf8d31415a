#!/usr/bin/env python3
"""Sends one datagram to a game server from each of several senders and
prints what each one got back.

    python3 UdpSend.py --port 7777 [--host 127.0.0.1] [--from 127.0.0.2]...
                       [--senders N] [--wait SECONDS] HEX

Each sender is a new UDP socket bound to its source address and a free
port (one per --from, or N sockets on 127.0.0.1 with --senders). The
senders send HEX in turn, a short pause apart, then every socket collects
replies until --wait seconds have passed. One line per sender:

    <source address>:<source port> <first reply in hex, or ->

Exit status 0, or 2 for a bad command line or a socket error.
"""

import argparse
import select
import socket
import sys
import time


def main(argv):
    parser = argparse.ArgumentParser(add_help=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--from", dest="sources", action="append", default=[])
    parser.add_argument("--senders", type=int, default=0)
    parser.add_argument("--wait", type=float, default=2.0)
    parser.add_argument("hex")
    args = parser.parse_args(argv)
    try:
        payload = bytes.fromhex(args.hex)
    except ValueError:
        print("not hexadecimal: %s" % args.hex, file=sys.stderr)
        return 2
    sources = list(args.sources) + ["127.0.0.1"] * args.senders
    if not sources:
        sources = ["127.0.0.1"]

    sockets = []
    try:
        for source in sources:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind((source, 0))
            s.setblocking(False)
            sockets.append(s)
        for s in sockets:
            s.sendto(payload, (args.host, args.port))
            # The server reads whatever is waiting once a tick: a short
            # pause keeps the senders in order.
            time.sleep(0.02)
    except OSError as e:
        print("socket error: %s" % e, file=sys.stderr)
        return 2

    replies = {s: None for s in sockets}
    deadline = time.monotonic() + args.wait
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select(sockets, [], [], left)
        for s in ready:
            try:
                data, _ = s.recvfrom(2048)
            except OSError:
                continue
            if replies[s] is None:
                replies[s] = data
    for s in sockets:
        address, port = s.getsockname()
        data = replies[s]
        print("%s:%d %s" % (address, port, data.hex(" ").upper() if data is not None else "-"))
        s.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
