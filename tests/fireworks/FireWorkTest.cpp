/*
 * Drives a rocket through construction, flight, apex pause and trail drawing with scripted random
 * draws, then compares its fields, recorded draws and lit pixels with exact values. Each test
 * creates its ScriptedRandom before the rocket, because the constructor already draws. Draws with
 * no scripted value come out at the low end of their range, so an unscripted rocket is fully
 * predictable. Tests that care about one update clear the recorded calls after construction, then
 * script just the draws of that update. Velocities point up when positive, while y grows
 * downwards.
 */
#include "ResetCalls.h"
#include "ScriptedRandom.h"
#include "TestCanvas.h"

#include "fireworks/FireWork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Calls = std::vector<ScriptedRandom::Call>;

constexpr rgb_color kNone = make_color(0, 0, 0, 0);
constexpr rgb_color kRed = make_color(255, 0, 0);
constexpr rgb_color kGreen = make_color(0, 255, 0);

// A plain rocket that counts its burst hook's calls.
class ProbeFireWork : public FireWork {
public:
	ProbeFireWork(BRect bounds, double gravity, uint32 trailSize = 0)
		: FireWork(bounds, trailSize, gravity, kNone, kNone, kNone)
	{
	}
	// Leaves the exploded flag alone, so a probe past its apex keeps calling this hook on every
	// update and the count shows when the calls began.
	void DoExplosion() override { explosions++; }

	int explosions = 0;
};

// Every draw of the FireWork constructor, in order, for a launch speed drawn from
// [speedLow, speedHigh] and a start x drawn as an offset 0..xSpan.
Calls LaunchCalls(uint32 speedLow, uint32 speedHigh, uint32 xSpan)
{
	// All 30 trail particles are reset whatever trailCount comes out as. With five draws per reset
	// that makes 5 + 1 + 150 + 5 = 161 draws, and scripts for later draws must fill every earlier
	// place.
	Calls calls = ResetCalls();  // the rocket's own Particle part
	calls.push_back({10, 30});   // trailCount
	for (int i = 0; i < 30; i++) {
		for (const auto& call : ResetCalls())
			calls.push_back(call);
	}
	calls.push_back({1, 10});  // apexDelay
	calls.push_back({speedLow, speedHigh});
	calls.push_back({0, 5});      // velocityX
	calls.push_back({1, 2});      // its sign
	calls.push_back({0, xSpan});  // x, as an offset from the left margin
	return calls;
}

// The literal climb rule: trunc(v - k * g) summed over k while v - k * g >= 0.
double ClimbOf(uint32 speed, double gravity)
{
	// Needs a gravity above zero, or the loop would not end. Each step is truncated before it is
	// added: speed 2 at gravity 0.5 gives 2 + 1 + 1 + 0 + 0 = 4, not 5.
	double climb = 0;
	for (int k = 0; speed - k * gravity >= 0; k++)
		climb += std::trunc(speed - k * gravity);
	return climb;
}

