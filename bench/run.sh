#!/usr/bin/env bash
# Builds BeVELK in Release and runs every benchmark: the Google Benchmark programs (the executables
# of the build that link libbenchmark), the instruction count of an update pass, then the
# whole-process comparisons.
#
#   bench/run.sh [BUILD_DIR]     (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"

for program in "$build"/*; do
	[[ -f $program && -x $program ]] && ldd "$program" 2>/dev/null | grep -q libbenchmark || continue
	echo "== $(basename "$program")"
	"$program"
done

echo "== update instructions"
bench/update-ir.sh "$build"
echo "== render"
bench/render.sh "$build"
echo "== cpu"
bench/cpu.sh "$build"
echo "== first frame"
bench/first-frame.sh "$build"
echo "== jitter"
bench/jitter.sh "$build"
echo "== terminal"
bench/terminal.sh "$build"
echo "== cpu on Wayland"
bench/cpu-wayland.sh "$build"
