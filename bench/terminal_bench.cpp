// What the terminal display writes: the saver runs on a 200 x 120 canvas (a terminal of 200 x 60
// cells) on the virtual clock, as `bevelk render` runs it, and each frame is encoded as the
// terminal display encodes it, in direct colour and in 256 colours. The time is the encoding's
// alone; the counters are bytes per frame from frame 30 on (the first is the whole screen).
#include <RunSettings.h>

#include <display/TerminalEncoder.h>
#include <graphics/Canvas.h>
#include <interface/View.h>
#include <kernel/VirtualClock.h>
#include <saver/VelkSaver.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "TemporaryDirectory.h"

namespace {

constexpr int32 kWidth = 200;
constexpr int32 kHeight = 120;
constexpr int kWarmUp = 30;

void Terminal(benchmark::State& state)
{
	TemporaryDirectory home;
	setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
	use_virtual_clock(0);
	std::unique_ptr<VelkSaver> saver;
	{
		RunSettings run({}, Settings());
		saver = std::make_unique<VelkSaver>(nullptr, 0);
	}
	srandom(1);
	Canvas canvas(kWidth, kHeight);
	BView view(BRect(0, 0, kWidth - 1, kHeight - 1), "saver", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	saver->StartSaver(&view, false);
	TerminalEncoder encoder(
		state.range(0) != 0 ? TerminalEncoder::Colours::direct : TerminalEncoder::Colours::palette);
	std::string bytes;
	int64 frames = 0, written = 0;
	for (int32 frame = 0; state.KeepRunningBatch(1); frame++) {
		state.PauseTiming();
		if (frame > 0)
			advance_virtual_clock(saver->TickSize());
		wait_for_virtual_clock_idle();
		saver->Draw(&view, frame);
		const IntRect area = canvas.TakeDamage().Bounds();
		bytes.clear();
		state.ResumeTiming();
		encoder.Encode(canvas.Pixels(), kWidth, kHeight, area, &bytes);
		if (frame >= kWarmUp) {
			frames++;
			written += int64(bytes.size());
		}
	}
	// Stopping waits for the update thread, which sleeps on the virtual clock.
	bool stopped = false;
	std::thread clock([&] {
		while (!__atomic_load_n(&stopped, __ATOMIC_ACQUIRE)) {
			advance_virtual_clock(saver->TickSize());
			wait_for_virtual_clock_idle();
		}
	});
	saver->StopSaver();
	__atomic_store_n(&stopped, true, __ATOMIC_RELEASE);
	clock.join();
	state.counters["bytes/frame"] = frames > 0 ? double(written) / double(frames) : 0;
}
// 1: direct colour, 0: the 256-colour palette.
BENCHMARK(Terminal)->ArgName("direct")->Arg(1)->Arg(0)->Iterations(600)->Unit(
	benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
