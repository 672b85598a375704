#include "Kinds.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct KindCase {
	const char* name;
	std::function<std::unique_ptr<FireWork>(double gravity, BRect bounds)> build;
	uint32 sparksLow, sparksHigh;
	// Updates from the burst until the update that finds nothing burning, at the longest:
	// Standard and Swirlie: sparks burn at most 25 updates; the 26th finds them all out.
	// Massive: a spark burns at most 30 and sheds up to its last update a tail that burns at
	// most 7 more; the 38th finds nothing.
	// Multi: a spark burns at most 20; the 21st activates its row, which burns at most 10;
	// the 32nd finds nothing.
	int burning;
};

const KindCase kKinds[] = {
	{"Standard", [](double g, BRect b) { return Build<StandardFireWork>(g, b); }, 80, 200, 26},
	{"Swirlie", [](double g, BRect b) { return Build<Swirlie>(g, b); }, 30, 60, 26},
	{"Multi", [](double g, BRect b) { return Build<Multi>(g, b); }, 6, 10, 32},
	{"Massive", [](double g, BRect b) { return Build<Massive>(g, b); }, 6, 15, 38},
};

// What must hold of a firework at any moment of its life.
void ExpectWithinItsSlots(const FireWork& firework, const KindCase& kind)
{
	ASSERT_GE(firework.trailCount, 10u);
	ASSERT_LE(firework.trailCount, FireWork::kTrailSlots);
	ASSERT_GE(firework.sparkCount, kind.sparksLow);
	ASSERT_LE(firework.sparkCount, kind.sparksHigh);
	for (uint32 i = firework.sparkCount; i < FireWork::kSparkSlots; i++)
		ASSERT_EQ(firework.sparks[i], nullptr);
	if (auto* twoStage = dynamic_cast<const SuperFireWork*>(&firework)) {
		ASSERT_GE(twoStage->subSparkCount, 15u);
		ASSERT_LE(twoStage->subSparkCount, 30u);
		for (uint32 i = 0; i < SuperFireWork::kSubSparkRows; i++) {
			const bool usedRow = i < twoStage->sparkCount;
			for (uint32 j = usedRow ? twoStage->subSparkCount : 0;
				 j < SuperFireWork::kSubSparkSlots; j++)
				ASSERT_EQ(twoStage->subSparks[i][j], nullptr);
		}
	}
}

TEST(Life, EveryKindBurstsAndDiesWithinItsBoundAtAnySizeAndGravity)
{
	srandom(1234);
	const float heights[] = {90, 479, 599, 767, 863, 1023, 1199, 1, 2, 50, 1080, 2160};
	constexpr int kLives = 4;
	for (float height : heights) {
		// A view roughly 4:3, so that drawing covers every part of it.
		const BRect bounds(0, 0, std::max(1.f, std::round(height * 4 / 3)), height);
		TestCanvas canvas(int32(bounds.right) + 1, int32(bounds.bottom) + 1);
		for (const KindCase& kind : kKinds) {
			for (double gravity : {0.5, 1.0, 2.0, 0.3}) {
				for (int life = 0; life < kLives; life++) {
					auto firework = kind.build(gravity, bounds);
					ExpectWithinItsSlots(*firework, kind);
					// Rising ends on the first update whose velocity is below 0: update
					// floor(v / g) + 1 for a launch at v <= maxRiseSpeed, which ceil covers
					// whichever way the repeated subtraction rounds. Then at most 10 updates of
					// apex pause, the burst, and the kind's burning.
					const int bound = int(std::ceil(firework->maxRiseSpeed / gravity)) + 1 + 10 + 1
						+ kind.burning;
					bool burst = false;
					int updates = 0;
					while (firework->alive && updates <= bound) {
						firework->Update();
						updates++;
						burst = burst || firework->exploded;
						if (updates % 8 == 0)
							firework->Draw(canvas.View());
					}
					ExpectWithinItsSlots(*firework, kind);
					EXPECT_TRUE(burst) << kind.name << " at " << height << ", " << gravity;
					EXPECT_FALSE(firework->alive)
						<< kind.name << " at " << height << ", " << gravity;
					EXPECT_LE(updates, bound) << kind.name << " at " << height << ", " << gravity;
					EXPECT_FALSE(firework->exploded);
				}
			}
		}
	}
}

// A run as the saver makes one: a few fireworks of random kinds, relaunched when dead, drawn
// over the previous frames, with a fingerprint of every frame.
std::vector<uint64> Frames(uint32 seed, int32 width, int32 height, Canvas* last)
{
	srandom(seed);
	const BRect bounds(0, 0, float(width - 1), float(height - 1));
	auto launch = [&bounds]() { return kKinds[GetRandom(1, 4) - 1].build(1.0, bounds); };
	std::vector<std::unique_ptr<FireWork>> fireworks;
	for (int i = 0; i < 8; i++)
		fireworks.push_back(launch());
	TestCanvas canvas(width, height);
	std::vector<uint64> frames;
	for (int frame = 0; frame < 240; frame++) {
		for (auto& firework : fireworks) {
			if (firework->alive)
				firework->Update();
			else if (GetRandom(1, 10) == 1)
				firework = launch();
		}
		if (frame % 4 == 0)
			canvas.Clear();
		for (auto& firework : fireworks)
			firework->Draw(canvas.View());
		uint64 hash = 14695981039346656037ull;
		const Canvas& pixels = canvas.Pixels();
		for (size_t i = 0; i < size_t(width) * size_t(height); i++)
			hash = (hash ^ pixels.Pixels()[i]) * 1099511628211ull;
		frames.push_back(hash);
	}
	*last = canvas.Pixels();
	return frames;
}

TEST(Life, SameSeedAndSizeGiveIdenticalFrames)
{
	Canvas first;
	Canvas second;
	Canvas other;
	constexpr int32 kWidth = 240;
	constexpr int32 kHeight = 180;
	const std::vector<uint64> a = Frames(99, kWidth, kHeight, &first);
	const std::vector<uint64> b = Frames(99, kWidth, kHeight, &second);
	EXPECT_EQ(a, b);
	ASSERT_EQ(first.Width(), second.Width());
	const Canvas& firstFrame = first;
	const uint32* end = firstFrame.Pixels() + kWidth * kHeight;
	EXPECT_TRUE(std::equal(firstFrame.Pixels(), end, second.Pixels()));
	// Neither empty nor the same whatever the seed.
	EXPECT_TRUE(std::any_of(firstFrame.Pixels(), end, [](uint32 pixel) { return pixel != 0; }));
	EXPECT_NE(Frames(100, kWidth, kHeight, &other), a);
}

}  // namespace
