// The rasterizer against the floor of what a frame can cost: a whole-frame fill beside memset of
// the same buffer, and the many tiny ellipses that fireworks draw.
#include <graphics/Canvas.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;

void FullFrameMemset(benchmark::State& state)
{
	std::vector<uint32> pixels(size_t(kWidth) * kHeight);
	for (auto _ : state) {
		std::memset(pixels.data(), 0, pixels.size() * sizeof(uint32));
		benchmark::DoNotOptimize(pixels.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64(pixels.size() * sizeof(uint32)));
}
BENCHMARK(FullFrameMemset);

// Black is the saver's clear; a colour whose bytes differ takes the word-filling path.
void FullFrameFillRect(benchmark::State& state)
{
	Canvas canvas(kWidth, kHeight);
	const uint32 color = uint32(state.range(0));
	for (auto _ : state) {
		canvas.FillRect(BRect(0, 0, kWidth - 1, kHeight - 1), color);
		benchmark::DoNotOptimize(canvas.Pixels());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64(kWidth) * kHeight * int64(sizeof(uint32)));
}
BENCHMARK(FullFrameFillRect)->Arg(0x000000)->Arg(0x3050f0);

// Particles of sizes 0 to 2 (1 to 3 pixels across) spread over the frame, a few off its edges.
void ParticleEllipses(benchmark::State& state)
{
	Canvas canvas(kWidth, kHeight);
	std::mt19937 random(7);
	std::uniform_int_distribution<int32> x(-4, kWidth + 4), y(-4, kHeight + 4), size(0, 2);
	std::vector<BRect> particles(size_t(state.range(0)));
	for (BRect& rect : particles) {
		const float left = float(x(random)), top = float(y(random)), extent = float(size(random));
		rect = BRect(left, top, left + extent, top + extent);
	}
	for (auto _ : state) {
		for (const BRect& rect : particles)
			canvas.FillEllipse(rect, 0xffd040);
		benchmark::DoNotOptimize(canvas.Pixels());
		canvas.TakeDirty();
	}
	state.SetItemsProcessed(state.iterations() * int64(particles.size()));
}
BENCHMARK(ParticleEllipses)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
