/*
 * Draws fireworks in hand-set states onto a small canvas and checks which pixels are lit in which
 * colour. Staged builds a firework and gives head, trail, sparks and second-stage particles a
 * colour each, so a test can tell from the colour alone what was drawn. A test then sets the
 * flags, fuses and positions it needs, calls Draw and reads the canvas. The cases cover the rising
 * rocket, the bursts of the single-stage and two-stage kinds, and a firework that is no longer
 * alive.
 */
#include "Kinds.h"
#include "ScriptedRandom.h"
#include "TestCanvas.h"

#include "fireworks/RotatingParticle.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Pixels = std::set<std::pair<int32, int32>>;

// BRect edges are inclusive, so this is 100 by 91 pixels, the size given to each canvas, and 90 is
// the last row.
constexpr BRect kSmallView(0, 0, 99, 90);
constexpr rgb_color kWhite = make_color(255, 255, 255);
constexpr rgb_color kGold = make_color(250, 200, 40);

// Every pixel of `pixels` lies in the box from (left, top) to (right, bottom).
bool Within(const Pixels& pixels, int32 left, int32 top, int32 right, int32 bottom)
{
	// An empty set passes, so callers also check that something is lit.
	for (auto [x, y] : pixels) {
		if (x < left || x > right || y < top || y > bottom)
			return false;
	}
	return true;
}

// A kind in the small view with its head at (50, 40) in red, one live trail particle at
// (10, 10) in green, and every spark and second-stage particle dead.
template <class Kind> std::unique_ptr<Kind> Staged()
{
	// The random source must already be scripted by the caller, because building a firework draws
	// numbers.
	auto firework = Build<Kind>(1.0, kSmallView);
	firework->x = 50;
	firework->y = 40;
	firework->SetColor(kRed);
	firework->trail[0]->fuse = 3;
	firework->trail[0]->SetLocation(10, 10);
	firework->trail[0]->SetColor(kGreen);
	for (uint32 i = 0; i < firework->sparkCount; i++) {
		// A fuse of 0 is a burnt-out particle; tests light the ones they want by raising it.
		firework->sparks[i]->fuse = 0;
		firework->sparks[i]->SetColor(kBlue);
	}
	// Decided at compile time because the single-stage kinds have no subSparks member to name.
	if constexpr (std::is_base_of_v<SuperFireWork, Kind>) {
		for (uint32 i = 0; i < firework->sparkCount; i++) {
			for (uint32 j = 0; j < firework->subSparkCount; j++) {
				firework->subSparks[i][j]->fuse = 0;
				firework->subSparks[i][j]->SetColor(kGold);
			}
		}
	}
	return firework;
}

struct RisingCase {
	const char* kind;
	std::function<std::unique_ptr<FireWork>()> build;
	std::function<void(const TestCanvas&)> checkHead;
	// Whether the head is still drawn at y = 90, the last row of the view. Below that row no kind
	// shows it.
	bool headOnTheBottomEdge;
};

