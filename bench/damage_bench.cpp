// What a frame pushes against what it changes: the saver runs on a 1920 x 1080 canvas on the
// virtual clock, as `bevelk render` runs it, and each frame's damage (what a present pushes) is
// counted beside the pixels that differ from the frame before, at the default settings and at
// 30 and 100 fireworks. The counters are per frame, from frame 20 on (the first are the launch);
// the time is the take of the damage alone, its cutting into bands.
#include "VirtualClockSaver.h"

#include <settings/SettingKeys.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;
constexpr int kWarmUp = 20;

void Damage(benchmark::State& state)
{
	Settings settings;
	std::vector<const SettingKey*> given;
	if (state.range(0) > 0) {
		settings.numfireworks = uint32(state.range(0));
		given.push_back(FindSettingKey("numfireworks"));
	}
	VirtualClockSaver run(kWidth, kHeight, given, settings);
	std::vector<uint32> before(size_t(kWidth) * kHeight, 0);
	int64 frames = 0, changed = 0, pushed = 0, rectangles = 0;
	for (int32 frame = 0; state.KeepRunningBatch(1); frame++) {
		state.PauseTiming();
		run.Draw(frame);
		state.ResumeTiming();
		const ::Damage& damage = run.canvas.TakeDamage();
		state.PauseTiming();
		if (frame >= kWarmUp) {
			frames++;
			pushed += damage.Area();
			rectangles += int64(damage.Count());
		}
		for (const IntRect& rect : damage)
			for (int32 y = rect.top; y <= rect.bottom; y++)
				for (int32 x = rect.left; x <= rect.right; x++) {
					uint32& old = before[size_t(y) * kWidth + size_t(x)];
					if (old != run.canvas.PixelAt(x, y)) {
						changed += frame >= kWarmUp;
						old = run.canvas.PixelAt(x, y);
					}
				}
		state.ResumeTiming();
	}
	frames = std::max<int64>(frames, 1);
	state.counters["changed"] = double(changed) / double(frames);
	state.counters["pushed"] = double(pushed) / double(frames);
	state.counters["rects"] = double(rectangles) / double(frames);
	state.counters["pushed/changed"] = changed > 0 ? double(pushed) / double(changed) : 0;
}
// 0: the default settings.
BENCHMARK(Damage)->Arg(0)->Arg(30)->Arg(100)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
