#!/usr/bin/env bash
# The CPU share of one core that `bevelk --window=WxH` takes under a private Xvfb, the X server's
# share included, beside the cheapest honest client (floor.c pushing a whole frame per tick with
# shared memory) and xscreensaver's fireworkx at the same size, in one run: at the default settings
# and at 100 fireworks at 1920x1080, and at the default settings at 3840x2160, in a window and full
# screen at a pixel scale of 2; with bevelk's peak memory at each. The ratios are of figures taken
# minutes apart on the same machine, which is what makes them worth more than the figures
# themselves on a shared one. Given a second build directory, its bevelk is measured in the same
# run and shown before this one.
#
#   bench/cpu.sh [BUILD_DIR] [SECONDS] [OTHER_BUILD_DIR]     (defaults: build-bench, 20, none)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
seconds=${2:-20}
other=${3:-}
fps=20  # the default update delay, 50 ms: one frame a tick
seed=7  # every build draws the same fireworks, which at 1 % of a core differ by more than a change
# The floor client lives in the shared folder beside the project's root (FLOOR_C names another).
floor_source=${FLOOR_C:-$(realpath -m "$PWD/../shared/bench/floor.c")}
fireworkx=/usr/libexec/xscreensaver/fireworkx  # Debian's xscreensaver-data-extra

source bench/common.sh
need_bevelk "$build" ${other:+"$other"}
[[ -f $floor_source ]] || {
	echo "cpu.sh: no floor client at $floor_source (shared/bench/floor.c beside the project root)" >&2
	exit 1
}
gcc -O2 -o "$work/floor" "$floor_source" -lX11 -lXext
# fireworkx draws as fast as it can: its frames are counted by a shim around XPutImage.
gcc -O2 -shared -fPIC -o "$work/count.so" bench/frame_counter.c -ldl
# Default settings: a settings directory of our own with no file in it.
export XDG_CONFIG_HOME=$work

frames_counted() { od -An -t u8 "$work/frames" 2>/dev/null | tr -d ' ' || echo 0; }

# measure NAME COMMAND...: runs COMMAND for $seconds after a warm-up second; sets total (% of one
# core, process and X server), ms (CPU per frame) and peak, and prints a line.
measure() {
	local name=$1
	shift
	: >"$work/frames"
	truncate -s 8 "$work/frames"
	"$@" >/dev/null 2>&1 &
	local pid=$!
	pids+=("$pid")
	sleep 1
	local start end own_start own_end x_start x_end f_start f_end frames
	start=$(date +%s%N)
	own_start=$(cpu_ns "$pid")
	x_start=$(cpu_ns "$xvfb")
	f_start=$(frames_counted)
	sleep "$seconds"
	own_end=$(cpu_ns "$pid")
	x_end=$(cpu_ns "$xvfb")
	f_end=$(frames_counted)
	end=$(date +%s%N)
	peak=$(awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")
	kill -TERM "$pid"
	wait "$pid" || true
	frames=$((f_end - f_start))
	read -r total ms < <(awk -v name="$name" -v own=$((own_end - own_start)) \
		-v x=$((x_end - x_start)) -v ns=$((end - start)) -v frames="$frames" \
		-v fps="$fps" 'BEGIN {
			s = ns / 1e9
			if (frames <= 0) frames = fps * s
			printf "%.3f %.4f\n", 100 * (own + x) / 1e9 / s, 1000 * (own + x) / 1e9 / frames
			printf "%-34s %6.2f %% + X %5.2f %% = %6.2f %% of one core, %6.1f fps, %7.3f ms CPU a frame\n",
				name, 100 * own / 1e9 / s, 100 * x / 1e9 / s, 100 * (own + x) / 1e9 / s,
				frames / s, 1000 * (own + x) / 1e9 / frames > "/dev/stderr"
		}')
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "CPU under Xvfb, $fps frames per second for bevelk and the floor, over $seconds s each ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)):"
start_xvfb 1920x1080
measure "floor --shm --window (1920x1080)" "$work/floor" --fps "$fps" --shm --window
floor=$total
measure "fireworkx -window (1920x1080)" env LD_PRELOAD="$work/count.so" \
	BENCH_COUNT_FILE="$work/frames" BENCH_COUNT=XPutImage "$fireworkx" -window -geometry 1920x1080+0+0
fireworkx_ms=$ms
for dir in ${other:+"$other"} "$build"; do
	echo "-- $dir/bevelk"
	measure "bevelk --window=1920x1080" "$dir/bevelk" --seed "$seed" --window=1920x1080
	hd=$total hd_ms=$ms hd_peak=$peak
	measure "bevelk ... --numfireworks 100" "$dir/bevelk" --seed "$seed" --window=1920x1080 --numfireworks 100
	hundred=$total
	# The same at 3840x2160, on a server of that size.
	start_xvfb 3840x2160
	measure "bevelk --window=3840x2160" "$dir/bevelk" --seed "$seed" --window=3840x2160
	uhd=$total uhd_peak=$peak
	# Full screen at a pixel scale of 2: the canvas is a quarter of the screen, magnified.
	measure "bevelk --scale 2 (full screen)" "$dir/bevelk" --seed "$seed" --scale 2
	scaled_peak=$peak
	start_xvfb 1920x1080
	echo "   at 1920x1080: $(ratio "$hd" "$floor")x the floor; $(ratio "$fireworkx_ms" "$hd_ms")x cheaper a frame than fireworkx ($hd_ms ms against $fireworkx_ms ms)"
	echo "   at 100 fireworks: $hundred %; at 3840x2160: $(ratio "$uhd" "$hd")x the 1920x1080 cost"
	echo "   peak memory (VmHWM): $hd_peak at 1920x1080, $uhd_peak at 3840x2160, $scaled_peak full screen there at scale 2"
done