TEST(FireWork, LaunchFollowsTheHeightTableAndTheGravity)
{
	// The speed columns follow from the factor: 9.5 at gravity 2 gives 9.5 * 5.7 = 54.15, cut to
	// 54, and the slowest launch is three quarters of that, 40.5 cut to 40. The x columns keep a
	// sixteenth of the width free on both sides: 1023 / 16 is 63 after truncation, and 1023 * 15 /
	// 16 is 959.
	struct Case {
		BRect bounds;
		double gravity;
		double heightFactor;
		uint32 maxRiseSpeed, speedLow;
		uint32 xLow, xHigh;
	} cases[] = {
		{BRect(0, 0, 1023, 767), 1.0, 9.5, 38, 28, 63, 959},
		{BRect(0, 0, 1023, 767), 2.0, 9.5, 54, 40, 63, 959},
		{BRect(0, 0, 1023, 767), 0.5, 9.5, 27, 20, 63, 959},
		{BRect(0, 0, 639, 479), 1.0, 7.5, 30, 22, 39, 599},
		{BRect(0, 0, 99, 90), 1.0, 3.0, 12, 9, 6, 92},
		{BRect(0, 0, 799, 599), 2.0, 8.5, 48, 36, 49, 749},
		{BRect(0, 0, 1151, 863), 1.0, 10.25, 41, 30, 71, 1079},
		{BRect(0, 0, 1279, 1023), 2.0, 11.2, 63, 47, 79, 1199},
		{BRect(0, 0, 1599, 1199), 0.5, 12.0, 34, 25, 99, 1499},
		{BRect(10, 20, 1033, 787), 1.0, 9.5, 38, 28, 73, 969},  // only the height counts
	};
	for (const Case& c : cases) {
		for (bool fastest : {false, true}) {
			ScriptedRandom script;
			// The slow pass scripts nothing and so gets the low end of both ranges. The fast pass
			// has to fill the 156 draws before the launch values to reach the speed and the x
			// offset.
			if (fastest) {
				script.Then({5, 0, 1, 1, 1, 10});
				for (int i = 0; i < 30; i++)
					script.Then({5, 0, 1, 1, 1});
				script.Then({1, c.maxRiseSpeed, 0, 1, c.xHigh - c.xLow});
			}
			ProbeFireWork rocket(c.bounds, c.gravity);
			EXPECT_EQ(script.Calls(), LaunchCalls(c.speedLow, c.maxRiseSpeed, c.xHigh - c.xLow))
				<< c.bounds.bottom << " at " << c.gravity;
			EXPECT_EQ(rocket.heightFactor, c.heightFactor);
			EXPECT_EQ(rocket.maxRiseSpeed, c.maxRiseSpeed);
			EXPECT_EQ(rocket.velocityY, fastest ? c.maxRiseSpeed : c.speedLow);
			EXPECT_EQ(rocket.x, fastest ? c.xHigh : c.xLow);
			EXPECT_EQ(rocket.y, uint32(c.bounds.bottom));
		}
	}
}

TEST(FireWork, NewRocketIsSetUpForItsFlight)
{
	ScriptedRandom script;
	script.Then({5, 0, 1, 1, 1, 17});
	for (int i = 0; i < 30; i++)
		script.Then({9, 2, 2, 2, 2});
	// The values are apexDelay, speed, sideways speed, its sign and the x offset. A sign draw of 2
	// means negative, so 5 becomes -5, and the offset 100 is added to the left margin of 63 to
	// give 163.
	script.Then({7, 30, 5, 2, 100});
	ProbeFireWork rocket(BRect(0, 0, 1023, 767), 1.0, 2);
	// Shows that the constructor makes at least as many draws as were scripted, so none of the
	// values above is left over.
	EXPECT_EQ(script.Unused(), 0u);
	EXPECT_EQ(rocket.trailCount, 17u);
	EXPECT_EQ(rocket.apexDelay, 7);
	EXPECT_EQ(rocket.velocityY, 30);
	EXPECT_EQ(rocket.velocityX, -5);
	EXPECT_EQ(rocket.x, 163u);
	EXPECT_EQ(rocket.size, 0);
	EXPECT_EQ(rocket.sparkCount, 0u);
	EXPECT_EQ(rocket.trailOffset, 0);
	EXPECT_TRUE(rocket.alive);
	EXPECT_FALSE(rocket.exploded);
	for (Particle* particle : rocket.trail) {
		ASSERT_NE(particle, nullptr);
		EXPECT_EQ(particle->fuse, 0);  // dead until the first re-emission
		EXPECT_EQ(particle->size, 2);
		EXPECT_EQ(particle->x, 0u);
		EXPECT_EQ(particle->y, 0u);
	}
}

TEST(FireWork, GravityThatIsNotAPositiveNumberRunsAsOne)
{
	// NaN is in the list because it compares false with everything, so a plain test for zero or
	// less would let it through. Infinity is positive but must fall back as well.
	for (double gravity : {0.0, -1.0, -0.0, double(NAN), double(INFINITY), -double(INFINITY)}) {
		ScriptedRandom script;
		ProbeFireWork rocket(BRect(0, 0, 1023, 767), gravity);
		EXPECT_EQ(rocket.gravity, 1.0) << gravity;
		EXPECT_EQ(rocket.maxRiseSpeed, 38u) << gravity;
	}
}