TEST(Drawing, RisingRocketShowsItsHeadAndTrail)
{
	const RisingCase cases[] = {
		{"Standard", [] { return Staged<StandardFireWork>(); },
			[](const TestCanvas& canvas) {
				// The head's box starts at its position, so with corners (50, 40) and (52, 42) the
				// middle is (51, 41).
				EXPECT_EQ(canvas.At(51, 41), kRed.Pixel());
				EXPECT_TRUE(Within(canvas.LitIn(kRed), 50, 40, 52, 42));
			},
			true},
		{"Swirlie", [] { return Staged<Swirlie>(); },
			[](const TestCanvas& canvas) {
				EXPECT_EQ(canvas.At(52, 42), kRed.Pixel());
				EXPECT_TRUE(Within(canvas.LitIn(kRed), 50, 40, 54, 44));
				EXPECT_GE(canvas.LitIn(kRed).size(), 9u);
			},
			true},
		{"Massive", [] { return Staged<Massive>(); },
			[](const TestCanvas& canvas) {
				// A circle with a white dot in its middle.
				EXPECT_EQ(canvas.At(50, 40), kWhite.Pixel());
				EXPECT_TRUE(Within(canvas.LitIn(kWhite), 50, 40, 51, 41));
				// Unlike the box-shaped heads, the circle lies around the position, so red also
				// appears left of x = 50.
				EXPECT_EQ(canvas.At(49, 40), kRed.Pixel());
				EXPECT_EQ(canvas.At(52, 41), kRed.Pixel());
				EXPECT_TRUE(Within(canvas.LitIn(kRed), 48, 38, 53, 43));
			},
			false},
		{"Multi", [] { return Staged<Multi>(); },
			[](const TestCanvas& canvas) {
				// A star: the points of both triangles and their overlap.
				for (auto [x, y] : {std::pair{50, 42}, {50, 35}, {52, 37}, {48, 39}, {50, 40}})
					EXPECT_EQ(canvas.At(x, y), kRed.Pixel()) << x << ", " << y;
				EXPECT_TRUE(Within(canvas.LitIn(kRed), 47, 34, 53, 43));
				// A corner inside the bounding box but outside the star, which tells the star from
				// a filled box.
				EXPECT_NE(canvas.At(47, 42), kRed.Pixel());
			},
			false},
	};
	for (const RisingCase& c : cases) {
		// Must exist before build(), whose constructor draws random numbers.
		ScriptedRandom script;
		auto firework = c.build();
		TestCanvas canvas(100, 91);
		firework->Draw(canvas.View());
		c.checkHead(canvas);
		// The trail particle, of the kind's trail size.
		const int32 trailSize = firework->trail[0]->size;
		const Pixels trail = canvas.LitIn(kGreen);
		EXPECT_FALSE(trail.empty()) << c.kind;
		// A particle of size n covers n + 1 pixels each way: size 1 at (10, 10) reaches (11, 11).
		EXPECT_TRUE(Within(trail, 10, 10, 10 + trailSize, 10 + trailSize)) << c.kind;
		EXPECT_TRUE(canvas.LitIn(kBlue).empty()) << c.kind;  // no spark before the burst

		// On the bottom edge, as at launch, the two-stage kinds show only their trail.
		for (uint32 y : {90u, 95u}) {
			// Without this the head from the earlier draw would still be lit.
			canvas.Clear();
			firework->y = y;
			firework->Draw(canvas.View());
			// At 90 the flag decides; at 95 the head must be gone for each kind. The trail has not
			// moved, so its pixels must stay the same throughout.
			EXPECT_EQ(canvas.LitIn(kRed).empty(), !c.headOnTheBottomEdge || y > 90) << c.kind;
			EXPECT_TRUE(canvas.LitIn(kWhite).empty()) << c.kind;
			EXPECT_EQ(canvas.LitIn(kGreen), trail) << c.kind;
		}
	}
}

TEST(Drawing, SingleStageBurstShowsOnlyBurningSparks)
{
	ScriptedRandom script;
	auto standard = Staged<StandardFireWork>();
	standard->exploded = true;
	standard->sparks[0]->fuse = 4;
	standard->sparks[0]->SetLocation(20, 30);
	standard->sparks[1]->SetLocation(25, 30);  // burnt out
	TestCanvas canvas(100, 91);
	standard->Draw(canvas.View());
	// Compares the whole canvas, so it also shows that the head and the still burning trail
	// particle disappear once the firework has exploded.
	EXPECT_EQ(canvas.Lit(), (Pixels{{20, 30}}));

	auto swirlie = Staged<Swirlie>();
	swirlie->exploded = true;
	// The array holds plain Particle pointers; the cast is unchecked and relies on Swirlie filling
	// it with rotating ones.
	auto* spark = static_cast<RotatingParticle*>(swirlie->sparks[0]);
	spark->fuse = 4;
	spark->SetLocation(20, 30);
	// Kept well apart from the location (20, 30), so that drawing at the wrong one of the two
	// points fails the box check below.
	spark->drawX = 27;
	spark->drawY = 22;
	canvas.Clear();
	swirlie->Draw(canvas.View());
	EXPECT_FALSE(canvas.LitIn(kBlue).empty());
	EXPECT_TRUE(Within(canvas.Lit(), 27, 22, 28, 23));  // at the drawn point, size 1
}

