// What the terminal display writes: the saver runs on a 200 x 120 canvas (a terminal of 200 x 60
// cells) on the virtual clock, as `bevelk render` runs it, and each frame is encoded as the
// terminal display encodes it, in direct colour and in 256 colours. The time is the encoding's
// alone; the counters are bytes per frame from frame 30 on (the first is the whole screen).
#include "VirtualClockSaver.h"

#include <display/terminal/TerminalEncoder.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32 kWidth = 200;
constexpr int32 kHeight = 120;
constexpr int kWarmUp = 30;

void Terminal(benchmark::State& state)
{
	VirtualClockSaver run(kWidth, kHeight, {}, Settings());
	TerminalEncoder encoder(
		state.range(0) != 0 ? TerminalEncoder::Colours::direct : TerminalEncoder::Colours::palette);
	std::string bytes;
	int64 frames = 0, written = 0;
	for (int32 frame = 0; state.KeepRunningBatch(1); frame++) {
		state.PauseTiming();
		run.Draw(frame);
		const IntRect area = run.canvas.TakeDamage().Bounds();
		bytes.clear();
		state.ResumeTiming();
		encoder.Encode(run.canvas.Pixels(), kWidth, kHeight, area, &bytes);
		if (frame >= kWarmUp) {
			frames++;
			written += int64(bytes.size());
		}
	}
	state.counters["bytes/frame"] = frames > 0 ? double(written) / double(frames) : 0;
}
// 1: direct colour, 0: the 256-colour palette.
BENCHMARK(Terminal)->ArgName("direct")->Arg(1)->Arg(0)->Iterations(600)->Unit(
	benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
