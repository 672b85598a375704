/*
 * Checks the four firework kinds, Standard, Swirlie, Multi and Massive, against exact draw
 * sequences and the particle state that results. The first tests cover the speed rules,
 * construction and the burst; the later ones step single sparks through their life. The first
 * DoExplosion call on a fresh firework starts the burst, and later calls advance it by one update.
 * Tests therefore burst first, then overwrite fuses, places and speeds to isolate one spark or
 * row. Since unscripted draws yield the low end of their range, counts and fuses stay predictable.
 */
#include "Kinds.h"
#include "ResetCalls.h"
#include "ScriptedRandom.h"

#include "fireworks/RotatingParticle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Calls = std::vector<ScriptedRandom::Call>;
using Speeds = std::pair<double, double>;

// The added calls must not be the target list itself, because a vector cannot insert a range of
// its own elements.
void Append(Calls* calls, const Calls& more)
{
	calls->insert(calls->end(), more.begin(), more.end());
}

// The draws of a colouring in mode 2, for a firework with `rows` rows of second-stage particles.
Calls SingleColourCalls(uint32 rows)
{
	// The list length depends on the rows alone: a single-stage kind makes 6 draws, and a Multi
	// with 6 rows makes 12.
	Calls calls = {{140, 255}, {140, 255}, {140, 255}, {1, 3}, {1, 3}, {1, 3}};
	for (uint32 i = 0; i < rows; i++)
		calls.push_back({1, 3});
	return calls;
}

TEST(Kinds, SpeedRulesOfTheBurst)
{
	// Swirlie, Massive and Multi want the larger speed to be at least 1.5 times the smaller, and
	// otherwise replace the smaller by a quarter of the larger: 5 and 4 become 5 and 1.25. On a
	// tie the first one is cut, so 4 and 4 become 1 and 4. In the Standard rows, two draws above 6
	// both become 6.
	struct Case {
		const char* kind;
		std::function<Speeds()> rule;
		uint32 low, high;
		uint32 first, second;
		Speeds expected;
	} cases[] = {
		{"Standard", StandardFireWork::BurstSpeeds, 1, 10, 7, 9, {6, 6}},
		{"Standard", StandardFireWork::BurstSpeeds, 1, 10, 7, 7, {6, 6}},
		{"Standard", StandardFireWork::BurstSpeeds, 1, 10, 7, 6, {7, 6}},
		{"Standard", StandardFireWork::BurstSpeeds, 1, 10, 10, 3, {10, 3}},
		{"Standard", StandardFireWork::BurstSpeeds, 1, 10, 6, 10, {6, 10}},
		{"Swirlie", Swirlie::BurstSpeeds, 2, 9, 4, 4, {1, 4}},
		{"Swirlie", Swirlie::BurstSpeeds, 2, 9, 5, 4, {5, 1.25}},
		{"Swirlie", Swirlie::BurstSpeeds, 2, 9, 4, 5, {1.25, 5}},
		{"Swirlie", Swirlie::BurstSpeeds, 2, 9, 6, 4, {6, 4}},  // exactly 1.5 changes nothing
		{"Swirlie", Swirlie::BurstSpeeds, 2, 9, 9, 2, {9, 2}},
		{"Swirlie", Swirlie::BurstSpeeds, 2, 9, 9, 7, {9, 2.25}},
		{"Massive", Massive::BurstSpeeds, 5, 15, 5, 5, {1.25, 5}},
		{"Massive", Massive::BurstSpeeds, 5, 15, 12, 10, {12, 3}},
		{"Massive", Massive::BurstSpeeds, 5, 15, 15, 10, {15, 10}},
		{"Multi", Multi::BurstSpeeds, 2, 9, 3, 4, {1, 4}},
		{"Multi", Multi::BurstSpeeds, 2, 9, 2, 3, {2, 3}},
		{"Multi", Multi::BurstSpeeds, 2, 9, 9, 6, {9, 6}},
	};
	for (const Case& c : cases) {
		ScriptedRandom script({c.first, c.second});
		EXPECT_EQ(c.rule(), c.expected) << c.kind << " " << c.first << ", " << c.second;
		// Both speeds are drawn once and then adjusted, never drawn again. A redraw would shift
		// every later value of a script.
		EXPECT_EQ(script.Calls(), (Calls{{c.low, c.high}, {c.low, c.high}})) << c.kind;
	}
}

