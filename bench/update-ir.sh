#!/usr/bin/env bash
# Instructions per update pass of 100 fireworks in mid-burst, by kind, as callgrind counts them in
# update_instructions: the same passes as fireworks_bench's Update/*, counted exactly, so that a
# change shows on a loaded machine where times scatter.
#
#   bench/update-ir.sh [BUILD_DIR] [ROUNDS]     (defaults: build-bench, 10 rounds of 8 passes)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
rounds=${2:-10}

source bench/common.sh
program=$build/update_instructions
[[ -x $program ]] || { echo "$bench: no $program; build first (bench/run.sh does)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "$bench: needs valgrind" >&2; exit 1; }
out=$work/callgrind.out

for kind in Mixed Standard Swirlie Multi Massive; do
	passes=$(valgrind --tool=callgrind --toggle-collect='CountedPasses*' --callgrind-out-file="$out" \
		"$program" "$kind" "$rounds" 2>/dev/null)
	total=$(awk '/^totals:/ { print $2 }' "$out")
	printf '%-9s %9d Ir per pass\n' "$kind" $((total / passes))
done
