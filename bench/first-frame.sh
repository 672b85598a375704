#!/usr/bin/env bash
# Milliseconds from exec to the first lit pixel of bevelk's window as the X server shows it (read
# back by bench/first_lit.c), for full screen and a window, each on a private Xvfb without and with
# a window manager (openbox): the median and the largest of RUNS runs. Given a second build
# directory, its figures are measured in the same run and shown before.
#
#   bench/first-frame.sh [BUILD_DIR] [RUNS] [OTHER_BUILD_DIR]     (defaults: build-bench, 15, none)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-15}
other=${3:-}
source bench/common.sh
gcc -O2 -o "$work/first_lit" bench/first_lit.c -lX11 -lXext
export XDG_CONFIG_HOME=$work

start_xvfb 1920x1080

series() {  # series NAME COMMAND...: the median and the largest of $runs runs
	local times=()
	for _ in $(seq "$runs"); do
		times+=("$("$work/first_lit" BeVELK "${@:2}")")
		sleep 0.2
	done
	printf '%s\n' "${times[@]}" | sort -n | awk -v name="$1" '{ t[NR] = $1 } END {
		printf "%-40s median %6.1f ms, largest %6.1f ms\n", name, t[int((NR + 1) / 2)], t[NR] }'
}

for manager in none openbox; do
	if [[ $manager == openbox ]]; then
		openbox >/dev/null 2>&1 &
		pids+=($!)
		sleep 1
	fi
	for dir in ${other:+"$other"} "$build"; do
		series "$dir, full screen, wm $manager" "$dir/bevelk"
		series "$dir, --window=640x480, wm $manager" "$dir/bevelk" --window=640x480
	done
done
