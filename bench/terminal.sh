#!/usr/bin/env bash
# The bytes per second that `bevelk --terminal` writes to a terminal of 200x60 cells at its default
# settings and a fixed seed, in direct colour (COLORTERM=truecolor) and in 256 colours. Each run
# goes to a pseudo terminal of its own (script(1)); the rate is taken between two moments of the
# run, after a warm-up second, so start-up and the first whole frame count for nothing. Given a
# second build directory, its figures are measured in the same run and shown beside.
#
#   bench/terminal.sh [BUILD_DIR] [OTHER_BUILD_DIR] [SECONDS]     (defaults: build-bench, none, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("${1:-build-bench}")
[[ -n ${2:-} ]] && builds=("$2" "${builds[0]}")
seconds=${3:-20}
columns=200
rows=60
warm=1

source bench/common.sh
need_bevelk "${builds[@]}"

# rate BUILD COLORTERM: kB/s written to the terminal between the warm-up and the end.
rate() {
	local out=$work/out start end
	: >"$out"
	XDG_CONFIG_HOME=$work TERM=xterm-256color COLORTERM=$2 \
		script -q -e -c "stty cols $columns rows $rows; exec $1/bevelk --terminal --seed 1" /dev/null \
		< <(sleep $((warm + seconds + 5))) >"$out" 2>/dev/null &
	local pid=$!
	sleep "$warm"
	start=$(stat -c %s "$out")
	sleep "$seconds"
	end=$(stat -c %s "$out")
	kill -TERM "$pid"
	wait "$pid" 2>/dev/null || true
	awk -v bytes=$((end - start)) -v s="$seconds" 'BEGIN { printf "%12.1f kB/s", bytes / s / 1000 }'
}

echo "bevelk --terminal at ${columns}x$rows cells, default settings, --seed 1, $seconds s each:"
printf '%-28s %17s %17s\n' "" "direct colour" "256 colours"
for build in "${builds[@]}"; do
	printf '%-28s %s %s\n' "$build" "$(rate "$build" truecolor)" "$(rate "$build" "")"
done
