#!/usr/bin/env bash
# Frames per second of `bevelk render` at 1920x1080 with the default settings, against a module
# that only clears the view each frame. Start-up and the PNG write are taken out by timing a short
# and a long run and dividing the extra frames by the extra time.
#
#   bench/render.sh [BUILD_DIR]     (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
size=1920x1080
short=20
long=220
baseline=$build/tests/host/test-module-clears.so

for file in "$build/bevelk" "$baseline"; do
	[[ -e $file ]] || { echo "render.sh: no $file; build first (bench/run.sh does)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Default settings: a settings directory of our own with no file in it.
export XDG_CONFIG_HOME=$work

seconds() {  # seconds FRAMES [ARGUMENTS...]: wall time of one render
	local frames=$1
	shift
	local start end
	start=$(date +%s%N)
	"$build/bevelk" render --size "$size" --frames "$frames" --seed 1 -o "$work/out.png" "$@"
	end=$(date +%s%N)
	echo $((end - start))
}

rate() {  # rate NAME [ARGUMENTS...]
	local name=$1
	shift
	local a b
	a=$(seconds "$short" "$@")
	b=$(seconds "$long" "$@")
	awk -v name="$name" -v frames=$((long - short)) -v ns=$((b - a)) \
		'BEGIN { printf "%-34s %8.1f frames/s (%.2f ms a frame)\n", name, frames / (ns / 1e9), ns / 1e6 / frames }'
}

echo "bevelk render at $size:"
rate "fireworks, default settings"
rate "clear-only module" --module "$baseline"