TEST(Kinds, ConstructorsMakeSparksAtTheLaunchPointThenColour)
{
	struct Case {
		const char* kind;
		std::function<std::unique_ptr<FireWork>()> build;
		Calls sparkCountCall;
		Calls sparkCalls;  // per spark
		bool rows;
		// For Massive and Multi, sparkSize and sparkFuse describe the first stage and subSparkFuse
		// the second. Kinds without rows leave the last value unused.
		int32 sparkSize, sparkFuse, headSize, trailOffset, subSparkFuse;
	} cases[] = {
		{"Standard", [] { return Build<StandardFireWork>(); }, {{80, 200}}, ResetCalls(), false, 0,
			0, 2, 0, 0},
		{"Swirlie", [] { return Build<Swirlie>(); }, {{30, 60}}, {}, false, 1, 5, 4, 2, 0},
		{"Multi", [] { return Build<Multi>(); }, {{6, 10}}, ResetCalls(), true, 1, 0, 0, 0, 999},
		{"Massive", [] { return Build<Massive>(); }, {{6, 15}}, ResetCalls(), true, 2, 0, 0, 0, 0},
	};
	// A rotating spark resets as a particle, then as itself.
	Calls rotating = ResetCalls();
	Append(&rotating, ResetCalls());
	Append(&rotating, {{1, 359}, {1, 2}});
	cases[1].sparkCalls = rotating;

	for (const Case& c : cases) {
		ScriptedRandom script;
		size_t rocketDraws = 0;
		{
			// A bare rocket is built only to count its draws. That count is the offset at which
			// the draws of the kind begin, so this test need not repeat the launch sequence.
			FireWork rocket(kViewBounds, 0, 1.0, kRed, kGreen, kBlue);
			rocketDraws = script.Calls().size();
		}
		script.ClearCalls();
		auto firework = c.build();
		// The FireWork part draws as a rocket alone does; what follows is the kind's.
		const Calls calls(script.Calls().begin() + rocketDraws, script.Calls().end());
		Calls expected;
		Append(&expected, c.sparkCountCall);
		for (uint32 i = 0; i < firework->sparkCount; i++)
			Append(&expected, c.sparkCalls);
		uint32 rows = 0;
		if (c.rows) {
			// The cast relies on the rows flag, which the table sets for Multi and Massive alone.
			auto* twoStage = static_cast<SuperFireWork*>(firework.get());
			rows = twoStage->sparkCount;
			// The row length is drawn once, after all sparks exist, and shared by all rows. An
			// unscripted Multi has 6 rows of 15, so 90 second-stage particles are reset before any
			// colouring.
			expected.push_back({15, 30});
			for (uint32 i = 0; i < rows * twoStage->subSparkCount; i++)
				Append(&expected, ResetCalls());
			for (uint32 i = 0; i < rows; i++) {
				for (uint32 j = 0; j < twoStage->subSparkCount; j++) {
					const Particle* particle = twoStage->subSparks[i][j];
					EXPECT_EQ(particle->fuse, c.subSparkFuse) << c.kind;
					EXPECT_EQ(particle->size, 0) << c.kind;
					EXPECT_EQ(particle->x, firework->x) << c.kind;
				}
			}
		}
		Append(&expected, SingleColourCalls(rows));
		EXPECT_EQ(calls, expected) << c.kind;

		EXPECT_EQ(firework->size, c.headSize) << c.kind;
		EXPECT_EQ(firework->trailOffset, c.trailOffset) << c.kind;
		for (uint32 i = 0; i < firework->sparkCount; i++) {
			EXPECT_EQ(firework->sparks[i]->size, c.sparkSize) << c.kind;
			EXPECT_EQ(firework->sparks[i]->fuse, c.sparkFuse) << c.kind;
			EXPECT_EQ(firework->sparks[i]->x, firework->x) << c.kind;
			EXPECT_EQ(firework->sparks[i]->y, firework->y) << c.kind;
		}
		// Slots past sparkCount stay null, so loops over the sparks must stop at the count and not
		// at the array size.
		for (uint32 i = firework->sparkCount; i < FireWork::kSparkSlots; i++)
			EXPECT_EQ(firework->sparks[i], nullptr) << c.kind;
	}
}