TEST(FireWork, FastestLaunchClimbsAboutTheViewHeight)
{
	// Where the table and the three formulas leave the choice, the fastest launch is the one
	// whose climb comes closest to the height.
	struct Case {
		// The first group uses heights outside the table, where even the three formula gravities
		// leave the speed open. The second uses table heights with gravities that have no formula.
		std::vector<int64> heights;
		std::vector<double> gravities;
	} cases[] = {
		{{0, 1, 2, 50, 1080, 2160}, {0.5, 1.0, 2.0, 0.25, 0.3, 3.0}},
		{{90, 479, 599, 767, 863, 1023, 1199}, {0.25, 0.3, 3.0}},
	};
	for (const Case& c : cases) {
		for (int64 h : c.heights) {
			for (double gravity : c.gravities) {
				ScriptedRandom script;
				ProbeFireWork rocket(BRect(0, 0, 640, float(h)), gravity);
				const uint32 v = rocket.maxRiseSpeed;
				// The climb grows with the speed, so beating both neighbours is enough to be the
				// closest. For height 1080 at gravity 1, speed 46 climbs 1081 and misses by 1,
				// while 45 misses by 45 and 47 by 48.
				const double miss = std::abs(ClimbOf(v, gravity) - double(h));
				EXPECT_LE(miss, std::abs(ClimbOf(v + 1, gravity) - double(h)))
					<< h << " at " << gravity;
				// The speed is unsigned, so v - 1 at zero would wrap to a huge launch speed.
				if (v > 0) {
					EXPECT_LE(miss, std::abs(ClimbOf(v - 1, gravity) - double(h)))
						<< h << " at " << gravity;
				}
				EXPECT_LE(miss, 0.1 * double(h) + 2) << h << " at " << gravity;
			}
		}
	}
}

TEST(FireWork, DerivedFactorGivesTheSpeedThroughTheGravityFormula)
{
	// For these heights the factor is worked back from the chosen speed, so the product is a whole
	// number up to rounding. A table factor need not be: 9.5 * 5.7 is 54.15.
	struct Case {
		double gravity;
		double speedPerFactor;
	} cases[] = {{1.0, 4.0}, {2.0, 5.7}, {0.5, 2.915}};
	for (const Case& c : cases) {
		for (float h : {1.f, 50.f, 1080.f, 2160.f}) {
			ScriptedRandom script;
			ProbeFireWork rocket(BRect(0, 0, 640, h), c.gravity);
			EXPECT_NEAR(rocket.heightFactor * c.speedPerFactor, rocket.maxRiseSpeed, 1e-6)
				<< h << " at " << c.gravity;
		}
	}
	// The largest speed for 1080 lines at gravity 1: 46 climbs 1081.
	ScriptedRandom script;
	ProbeFireWork rocket(BRect(0, 0, 1919, 1080), 1.0);
	EXPECT_EQ(rocket.heightFactor, 11.5);
	EXPECT_EQ(rocket.maxRiseSpeed, 46u);
}

TEST(FireWork, DegenerateBoundsStillLaunch)
{
	const BRect cases[] = {
		BRect(0, 0, 0, 0),
		BRect(0, 0, -1, -1),  // no pixels
		BRect(50, 50, 10, 10),
		BRect(-500, -300, -100, -10),
		BRect(NAN, NAN, NAN, NAN),
		BRect(0, 0, 1e30f, 1e30f),
	};
	for (const BRect& bounds : cases) {
		ScriptedRandom script;
		script.Then({5, 0, 1, 1, 1, 10});
		for (int i = 0; i < 30; i++)
			script.Then({5, 0, 1, 1, 1});
		ProbeFireWork rocket(bounds, 1.0);
		EXPECT_LE(rocket.velocityY, rocket.maxRiseSpeed);
		// The cap turns a rocket that never reaches its burst into a failed expectation instead of
		// an endless loop.
		for (int update = 0; update < 1000 && rocket.explosions == 0; update++)
			rocket.Update();
		EXPECT_GT(rocket.explosions, 0) << bounds.left << " " << bounds.bottom;
	}
}

