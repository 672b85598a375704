// One update pass of 100 fireworks in mid-burst, of each kind and of all four in turn, and one
// frame of them, on a 1920 x 1080 view, with the allocations of each pass counted (the goal is
// none); and a frame of 30 of the four kinds beside a memset of the frame.
#include "fireworks/RandomGenerator.h"

#include <graphics/Canvas.h>
#include <interface/View.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "CountedAllocations.h"
#include "MidBurst.h"

namespace {

using namespace midburst;

void Update(benchmark::State& state, const std::vector<Build>& kinds)
{
	// As the saver's update thread draws.
	RandomGenerator generator;
	RandomGenerator::Use drawing(&generator);
	std::vector<std::unique_ptr<FireWork>> fireworks;
	Fill(fireworks, kinds);
	long counted = 0;
	int passes = 0;
	for (auto _ : state) {
		const long before = Allocations();
		UpdatePass(fireworks);
		counted += Allocations() - before;
		if (++passes % kMidBurst == 0) {
			// Back to mid-burst, outside the measurement.
			state.PauseTiming();
			Fill(fireworks, kinds);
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
		BView::DrawingScope drawing(&view);
		for (auto& firework : fireworks)
			firework->Draw(&view);
		counted += Allocations() - before;
		passes++;
		benchmark::DoNotOptimize(canvas.Pixels());
	}
	state.counters["allocs/pass"] = double(counted) / double(passes);
}

// The raw draws an update pass makes tens of thousands of: libc's random(), behind its lock,
// beside the saver's own generator, which returns the same values.
void LibcRandom(benchmark::State& state)
{
	srandom(1);
	for (auto _ : state)
		benchmark::DoNotOptimize(random());
}

void GeneratorNext(benchmark::State& state)
{
	RandomGenerator generator;
	for (auto _ : state)
		benchmark::DoNotOptimize(generator.Next());
}

// The floor a frame is held against: memset of a frame's pixels.
void ClearFrame(std::vector<uint32>& pixels)
{
	std::memset(pixels.data(), 0, pixels.size() * sizeof(uint32));
	benchmark::DoNotOptimize(pixels.data());
	benchmark::ClobberMemory();
}

void FrameMemset(benchmark::State& state)
{
	std::vector<uint32> pixels(1920 * 1080);
	for (auto _ : state)
		ClearFrame(pixels);
}

template <class Work> double Seconds(Work&& work)
{
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One whole frame as the saver draws it: the view blackened, then 30 fireworks of the four kinds
// in turn, all in mid-burst. x_memset is its time over memset's, measured right after it in the
// same run.
void MixedFrame(benchmark::State& state)
{
	srandom(1);
	std::vector<std::unique_ptr<FireWork>> fireworks;
	for (size_t i = 0; i < 30; i++)
		fireworks.push_back(kAllKinds[i % kAllKinds.size()]());
	Canvas canvas(1920, 1080);
	BView view(kBounds, "saver", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	view.SetLowColor(make_color(0, 0, 0));
	auto frame = [&] {
		BView::DrawingScope drawing(&view);
		view.FillRect(view.Bounds(), B_SOLID_LOW);
		for (auto& firework : fireworks)
			firework->Draw(&view);
		// Read as a presenter does, without marking the whole canvas changed.
		benchmark::DoNotOptimize(std::as_const(canvas).Pixels());
	};
	int64 count = 0;
	const double frames = Seconds([&] {
		for (auto _ : state) {
			frame();
			count++;
		}
	});
	// As many memsets, back to back like the frames, so that both run as warm as they can.
	std::vector<uint32> pixels(1920 * 1080);
	const double memsets = Seconds([&] {
		for (int64 i = 0; i < count; i++)
			ClearFrame(pixels);
	});
	state.counters["x_memset"] = frames / memsets;
}

BENCHMARK(MixedFrame)->Name("Frame/30Mixed")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameMemset)->Name("Frame/Memset")->Unit(benchmark::kMicrosecond);
const bool kUpdatesRegistered = [] {
	for (const auto& [name, kinds] : kPasses)
		benchmark::RegisterBenchmark(("Update/" + name).c_str(), Update, kinds);
	return true;
}();
BENCHMARK(LibcRandom)->Name("Random/Libc");
BENCHMARK(GeneratorNext)->Name("Random/Generator");
BENCHMARK(DrawPass<StandardFireWork>)->Name("Draw/Standard");
BENCHMARK(DrawPass<Swirlie>)->Name("Draw/Swirlie");
BENCHMARK(DrawPass<Multi>)->Name("Draw/Multi");
BENCHMARK(DrawPass<Massive>)->Name("Draw/Massive");

}  // namespace

BENCHMARK_MAIN();
