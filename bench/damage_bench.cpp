// What a frame pushes against what it changes: the saver runs on a 1920 x 1080 canvas on the
// virtual clock, as `bevelk render` runs it, and each frame's damage (what a present pushes) is
// counted beside the pixels that differ from the frame before, at the default settings and at
// 30 and 100 fireworks. The counters are per frame, from frame 20 on (the first are the launch).
#include <RunSettings.h>

#include <graphics/Canvas.h>
#include <interface/View.h>
#include <kernel/VirtualClock.h>
#include <saver/VelkSaver.h>
#include <settings/SettingKeys.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "TemporaryDirectory.h"

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;
constexpr int kWarmUp = 20;

void Damage(benchmark::State& state)
{
	TemporaryDirectory home;
	setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
	use_virtual_clock(0);
	std::unique_ptr<VelkSaver> saver;
	{
		Settings settings;
		if (state.range(0) > 0)
			settings.numfireworks = uint32(state.range(0));
		std::vector<const SettingKey*> given;
		if (state.range(0) > 0)
			given.push_back(FindSettingKey("numfireworks"));
		RunSettings run(given, settings);
		saver = std::make_unique<VelkSaver>(nullptr, 0);
	}
	srandom(1);
	Canvas canvas(kWidth, kHeight);
	BView view(BRect(0, 0, kWidth - 1, kHeight - 1), "saver", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	saver->StartSaver(&view, false);
	std::vector<uint32> before(size_t(kWidth) * kHeight, 0);
	int64 frames = 0, changed = 0, pushed = 0, rectangles = 0;
	for (int32 frame = 0; state.KeepRunningBatch(1); frame++) {
		if (frame > 0)
			advance_virtual_clock(saver->TickSize());
		wait_for_virtual_clock_idle();
		saver->Draw(&view, frame);
		const ::Damage& damage = canvas.TakeDamage();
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
					if (old != canvas.PixelAt(x, y)) {
						changed += frame >= kWarmUp;
						old = canvas.PixelAt(x, y);
					}
				}
		state.ResumeTiming();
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