TEST(FireWork, ApexPauseDelaysTheFirstBurstCall)
{
	struct Case {
		// Gravity is taken off once per update, so speed 30 at gravity 1 stands at 0 after update
		// 30 and first goes negative in update 31.
		double speed, gravity;
		int32 apexDelay;
		int firstNegative;  // the update that first ends with velocityY below 0
	} cases[] = {
		{30, 1.0, 3, 31},
		{30, 1.0, 0, 31},
		{2, 0.5, 1, 5},  // update 4 ends at exactly 0 and does not count
		{0, 2.0, 10, 1},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		ProbeFireWork rocket(BRect(0, 0, 1023, 767), c.gravity);
		rocket.velocityY = c.speed;
		rocket.apexDelay = c.apexDelay;
		// The pause starts counting in the very update that turns the speed negative. With 31 and
		// a delay of 3, updates 31 to 33 count down to 0 and update 34 makes the first call; with
		// no delay update 31 makes it.
		const int firstBurst = c.firstNegative + c.apexDelay;
		for (int update = 1; update <= firstBurst + 2; update++) {
			rocket.Update();
			const int countedDown = std::max(0, update - c.firstNegative + 1);
			EXPECT_EQ(rocket.apexDelay, std::max(0, c.apexDelay - countedDown))
				<< "update " << update;
			EXPECT_EQ(rocket.explosions, std::max(0, update - firstBurst + 1))
				<< "update " << update;
		}
	}
}

TEST(FireWork, RocketMovesEveryUpdateWithItsOwnVelocity)
{
	ScriptedRandom script;
	ProbeFireWork rocket(BRect(0, 0, 1023, 767), 1.0);
	rocket.x = 500;
	rocket.velocityX = -3.5;
	rocket.velocityY = 30.5;
	// The move uses the speed from before gravity acts and drops its fraction: 767 - 30 = 737 and
	// 500 - 3 = 497. The speed itself keeps the fraction, so the next step is 29, down to 708.
	rocket.Update();
	EXPECT_EQ(rocket.y, 737u);
	EXPECT_EQ(rocket.x, 497u);
	EXPECT_EQ(rocket.velocityY, 29.5);
	EXPECT_EQ(rocket.velocityX, -3.5);
	rocket.fuse = 0;  // the rocket's fuse means nothing
	rocket.Update();
	EXPECT_EQ(rocket.y, 708u);
}

TEST(FireWork, DeadTrailParticleIsReEmittedOnAThreeAtTheNewPosition)
{
	ScriptedRandom script;
	ProbeFireWork rocket(BRect(0, 0, 1023, 767), 1.0);
	ASSERT_EQ(rocket.trailCount, 10u);
	rocket.x = 500;
	rocket.velocityX = 2;
	rocket.velocityY = 30;
	rocket.trail[1]->fuse = 4;
	rocket.trail[1]->SetVelocity(1, 1);
	const uint32 liveX = rocket.trail[1]->x;
	script.ClearCalls();
	// A 3 re-emits slot 0, the next five values feed its reset, and the last is the offset added
	// to the lower trail speed: 7 + 4 = 11.
	script.Then({3, 7, 1, 2, 2, 1, 4});

	rocket.Update();
	Calls expected = {{1, 10}};
	for (const auto& call : ResetCalls())
		expected.push_back(call);
	expected.push_back({0, 7});  // the rocket now rises at 29: speeds 7..14
	for (int i = 2; i < 10; i++)
		expected.push_back({1, 10});  // the live particle draws nothing
	EXPECT_EQ(script.Calls(), expected);

	const Particle* emitted = rocket.trail[0];
	EXPECT_EQ(emitted->x, 502u);  // not moved in the update that re-emits it
	EXPECT_EQ(emitted->y, 737u);
	EXPECT_EQ(emitted->fuse, 7);
	EXPECT_EQ(emitted->velocityX, -2);
	EXPECT_EQ(emitted->velocityY, 11);
	EXPECT_EQ(rocket.trail[1]->fuse, 3);
	EXPECT_EQ(rocket.trail[1]->x, liveX + 1);
	EXPECT_EQ(rocket.trail[2]->fuse, 0);  // a draw other than 3 leaves it dead
}