TEST(Drawing, MassiveDrawsEachSparkBeforeItsTail)
{
	ScriptedRandom script;
	auto massive = Staged<Massive>();
	massive->exploded = true;
	Particle* spark = massive->sparks[0];
	spark->fuse = 5;
	spark->SetLocation(20, 20);
	Particle** row = massive->subSparks[0];
	row[0]->fuse = 2;
	row[0]->SetLocation(21, 21);  // over the spark's middle
	row[1]->fuse = 2;
	row[1]->SetLocation(30, 30);
	massive->subSparks[1][0]->fuse = 3;  // a tail whose spark has burnt out still shows
	massive->subSparks[1][0]->SetLocation(40, 40);
	TestCanvas canvas(100, 91);
	massive->Draw(canvas.View());
	// Gold here means the tail was painted after the spark; in the opposite order the spark's blue
	// would cover it. The next check shows that the rest of the spark is still there.
	EXPECT_EQ(canvas.At(21, 21), kGold.Pixel());
	EXPECT_EQ(canvas.At(20, 21), kBlue.Pixel());
	EXPECT_EQ(canvas.LitIn(kGold), (Pixels{{21, 21}, {30, 30}, {40, 40}}));
	EXPECT_TRUE(Within(canvas.LitIn(kBlue), 20, 20, 22, 22));
	// Neither the head nor the live trail particle is drawn after the burst.
	EXPECT_TRUE(canvas.LitIn(kRed).empty());
	EXPECT_TRUE(canvas.LitIn(kGreen).empty());
}

TEST(Drawing, MultiShowsASparkOrItsRowNeverBoth)
{
	ScriptedRandom script;
	auto multi = Staged<Multi>();
	multi->exploded = true;
	Particle* burning = multi->sparks[0];
	burning->fuse = 5;
	burning->SetLocation(20, 20);
	multi->subSparks[0][0]->fuse = 4;  // not shown while its spark burns
	multi->subSparks[0][0]->SetLocation(25, 25);
	multi->subSparks[1][0]->fuse = 4;  // the row of a burnt-out spark
	multi->subSparks[1][0]->SetLocation(30, 30);
	// A waiting particle stays hidden even though its spark has burnt out, so (35, 35) must be
	// missing from the gold pixels below.
	multi->subSparks[1][1]->fuse = Multi::kWaiting;
	multi->subSparks[1][1]->SetLocation(35, 35);
	TestCanvas canvas(100, 91);
	multi->Draw(canvas.View());
	EXPECT_FALSE(canvas.LitIn(kBlue).empty());
	// The spark has size 1 and so covers two pixels each way.
	EXPECT_TRUE(Within(canvas.LitIn(kBlue), 20, 20, 21, 21));
	EXPECT_EQ(canvas.LitIn(kGold), (Pixels{{30, 30}}));
}

TEST(Drawing, DeadFireworkShowsNothing)
{
	const std::function<std::unique_ptr<FireWork>()> kinds[] = {
		[] { return Staged<StandardFireWork>(); },
		[] { return Staged<Swirlie>(); },
		[] { return Staged<Multi>(); },
		[] { return Staged<Massive>(); },
	};
	for (const auto& build : kinds) {
		// The alive flag has to stop drawing on both paths, the rising rocket and the burst.
		for (bool exploded : {false, true}) {
			ScriptedRandom script;
			auto firework = build();
			firework->alive = false;
			firework->exploded = exploded;
			// Keeps a spark burning, so that its fuse cannot be the reason why it is not drawn.
			firework->sparks[0]->fuse = 5;
			TestCanvas canvas(100, 91);
			firework->Draw(canvas.View());
			EXPECT_TRUE(canvas.Lit().empty());
		}
	}
}

}  // namespace