TEST(Kinds, StandardWithTwoHundredSparksFillsEverySlot)
{
	ScriptedRandom script;
	script.Then({5, 0, 1, 1, 1, 10});
	for (int i = 0; i < 30; i++)
		script.Then({5, 0, 1, 1, 1});
	// The first five values finish the launch, and the sixth is the spark count at the top of its
	// range.
	script.Then({1, 28, 0, 1, 0, 200});
	auto standard = Build<StandardFireWork>();
	ASSERT_EQ(standard->sparkCount, 200u);
	for (Particle* spark : standard->sparks)
		EXPECT_NE(spark, nullptr);
}

TEST(Kinds, BurstSendsEverySparkFromTheRocketWithSignsAndFuse)
{
	struct Case {
		const char* kind;
		std::function<std::unique_ptr<FireWork>()> build;
		Calls speedCalls;
		// A sign draw of 2 negates its speed. Standard takes 3 and 8 with signs 2 and 1, giving -3
		// and 8. Multi draws 3 and 4, which its speed rule turns into 1 and 4, and signs 2 and 2
		// make them -1 and -4.
		std::vector<uint32> script;  // speeds, two signs, the reset, the fuse
		double velocityX, velocityY;
		uint32 fuseLow, fuseHigh;
		int32 fuse;
	} cases[] = {
		{"Standard", [] { return Build<StandardFireWork>(); }, {{1, 10}, {1, 10}},
			{3, 8, 2, 1, 9, 2, 2, 2, 2, 25}, -3, 8, 10, 25, 25},
		{"Swirlie", [] { return Build<Swirlie>(); }, {{2, 9}, {2, 9}},
			{9, 2, 1, 2, 9, 2, 2, 2, 2, 100, 2, 15}, 9, -2, 15, 25, 15},
		{"Multi", [] { return Build<Multi>(); }, {{2, 9}, {2, 9}}, {3, 4, 2, 2, 9, 2, 2, 2, 2, 12},
			-1, -4, 5, 20, 12},
		{"Massive", [] { return Build<Massive>(); }, {{5, 15}, {5, 15}},
			{15, 10, 1, 1, 9, 2, 2, 2, 2, 30}, 15, 10, 15, 30, 30},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		auto firework = c.build();
		firework->x = 400;
		firework->y = 300;
		// A Swirlie spark draws an angle and a direction on top of the five particle draws. This
		// moves its fuse draw two places back in the script.
		const size_t resetDraws = std::string(c.kind) == "Swirlie" ? 7 : 5;
		script.ClearCalls();
		for (uint32 value : c.script)
			script.Then({value});
		firework->DoExplosion();
		EXPECT_TRUE(firework->exploded) << c.kind;
		EXPECT_TRUE(firework->alive) << c.kind;

		Calls first = c.speedCalls;
		Append(&first, {{1, 2}, {1, 2}});
		Append(&first, ResetCalls());
		if (resetDraws == 7)
			Append(&first, {{1, 359}, {1, 2}});
		first.push_back({c.fuseLow, c.fuseHigh});
		// Every spark must use the same number of draws, and the second stage none at all. An
		// unscripted Standard makes 10 draws for each of 80 sparks, 800 in total.
		ASSERT_EQ(script.Calls().size(), first.size() * firework->sparkCount) << c.kind;
		EXPECT_EQ(Calls(script.Calls().begin(), script.Calls().begin() + first.size()), first)
			<< c.kind;

		const Particle* spark = firework->sparks[0];
		// The velocities are drawn before the reset in the sequence, yet must still hold once the
		// burst is done.
		EXPECT_EQ(spark->velocityX, c.velocityX) << c.kind;
		EXPECT_EQ(spark->velocityY, c.velocityY) << c.kind;
		EXPECT_EQ(spark->fuse, c.fuse) << c.kind;
		for (uint32 i = 0; i < firework->sparkCount; i++) {
			// At the burst point, not moved in the burst update.
			EXPECT_EQ(firework->sparks[i]->x, 400u) << c.kind;
			EXPECT_EQ(firework->sparks[i]->y, 300u) << c.kind;
		}
		if (resetDraws == 7) {
			const auto* rotating = static_cast<const RotatingParticle*>(spark);
			EXPECT_EQ(rotating->angle, 100);
			EXPECT_EQ(rotating->direction, 2);
			EXPECT_EQ(rotating->drawX, 400u);
		}
		// The cast gives null for Standard and Swirlie, which skips the check. Idle rows differ by
		// kind: Multi marks them with kWaiting, Massive with a fuse of 0.
		if (auto* twoStage = dynamic_cast<SuperFireWork*>(firework.get())) {
			const int32 idle = std::string(c.kind) == "Multi" ? Multi::kWaiting : 0;
			for (uint32 i = 0; i < twoStage->sparkCount; i++) {
				for (uint32 j = 0; j < twoStage->subSparkCount; j++)
					EXPECT_EQ(twoStage->subSparks[i][j]->fuse, idle) << c.kind;
			}
		}
	}
}