TEST(FireWork, TrailSpeedOfAFallingRocketIsDrawnBetweenItsBoundsInOrder)
{
	struct Case {
		double velocityAfterMove;
		// The bounds are a quarter and a half of the rocket's speed, both truncated towards zero.
		// For 29 they are 7 and 14, a span of 7; for -3 they are 0 and -1, a span of 1.
		uint32 span;  // the offset range drawn
		uint32 scripted;
		double trailSpeed;
	} cases[] = {
		{29, 7, 0, 7},                    // rising: bounds 7 and 14 in order
		{29, 7, 7, 14}, {-10, 3, 0, -5},  // falling: -2 and -5, taken as [-5, -2]
		{-10, 3, 3, -2}, {-3, 1, 0, -1},  // 0 and -1 straddle zero
		{-3, 1, 1, 0}, {-1, 0, 0, 0},
		{-1e30, 0, 0, -4611686018427387904.0},  // saturated, never undefined
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		ProbeFireWork rocket(BRect(0, 0, 1023, 767), 1.0);
		// Gravity takes off 1 before the trail speed is drawn, so the start value is one higher
		// than the speed under test.
		rocket.velocityY = c.velocityAfterMove + 1;
		script.ClearCalls();
		script.Then({3, 5, 0, 1, 1, 1, c.scripted});
		rocket.Update();
		ASSERT_GE(script.Calls().size(), 7u);
		EXPECT_EQ(script.Calls()[6], (ScriptedRandom::Call{0, c.span})) << c.velocityAfterMove;
		EXPECT_EQ(rocket.trail[0]->velocityY, c.trailSpeed) << c.velocityAfterMove;
	}
}

TEST(FireWork, TrailBeyondItsCountIsNeverTouched)
{
	ScriptedRandom script;
	ProbeFireWork rocket(BRect(0, 0, 99, 90), 1.0);
	ASSERT_EQ(rocket.trailCount, 10u);
	// Slot 10 is the first one past a trailCount of 10. It gets a burning fuse and a visible
	// place, so that any update or drawing of it would show.
	Particle* beyond = rocket.trail[10];
	beyond->fuse = 5;
	beyond->x = 20;
	beyond->y = 20;
	beyond->SetColor(kGreen);
	rocket.Update();
	EXPECT_EQ(beyond->fuse, 5);
	EXPECT_EQ(beyond->x, 20u);

	// The ten counted slots are still dead, since their unscripted draws give 1 and not 3. A lit
	// pixel could only come from the extra slot.
	TestCanvas canvas(100, 91);
	rocket.DrawWithoutMain(canvas.View());
	EXPECT_TRUE(canvas.Lit().empty());
}

TEST(FireWork, TrailIsDrawnOnlyWhileAliveAndNotBurst)
{
	struct Case {
		bool alive, exploded, trailShown;
	} cases[] = {{true, false, true}, {true, true, false}, {false, false, false},
		{false, true, false}};
	for (const Case& c : cases) {
		ScriptedRandom script;
		ProbeFireWork rocket(BRect(0, 0, 99, 90), 1.0);
		rocket.x = 50;
		rocket.y = 50;
		rocket.SetColor(kRed);
		Particle* live = rocket.trail[3];
		live->fuse = 2;
		live->x = 10;
		live->y = 11;
		live->SetColor(kGreen);
		rocket.trail[4]->x = 12;  // dead, so never drawn
		rocket.trail[4]->SetColor(kGreen);
		rocket.alive = c.alive;
		rocket.exploded = c.exploded;

		TestCanvas canvas(100, 91);
		rocket.FireWork::Draw(canvas.View());
		EXPECT_EQ(canvas.LitIn(kGreen).count({10, 11}), c.trailShown ? 1u : 0u);
		EXPECT_LE(canvas.LitIn(kGreen).size(), 1u);
		// The plain rocket draws its head whatever its state.
		EXPECT_EQ(canvas.LitIn(kRed), (std::set<std::pair<int32, int32>>{{50, 50}}));
	}
}

}  // namespace
