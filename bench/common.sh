# What the bench scripts share, sourced after their `cd` to the project root: a work directory
# removed at exit, with every process in `pids` ended first, and private X servers.
bench=$(basename "$0")

need_bevelk() {  # need_bevelk BUILD_DIR...: each has a built bevelk
	local dir
	for dir; do
		[[ -x $dir/bevelk ]] || { echo "$bench: no $dir/bevelk; build first (bench/run.sh does)" >&2; exit 1; }
	done
}

work=$(mktemp -d)
pids=()
cleanup() {
	for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
	wait 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

xvfb=
start_xvfb() {  # start_xvfb WxH: a private X server on a free display, told apart by -displayfd, as DISPLAY
	# -noreset: between two clients measured one after the other the server would reset, and the
	# second could find it closed.
	[[ -n $xvfb ]] && { kill "$xvfb"; wait "$xvfb" 2>/dev/null || true; }
	rm -f "$work/display"
	mkfifo "$work/display"
	Xvfb -displayfd 3 -screen 0 "${1}x24" -noreset -nolisten tcp +extension MIT-SHM 3>"$work/display" \
		>/dev/null 2>&1 &
	xvfb=$!
	pids+=("$xvfb")
	local number
	read -r -t 10 number <"$work/display" || { echo "$bench: Xvfb did not start" >&2; exit 1; }
	export DISPLAY=:$number
}

# cpu_ns PID...: the time the processes' threads have run, in ns. Finer than their clock ticks,
# which at 1 % of a core come to a few dozen over a run; counts the threads alive now, and those
# measured live as long as their process.
cpu_ns() {
	local pid
	for pid in "$@"; do cat /proc/"$pid"/task/*/schedstat; done | awk '{ ns += $1 } END { printf "%.0f\n", ns }'
}