TEST(Kinds, StandardSparksJumpByThreeOnEachChanceTaken)
{
	struct Case {
		// Each chance is taken when its draw from 1 to 6 comes out as 3. The four are drawn
		// independently, so opposite jumps can both happen and cancel out, as in the last row.
		std::vector<uint32> chances;  // x + 3, x - 3, y + 3, y - 3
		int32 dx, dy;
	} cases[] = {
		{{1, 1, 1, 1}, 0, 0},
		{{3, 1, 1, 1}, 3, 0},
		{{1, 3, 1, 1}, -3, 0},
		{{1, 1, 3, 1}, 0, 3},
		{{1, 1, 1, 3}, 0, -3},
		{{3, 1, 1, 3}, 3, -3},
		{{3, 3, 3, 3}, 0, 0},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		auto standard = Build<StandardFireWork>();
		standard->DoExplosion();
		// Burnt-out sparks draw nothing, so with one spark left the recorded calls are just its
		// four chances.
		for (uint32 i = 0; i < standard->sparkCount; i++)
			standard->sparks[i]->fuse = 0;
		Particle* spark = standard->sparks[1];
		spark->fuse = 5;
		spark->x = 100;
		spark->y = 100;
		spark->SetVelocity(2, 1);
		script.ClearCalls();
		for (uint32 value : c.chances)
			script.Then({value});
		standard->DoExplosion();
		EXPECT_EQ(script.Calls(), (Calls{{1, 6}, {1, 6}, {1, 6}, {1, 6}}));
		// The move alone takes the spark from (100, 100) to (102, 99), because a positive vertical
		// speed lowers y. With chances 3, 1, 1, 3 it ends at (105, 96).
		EXPECT_EQ(spark->x, uint32(102 + c.dx));  // jumps come after the move
		EXPECT_EQ(spark->y, uint32(99 + c.dy));
		EXPECT_EQ(spark->fuse, 4);
		EXPECT_TRUE(standard->alive);
	}
}

TEST(Kinds, SingleStageDiesInTheUpdateAfterItsLastSparkBurnsOut)
{
	struct Case {
		const char* kind;
		std::function<std::unique_ptr<FireWork>()> build;
	} cases[] = {
		{"Standard", [] { return Build<StandardFireWork>(); }},
		{"Swirlie", [] { return Build<Swirlie>(); }},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		auto firework = c.build();
		firework->DoExplosion();
		for (uint32 i = 0; i < firework->sparkCount; i++)
			firework->sparks[i]->fuse = 0;
		// Using the last spark shows that the search for burning sparks runs to the end of the
		// count.
		Particle* last = firework->sparks[firework->sparkCount - 1];
		last->fuse = 1;
		last->SetVelocity(-2, 0);
		const uint32 lastX = last->x;
		const uint32 deadX = firework->sparks[0]->x;

		firework->DoExplosion();
		EXPECT_TRUE(firework->alive) << c.kind;  // the last unit of fuse still burns
		EXPECT_TRUE(firework->exploded) << c.kind;
		EXPECT_EQ(last->x, lastX - 2) << c.kind;
		EXPECT_EQ(last->fuse, 0) << c.kind;
		EXPECT_EQ(firework->sparks[0]->x, deadX) << c.kind;  // burnt-out sparks stay put

		// Death is noticed only by an update that finds no spark burning at its start. It clears
		// exploded together with alive.
		firework->DoExplosion();
		EXPECT_FALSE(firework->alive) << c.kind;
		EXPECT_FALSE(firework->exploded) << c.kind;
	}
}

