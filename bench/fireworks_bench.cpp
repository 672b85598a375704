// One update pass and one frame of 100 fireworks of one kind in mid-burst, on a 1920 x 1080 view,
// with the allocations of each pass counted (the goal is none).
#include "fireworks/Massive.h"
#include "fireworks/Multi.h"
#include "fireworks/StandardFireWork.h"
#include "fireworks/Swirlie.h"

#include <graphics/Canvas.h>
#include <interface/View.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "CountedAllocations.h"

namespace {

constexpr int kSlots = 100;
constexpr BRect kBounds(0, 0, 1919, 1079);
// Updates after the burst at which a firework counts as mid-burst, and how long it stays so.
constexpr int kIntoBurst = 8;
constexpr int kMidBurst = 8;

template <class Kind> std::unique_ptr<FireWork> MidBurst()
{
	constexpr rgb_color kRandom = make_color(0, 0, 0, 0);
	auto firework = std::make_unique<Kind>(kBounds, 2, 1.0, kRandom, kRandom, kRandom, 0);
	while (!firework->exploded)
		firework->Update();
	for (int i = 0; i < kIntoBurst && firework->alive; i++)
		firework->Update();
	return firework;
}

template <class Kind> void UpdatePass(benchmark::State& state)
{
	srandom(1);
	std::vector<std::unique_ptr<FireWork>> fireworks;
	for (int i = 0; i < kSlots; i++)
		fireworks.push_back(MidBurst<Kind>());
	long counted = 0;
	int passes = 0;
	for (auto _ : state) {
		const long before = Allocations();
		for (auto& firework : fireworks) {
			if (firework->alive)
				firework->Update();
		}
		counted += Allocations() - before;
		if (++passes % kMidBurst == 0) {
			// Back to mid-burst, outside the measurement.
			state.PauseTiming();
			for (auto& firework : fireworks)
				firework = MidBurst<Kind>();
			state.ResumeTiming();
		}
	}
	state.counters["allocs/pass"] = double(counted) / double(passes);
}

template <class Kind> void DrawPass(benchmark::State& state)
{
	srandom(1);
	std::vector<std::unique_ptr<FireWork>> fireworks;
	for (int i = 0; i < kSlots; i++)
		fireworks.push_back(MidBurst<Kind>());
	Canvas canvas(1920, 1080);
	BView view(kBounds, "saver", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	long counted = 0;
	int passes = 0;
	for (auto _ : state) {
		const long before = Allocations();
		for (auto& firework : fireworks)
			firework->Draw(&view);
		counted += Allocations() - before;
		passes++;
		benchmark::DoNotOptimize(canvas.Pixels());
	}
	state.counters["allocs/pass"] = double(counted) / double(passes);
}

// One whole frame as the saver draws it: the view blackened, then 30 fireworks of the four kinds
// in turn, all in mid-burst.
void MixedFrame(benchmark::State& state)
{
	srandom(1);
	using Build = std::unique_ptr<FireWork> (*)();
	const Build kinds[] = {MidBurst<StandardFireWork>, MidBurst<Swirlie>, MidBurst<Multi>,
		MidBurst<Massive>};
	std::vector<std::unique_ptr<FireWork>> fireworks;
	for (int i = 0; i < 30; i++)
		fireworks.push_back(kinds[i % 4]());
	Canvas canvas(1920, 1080);
	BView view(kBounds, "saver", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	view.SetLowColor(make_color(0, 0, 0));
	for (auto _ : state) {
		view.FillRect(view.Bounds(), B_SOLID_LOW);
		for (auto& firework : fireworks)
			firework->Draw(&view);
		// Read as a presenter does, without marking the whole canvas changed.
		benchmark::DoNotOptimize(std::as_const(canvas).Pixels());
	}
}

BENCHMARK(MixedFrame)->Name("Frame/30Mixed");
BENCHMARK(UpdatePass<StandardFireWork>)->Name("Update/Standard");
BENCHMARK(UpdatePass<Swirlie>)->Name("Update/Swirlie");
BENCHMARK(UpdatePass<Multi>)->Name("Update/Multi");
BENCHMARK(UpdatePass<Massive>)->Name("Update/Massive");
BENCHMARK(DrawPass<StandardFireWork>)->Name("Draw/Standard");
BENCHMARK(DrawPass<Swirlie>)->Name("Draw/Swirlie");
BENCHMARK(DrawPass<Multi>)->Name("Draw/Multi");
BENCHMARK(DrawPass<Massive>)->Name("Draw/Massive");

}  // namespace

BENCHMARK_MAIN();
