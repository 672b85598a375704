#!/usr/bin/env bash
# Frames per second of `bevelk render` at 1920x1080 with the default settings, against the same
# saver with no fireworks (numfireworks 0: every frame only clears the view). Start-up and the
# PNG write are taken out by timing a short and a long run and dividing the extra frames by the
# extra time; each run is the best of five, as other load on the machine only ever adds time.
#
#   bench/render.sh [BUILD_DIR]     (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
size=1920x1080
short=20
long=1020

source bench/common.sh
need_bevelk "$build"
mkdir "$work/defaults" "$work/empty"
XDG_CONFIG_HOME=$work/empty "$build/bevelk" config set numfireworks 0 >/dev/null

seconds() {  # seconds SETTINGS_DIR FRAMES: the best wall time of five renders, in nanoseconds
	local best=0 start time
	for _ in 1 2 3 4 5; do
		start=$(date +%s%N)
		XDG_CONFIG_HOME=$1 "$build/bevelk" render --size "$size" --frames "$2" --seed 1 -o "$work/out.png"
		time=$(($(date +%s%N) - start))
		((best == 0 || time < best)) && best=$time
	done
	echo "$best"
}

rate() {  # rate NAME SETTINGS_DIR
	local a b
	a=$(seconds "$2" "$short")
	b=$(seconds "$2" "$long")
	awk -v name="$1" -v frames=$((long - short)) -v ns=$((b - a)) 'BEGIN {
		printf "%-34s %8.1f frames/s (%.2f ms a frame)\n", name, frames / (ns / 1e9), ns / 1e6 / frames
	}'
}

echo "bevelk render at $size:"
rate "fireworks, default settings" "$work/defaults"
rate "no fireworks (numfireworks 0)" "$work/empty"
