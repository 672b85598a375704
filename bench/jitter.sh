#!/usr/bin/env bash
# How evenly `bevelk --window` keeps its tick (50 ms at the default settings) under a private Xvfb:
# the time of each frame's push to the X server, taken by a shim around XShmPutImage (the push
# follows the drawing on the same thread, so it times both), and the distribution of
# |interval - period|: on the machine as it is, then with every core kept busy.
#
#   bench/jitter.sh [BUILD_DIR] [SECONDS]     (defaults: build-bench, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
seconds=${2:-20}
period_ms=50
source bench/common.sh
need_bevelk "$build"
gcc -O2 -shared -fPIC -o "$work/count.so" bench/frame_counter.c -ldl
start_xvfb 1920x1080
export XDG_CONFIG_HOME=$work

run() {  # run NAME: frame times of a run of $seconds, then the figures
	: >"$work/times"
	truncate -s 8 "$work/frames"
	env LD_PRELOAD="$work/count.so" BENCH_COUNT=XShmPutImage BENCH_COUNT_FILE="$work/frames" \
		BENCH_TIMES_FILE="$work/times" "$build/bevelk" --window=1920x1080 >/dev/null 2>&1 &
	local pid=$!
	sleep "$seconds"
	kill -TERM "$pid"
	wait "$pid" || true
	# The first second is the start.
	awk -v name="$1" -v period="$period_ms" 'NR > 1 { d = ($1 - last) / 1e6 - period; if (NR > 21)
		print (d < 0 ? -d : d) } { last = $1 }' "$work/times" | sort -g | awk -v name="$1" '
		{ v[NR] = $1 } END { printf "%-22s %5d intervals: |interval - period| median %.3f ms, p99 %.3f ms, largest %.3f ms\n",
			name, NR, v[int(NR * 0.5)], v[int(NR * 0.99)], v[NR] }'
}

echo "Tick jitter of bevelk --window=1920x1080 ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)):"
run "as the machine is"
for _ in $(seq "$(nproc)"); do
	(while :; do :; done) &
	pids+=($!)
done
run "every core busy"
