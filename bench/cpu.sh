#!/usr/bin/env bash
# The CPU share of one core that `bevelk --window=WxH` takes at its default settings under a private
# Xvfb, the X server's share included, beside the cheapest honest client (floor.c pushing a whole
# frame per tick with shared memory) at the same size and rate; and bevelk's peak memory.
#
#   bench/cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build-bench, 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
seconds=${2:-30}
size=1920x1080
fps=20  # the default update delay, 50 ms
# The floor client lives in the shared folder beside the project's root.
floor_source=$(realpath -m "$PWD/../shared/bench/floor.c")

[[ -x $build/bevelk ]] || { echo "cpu.sh: no $build/bevelk; build first (bench/run.sh does)" >&2; exit 1; }
[[ -f $floor_source ]] || {
	echo "cpu.sh: no floor client at $floor_source (shared/bench/floor.c beside the project root)" >&2
	exit 1
}
gcc -O2 -o "$build/floor" "$floor_source" -lX11 -lXext

work=$(mktemp -d)
pids=()
cleanup() {
	for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
	wait 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

# A private X server on a free display, told apart from any other by -displayfd.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp +extension MIT-SHM \
	3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
pids+=("$xvfb")
read -r -t 10 number <"$work/display" || { echo "cpu.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
# Default settings: a settings directory of our own with no file in it.
export XDG_CONFIG_HOME=$work

ticks() {  # utime + stime of a process, in clock ticks
	awk '{ print $14 + $15 }' "/proc/$1/stat"
}
hz=$(getconf CLK_TCK)

# measure NAME COMMAND...: runs COMMAND for $seconds after a warm-up second and prints its share
# and the X server's, in % of one core.
measure() {
	local name=$1
	shift
	"$@" >/dev/null 2>&1 &
	local pid=$!
	pids+=("$pid")
	sleep 1
	local start end own_start own_end x_start x_end
	start=$(date +%s%N)
	own_start=$(ticks "$pid")
	x_start=$(ticks "$xvfb")
	sleep "$seconds"
	own_end=$(ticks "$pid")
	x_end=$(ticks "$xvfb")
	end=$(date +%s%N)
	peak=$(awk '/^VmHWM/ { print $2 " " $3 }' "/proc/$pid/status")
	kill -TERM "$pid"
	wait "$pid" || true
	awk -v name="$name" -v own=$((own_end - own_start)) -v x=$((x_end - x_start)) -v hz="$hz" \
		-v ns=$((end - start)) 'BEGIN {
			s = ns / 1e9
			printf "%-28s %6.1f %% + X server %5.1f %% = %6.1f %% of one core\n",
				name, 100 * own / hz / s, 100 * x / hz / s, 100 * (own + x) / hz / s
		}'
}

echo "CPU at ${size}, ${fps} frames per second, over ${seconds} s ($(nproc) cores):"
measure "floor --shm --window" "$build/floor" --fps "$fps" --shm --window
measure "bevelk --window=$size" "$build/bevelk" "--window=$size"
echo "bevelk peak memory (VmHWM): $peak"