TEST(Kinds, SwirlieTrailLeavesFromTheMiddleOfTheHead)
{
	struct Case {
		const char* kind;
		std::function<std::unique_ptr<FireWork>()> build;
		uint32 offset;
	} cases[] = {
		{"Standard", [] { return Build<StandardFireWork>(); }, 0},
		{"Swirlie", [] { return Build<Swirlie>(); }, 2},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		auto firework = c.build();
		firework->x = 500;
		firework->velocityX = 0;
		firework->velocityY = 20;
		// The 3 makes the first trail slot re-emit in this update, so its place shows the offset.
		// For Swirlie that is x 502 and y 767 - 20 + 2 = 749.
		script.Then({3});
		firework->Update();
		EXPECT_EQ(firework->trail[0]->x, 500 + c.offset) << c.kind;
		EXPECT_EQ(firework->trail[0]->y, 767 - 20 + c.offset) << c.kind;
	}
}

TEST(Kinds, MassiveSparksShedTailsFromTheirMiddles)
{
	ScriptedRandom script;
	auto massive = Build<Massive>();
	massive->DoExplosion();
	Particle* spark = massive->sparks[0];
	spark->x = 200;
	spark->y = 200;
	spark->SetVelocity(4, 2);
	spark->fuse = 20;
	// With the other sparks out and their rows idle, every draw that follows belongs to the row of
	// spark 0.
	for (uint32 i = 1; i < massive->sparkCount; i++)
		massive->sparks[i]->fuse = 0;
	const uint32 slots = massive->subSparkCount;
	Particle** row = massive->subSparks[0];
	row[1]->fuse = 3;  // one already shed, which moves on instead
	row[1]->x = 50;
	row[1]->SetVelocity(1, 0);
	script.ClearCalls();
	// The first and third values give the horizontal speed -2, the second and fourth the vertical
	// speed 1, and the last is the fuse.
	script.Then({2, 1, 2, 1, 6});

	massive->DoExplosion();
	Calls expected;
	// The particle already shed draws nothing, so an unscripted row of 15 makes 14 groups of five
	// draws.
	for (uint32 j = 0; j < slots - 1; j++)
		Append(&expected, {{1, 2}, {1, 2}, {1, 2}, {1, 2}, {4, 7}});
	EXPECT_EQ(script.Calls(), expected);
	EXPECT_EQ(spark->x, 204u);
	EXPECT_EQ(spark->y, 198u);
	// The spark moves before its tail is shed, from (200, 200) to (204, 198), and the new particle
	// does not move until the next update.
	EXPECT_EQ(row[0]->x, 205u);  // the spark's new position plus (1, 1)
	EXPECT_EQ(row[0]->y, 199u);
	EXPECT_EQ(row[0]->velocityX, -2);
	EXPECT_EQ(row[0]->velocityY, 1);
	EXPECT_EQ(row[0]->fuse, 6);
	EXPECT_EQ(row[1]->x, 51u);
	EXPECT_EQ(row[1]->fuse, 2);
	for (uint32 j = 2; j < slots; j++) {
		EXPECT_EQ(row[j]->x, 205u);
		EXPECT_EQ(row[j]->fuse, 4);
	}
	EXPECT_TRUE(massive->alive);
}

TEST(Kinds, MassiveTailBurnsOutOnceItsSparkHasDied)
{
	ScriptedRandom script;
	auto massive = Build<Massive>();
	massive->DoExplosion();
	for (uint32 i = 0; i < massive->sparkCount; i++)
		massive->sparks[i]->fuse = 0;
	Particle* spark = massive->sparks[0];
	// One unit of fuse makes the next update the last in which this spark burns.
	spark->fuse = 1;
	Particle** row = massive->subSparks[0];

	// The spark's last unit of fuse: its idle particles are still shed, with fuse 4.
	massive->DoExplosion();
	EXPECT_EQ(spark->fuse, 0);
	EXPECT_EQ(row[0]->fuse, 4);
	EXPECT_TRUE(massive->alive);

	// From now on nothing is shed: the tail moves on and burns out.
	for (int update = 0; update < 4; update++) {
		script.ClearCalls();
		massive->DoExplosion();
		EXPECT_TRUE(script.Calls().empty());
		// The fuse runs 3, 2, 1, 0 over the four updates, and the firework still counts as alive
		// in the one that reaches 0. It takes a fifth update to end it.
		EXPECT_EQ(row[0]->fuse, 3 - update);
		EXPECT_TRUE(massive->alive);
	}
	massive->DoExplosion();
	EXPECT_FALSE(massive->alive);
	EXPECT_FALSE(massive->exploded);
}

