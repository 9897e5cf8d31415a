#!/bin/bash
# The dedicated server under a crowd, run by hand (never in CI): for each
# client count, `Korrin SERVER <map>` pinned to one core and `NetProbe swarm`
# with that many clients on 127.0.0.0/8 for SOAK_SECONDS; then one line per
# count with the server's tick (the mean of its load reports' means, the
# largest 99th percentile, the worst tick), its share of one core, its peak
# resident memory and the bytes it sent per client and second.
#
#   Bench/SwarmSoak.sh [install tree] [counts...]
#   SOAK_SECONDS=600 (default) SOAK_MAP=ArenaMap SOAK_CORE=<last core>
#
# The install tree is build/ci/Game by default; counts 8 16 32 64.
set -u
GAME=${1:-$(dirname "$0")/../build/ci/Game}
shift || true
COUNTS=${*:-8 16 32 64}
SECONDS_EACH=${SOAK_SECONDS:-600}
MAP=${SOAK_MAP:-ArenaMap}
CORE=${SOAK_CORE:-$(($(nproc) - 1))}
SYSTEM=$(cd "$GAME/System" && pwd) || exit 1
ROOT=$(mktemp -d /tmp/zrsoakXXXXXX)
trap '[ -n "${SOAK_KEEP:-}" ] || rm -rf "$ROOT"' EXIT

free_port() {
	python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A home for Who with the install's Default.ini as Name (port, UDP driver,
# load reports every 10 s, the server's tick at 20 Hz).
make_home() {
	local who=$1 name=$2 port=$3
	local dir=$ROOT/$who/xdg/zarnak-korrin/System
	mkdir -p "$dir" "$ROOT/$who/home" && chmod 700 "$dir"
	sed -e "s/^Port=.*/Port=$port/" -e "s/^NetworkDevice=.*/NetworkDevice=IpDrv.TcpNetDriver/" \
		-e "s/^LoadReportPeriod=.*/LoadReportPeriod=10.0/" -e "s/^NetServerMaxTickRate=.*/NetServerMaxTickRate=20/" \
		"$SYSTEM/Default.ini" >"$dir/$name"
	chmod 600 "$dir/$name"
}

# utime + stime of a process, in clock ticks.
cpu_ticks() {
	awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

printf '%-8s %10s %10s %10s %10s %12s %16s\n' clients "mean ms" "p99 ms" "worst ms" "core %" "peak kB" "bytes/client/s"
for N in $COUNTS; do
	PORT=$(free_port)
	make_home server-$N Korrin.ini "$PORT"
	make_home swarm-$N NetProbe.ini 0
	HOME=$ROOT/server-$N/home XDG_DATA_HOME=$ROOT/server-$N/xdg SDL_VIDEODRIVER=dummy \
		taskset -c "$CORE" "$SYSTEM/Korrin" SERVER "$MAP" -log >/dev/null 2>&1 &
	SERVER=$!
	LOG=$ROOT/server-$N/xdg/zarnak-korrin/System/Korrin.log
	for _ in $(seq 300); do grep -q "Game engine initialized" "$LOG" 2>/dev/null && break; sleep 0.1; done
	START_TICKS=$(cpu_ticks $SERVER)
	START=$(date +%s.%N)
	HOME=$ROOT/swarm-$N/home XDG_DATA_HOME=$ROOT/swarm-$N/xdg SDL_VIDEODRIVER=dummy \
		"$SYSTEM/NetProbe" swarm "127.0.0.1:$PORT" "$N" --seconds "$SECONDS_EACH" >"$ROOT/swarm-$N.out" 2>&1
	STATUS=$?
	END=$(date +%s.%N)
	END_TICKS=$(cpu_ticks $SERVER)
	PEAK=$(awk '/^VmHWM:/ {print $2}' "/proc/$SERVER/status")
	kill -TERM $SERVER
	wait $SERVER
	# The reports while every client was joined: the first after the join
	# holds the joins and is left out.
	grep -a "NetLoad: " "$LOG" | awk -v N="$N" -v ticks="$((END_TICKS - START_TICKS))" -v hz="$(getconf CLK_TCK)" \
		-v wall="$(echo "$END - $START" | bc)" -v peak="$PEAK" -v status="$STATUS" '
		{
			for (i = 1; i <= NF; i++) {
				if ($i == "mean") mean = $(i + 1);
				if ($i == "p99") p99 = $(i + 1);
				if ($i == "worst") worst = $(i + 1);
				if ($i == "connections;") conns = $(i - 1);
				if ($i == "bytes" && $(i + 1) == "out/s;") bytes = $(i - 1);
			}
			if (conns + 0 < N + 0) next;
			if (!seen) { seen = 1; next; }
			n++; meansum += mean; bytessum += bytes;
			if (p99 + 0 > maxp99) maxp99 = p99 + 0;
			if (worst + 0 > maxworst) maxworst = worst + 0;
		}
		END {
			if (!n) { printf "%-8s no full report (swarm status %s)\n", N, status; exit }
			printf "%-8s %10.2f %10.2f %10.2f %10.1f %12d %16.0f\n", N, meansum / n, maxp99, maxworst,
				100 * ticks / hz / wall, peak, bytessum / n / N
		}'
done
