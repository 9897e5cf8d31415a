// NetProbe: a headless client of the game's network protocol.
//
//   NetProbe join "<address>[?options]" [switches]
//     Starts the engine without a viewport manager and browses to the
//     server as a client does: pending level, HELLO, LOGIN, the server's
//     packages, the map, HAVE, the package report, JOIN. Exits 0 once
//     joined (and still connected a moment later), 1 when the connect
//     failed or the server closed, 2 on a timeout, 3 when a signal
//     (SIGTERM, SIGHUP, SIGQUIT) asked it to stop. "-tamperdigest" alters
//     one digest of the package report. "--call N": once the server's
//     controller for the probe has arrived ("%s setplayer %s"), the probe
//     calls its ServerMoveTo N times, 0.2 s apart, then lingers.
//     "--flood-calls S": once the controller has arrived and 3 s have
//     passed, calls ServerMoveTo (to (0, 0, -k) for the k-th call) as fast
//     as the link takes them for S seconds (at most 60), then lingers.
//     "--linger S": stays S seconds after joining (1.5 by default), and
//     then until the server has acknowledged every reliable bunch the probe
//     sent (at most 10 seconds more).
//     "-relay=RULES": the tests' UDP relay (TestSupport/Inc/UdpRelay.h)
//     sits between the probe and the server on loopback and loses, delays,
//     repeats and reorders datagrams by RULES, for example
//     "drop:10,delay:150,jitter:50,dup:2,reorder:5"; "cut:S" loses every
//     datagram from S seconds after the join. The relay's counts are
//     printed at the end.
//     "--send LINE": sends LINE once joined ("%PKGGUID%": the GUID of the
//     server's first package).
//   NetProbe script "<address>" line... [-- switches]
//     Sends each line on the control channel, waits a moment, and prints
//     every line the server sends ("RECV <line>"); "%RESPONSE%" in a line
//     is the answer to the last CHALLENGE, "%PKGGUID%" the first USES
//     line's GUID; "%TIMES=N% line" sends the line N times as fast as the
//     channel takes it. An UPGRADE is also reported as a client reads it
//     (ServerOutdated or ClientOutdated). Ends with "STATE OPEN" or
//     "STATE CLOSED".
// Every log line is also printed on standard output. Switches (MULTIHOME=,
// -nocheat, LOG=...) go to the engine's command line.
#pragma once

#include "Engine.h"

INT NetProbeMain(INT ArgC, ANSICHAR** ArgV);
