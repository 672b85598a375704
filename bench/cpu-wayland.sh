#!/usr/bin/env bash
# The CPU share of one core that `bevelk --window=WxH` takes at its default settings and at 100
# fireworks on each path a Wayland desktop offers, in one run: natively on a private headless sway
# (process + compositor), through that sway's XWayland (process + XWayland + compositor), and under
# a private Xvfb (process + X server), the X path's known figure; with bevelk's peak memory, and
# its own process natively over its own under Xvfb.
#
#   bench/cpu-wayland.sh [BUILD_DIR] [SECONDS]     (defaults: build-bench, 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
seconds=${2:-30}
size=1920x1080
seed=7  # every path draws the same fireworks

source bench/common.sh
need_bevelk "$build"
for tool in sway Xwayland Xvfb; do
	command -v "$tool" >/dev/null || { echo "cpu-wayland.sh: $tool is missing (scripts/install-deps --test)" >&2; exit 1; }
done

chmod 755 "$work"
# Default settings: a settings directory of our own with no file in it.
export XDG_CONFIG_HOME=$work/settings
mkdir "$XDG_CONFIG_HOME"

# sway refuses root: then it runs as nobody, in a runtime directory of its own, and so do the
# measured runs, since XWayland lets in only its own user; they run copies of the build that
# nobody can read.
runtime=$work/runtime
mkdir -m 700 "$runtime"
as=()
bin=$build
if ((EUID == 0)); then
	chown nobody: "$runtime" "$XDG_CONFIG_HOME"
	as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
	bin=$work/bin
	mkdir -m 755 "$bin"
	cp "$build/bevelk" "$build/bevelk.so" "$build"/libplatform*.so "$bin/"
	chmod -R a+rX "$bin"
fi
cat >"$work/config" <<CONFIG
output HEADLESS-1 mode $size
default_border none
xwayland force
CONFIG
chmod 644 "$work/config"
env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
	WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" sway -c "$work/config" >"$work/sway.log" 2>&1 &
sway=$!
pids+=("$sway")
# XWayland leaves sway's process tree as it starts; it is ours if it has our runtime directory.
our_xwayland() {
	local pid
	for pid in $(pgrep -x Xwayland || true); do
		tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "XDG_RUNTIME_DIR=$runtime" && echo "$pid"
	done
	# Another user's XWayland last in the list is no failure.
	return 0
}
for _ in $(seq 200); do
	xwayland=$(our_xwayland | head -1)
	[[ -n $xwayland && -n $(ls "$runtime" | grep -m1 '^wayland-[0-9]*$' || true) ]] && break
	sleep 0.1
done
[[ -n ${xwayland:-} ]] || { echo "cpu-wayland.sh: sway or its XWayland did not start" >&2; cat "$work/sway.log" >&2; exit 1; }
wayland=$(ls "$runtime" | grep -m1 '^wayland-[0-9]*$')
xwayland_display=$(tr '\0' '\n' <"/proc/$xwayland/cmdline" | grep -m1 '^:[0-9]*$')

start_xvfb "$size"
x_display=$DISPLAY
unset DISPLAY


# measure NAME "SERVER PIDS" ENV... -- COMMAND...: (ENV as env(1) takes it, unsets first) runs
# COMMAND with ENV for $seconds after a warm-up second and prints its share and that of the
# servers, in % of one core, and its peak memory; sets own (its share) and peak (in MB).
measure() {
	local name=$1 servers=$2
	shift 2
	local environment=()
	while [[ $1 != -- ]]; do environment+=("$1"); shift; done
	shift
	env "${environment[@]}" "${as[@]}" "$@" >"$work/run.log" 2>&1 &
	local pid=$!
	pids+=("$pid")
	sleep 1
	[[ -d /proc/$pid ]] || { echo "cpu-wayland.sh: $name did not run: $(cat "$work/run.log")" >&2; exit 1; }
	local start end own_start own_end server_start server_end
	start=$(date +%s%N)
	own_start=$(cpu_ns "$pid")
	server_start=$(cpu_ns $servers)
	sleep "$seconds"
	own_end=$(cpu_ns "$pid")
	server_end=$(cpu_ns $servers)
	end=$(date +%s%N)
	peak=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
	kill -TERM "$pid"
	wait "$pid" || true
	read -r own < <(awk -v name="$name" -v own=$((own_end - own_start)) \
		-v server=$((server_end - server_start)) -v ns=$((end - start)) -v peak="$peak" 'BEGIN {
			s = ns / 1e9
			printf "%.4f\n", 100 * own / 1e9 / s
			printf "%-34s %6.2f %% + servers %6.2f %% = %6.2f %% of one core, peak %5.1f MB\n",
				name, 100 * own / 1e9 / s, 100 * server / 1e9 / s, 100 * (own + server) / 1e9 / s,
				peak > "/dev/stderr"
		}')
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "CPU of bevelk --window=$size, over ${seconds} s each ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)):"
for settings in "" "--numfireworks 100"; do
	echo "-- ${settings:-default settings}"
	# shellcheck disable=SC2086 # the settings are words
	run=("$bin/bevelk" --seed "$seed" "--window=$size" $settings)
	measure "Wayland (sway)" "$sway" -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wayland" -- "${run[@]}"
	native=$own native_peak=$peak
	measure "X through XWayland (+ sway)" "$xwayland $sway" -u WAYLAND_DISPLAY DISPLAY="$xwayland_display" -- "${run[@]}"
	measure "X under Xvfb" "$xvfb" -u WAYLAND_DISPLAY DISPLAY="$x_display" -- "${run[@]}"
	echo "   bevelk's own process natively: $(ratio "$native" "$own")x its own under Xvfb; peak $native_peak MB against $peak MB"
done