TEST(Kinds, MultiRowStartsWhereItsSparkDiedWithItsVelocityPlusAKick)
{
	ScriptedRandom script;
	auto multi = Build<Multi>();
	multi->DoExplosion();
	for (uint32 i = 0; i < multi->sparkCount; i++)
		multi->sparks[i]->fuse = 0;
	multi->sparks[1]->fuse = 9;  // keeps the firework burning
	Particle* spark = multi->sparks[0];
	spark->x = 300;
	spark->y = 120;
	spark->SetVelocity(-3, -4.5);
	Particle** row = multi->subSparks[0];
	script.ClearCalls();
	// The values are the fuse, two kick speeds and their signs. The kick is +2 sideways and -5
	// vertically, so -3 becomes -1 and -4.5 becomes -9.5.
	script.Then({7, 2, 5, 1, 2});

	multi->DoExplosion();
	// The size check has to stop the test here, since the slice below would otherwise run past the
	// end of the calls.
	ASSERT_GE(script.Calls().size(), 5u);
	EXPECT_EQ(Calls(script.Calls().begin(), script.Calls().begin() + 5),
		(Calls{{5, 10}, {1, 5}, {1, 5}, {1, 2}, {1, 2}}));
	EXPECT_EQ(row[0]->fuse, 7);
	EXPECT_EQ(row[0]->x, 300u);
	EXPECT_EQ(row[0]->y, 120u);
	EXPECT_EQ(row[0]->velocityX, -1);
	EXPECT_EQ(row[0]->velocityY, -9.5);
	// The rows of burning sparks keep waiting.
	EXPECT_EQ(multi->subSparks[1][0]->fuse, Multi::kWaiting);

	// Once active the row burns like any particles, and keeps the firework alive on its own.
	multi->sparks[1]->fuse = 0;
	// Spark 1 is out now too, so row 0 alone is left to keep the firework alive. It moves by -1
	// and by -9.5 cut to -9, from (300, 120) to (299, 129).
	multi->DoExplosion();
	EXPECT_TRUE(multi->alive);
	EXPECT_EQ(row[0]->fuse, 6);
	EXPECT_EQ(row[0]->x, 299u);
	EXPECT_EQ(row[0]->y, 129u);
}

TEST(Kinds, MultiEndsWhenTheOnlyBurningSparkDiesAndItsRowIsNeverShown)
{
	ScriptedRandom script;
	auto multi = Build<Multi>();
	multi->DoExplosion();
	// A fuse of 0 is not the waiting mark, so these rows do not start again although their sparks
	// are dead.
	for (uint32 i = 0; i < multi->sparkCount; i++) {
		multi->sparks[i]->fuse = 0;
		for (uint32 j = 0; j < multi->subSparkCount; j++)
			multi->subSparks[i][j]->fuse = 0;  // every other row has burnt out
	}
	multi->sparks[2]->fuse = 1;
	for (uint32 j = 0; j < multi->subSparkCount; j++)
		multi->subSparks[2][j]->fuse = Multi::kWaiting;

	// The spark uses up its last fuse here and counts as burning for this update, so its row is
	// not started yet.
	multi->DoExplosion();
	EXPECT_TRUE(multi->alive);
	EXPECT_EQ(multi->subSparks[2][0]->fuse, Multi::kWaiting);  // waits one update

	// The row gets fuses now, but no spark or active row was burning in this update, so the
	// firework ends at once.
	multi->DoExplosion();
	EXPECT_NE(multi->subSparks[2][0]->fuse, Multi::kWaiting);  // activated...
	EXPECT_FALSE(multi->alive);                                // ...but activation is not life
	EXPECT_FALSE(multi->exploded);
}

TEST(Kinds, RocketMovesOnAfterTheBurst)
{
	ScriptedRandom script;
	auto standard = Build<StandardFireWork>();
	standard->velocityY = -1;
	standard->apexDelay = 0;
	// The rocket falls by 1 here and gravity takes its speed to -2, which is the distance of the
	// next move.
	standard->Update();  // bursts
	ASSERT_TRUE(standard->exploded);
	const uint32 y = standard->y;
	standard->Update();
	EXPECT_EQ(standard->y, y + 2);
}

}  // namespace
