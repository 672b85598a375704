/*
 * Checks how particles start, move, turn and are drawn, down to single random draws and pixels.
 * Creating a particle already draws random numbers, so each test sets up a ScriptedRandom first;
 * draws beyond its script yield their lower bounds, which makes runs repeatable. Tests then set
 * the public fields they need and compare them after a call or a few. The drawing tests look at
 * the lit pixels of a small TestCanvas instead.
 */
#include "ResetCalls.h"
#include "ScriptedRandom.h"
#include "TestCanvas.h"

#include "fireworks/RotatingParticle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32 kWrap = 4294967295u;  // 2^32 - 1: one step left of 0
constexpr rgb_color kGold = make_color(250, 200, 40);

TEST(Particle, ResetDrawsFuseThenVelocitiesThenSigns)
{
	// Values stand in draw order. A sign of 1 keeps the speed and 2 negates it, so the third row's
	// speedY 1 with signY 2 gives velocityY -1.
	struct Case {
		uint32 fuse, speedY, speedX, signX, signY;
		double velocityX, velocityY;
	} cases[] = {
		{5, 0, 1, 1, 1, 1, 0},
		{10, 2, 2, 2, 2, -2, -2},
		{6, 1, 1, 1, 2, 1, -1},
		{7, 2, 2, 2, 1, -2, 2},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		Particle particle(0, 0, 0, 0);
		// The constructor has already reset the particle once. Its five draws must leave the log,
		// and the script is filled only now, or that first reset would use it up.
		script.ClearCalls();
		script.Then({c.fuse, c.speedY, c.speedX, c.signX, c.signY});
		particle.Reset(40, 50);
		EXPECT_EQ(script.Calls(), ResetCalls());
		EXPECT_EQ(particle.x, 40u);
		EXPECT_EQ(particle.y, 50u);
		EXPECT_EQ(particle.fuse, int32(c.fuse));
		EXPECT_EQ(particle.velocityX, c.velocityX);
		EXPECT_EQ(particle.velocityY, c.velocityY);
	}
}

TEST(Particle, ConstructorsResetAndTheFourArgumentOneSetsFuseAndSize)
{
	ScriptedRandom script({8});
	Particle plain(-1, 7);
	EXPECT_EQ(script.Calls(), ResetCalls());
	EXPECT_EQ(plain.x, kWrap);  // negative arguments wrap like every position
	EXPECT_EQ(plain.fuse, 8);
	EXPECT_EQ(plain.size, 0);

	script.Then({9});
	Particle sized(4, 5, 0, 3);
	EXPECT_EQ(sized.fuse, 0);  // the argument replaces the drawn fuse
	EXPECT_EQ(sized.size, 3);
}

TEST(Particle, UpdateMovesByTheWholePartOfTheVelocityBeforeGravity)
{
	// x grows by the truncated velocityX, y shrinks by the truncated velocityY, and only then is
	// gravity taken off velocityY. In the first row -1.5 moves x from 100 to 99, 2.9 moves y from
	// 100 to 98, and velocityY ends at 1.9. The 1e10 row wraps: 10000000000 less twice 2^32 is
	// 1410065408.
	struct Case {
		const char* what;
		uint32 x, y;
		int32 fuse;
		double velocityX, velocityY, gravity;
		uint32 endX, endY;
		int32 endFuse;
		double endVelocityY;
		bool moved;
	} cases[] = {
		{"last unit of fuse", 100, 100, 1, -1.5, 2.9, 1, 99, 98, 0, 1.9, true},
		{"fractions move nothing", 100, 100, 4, 0.5, -0.5, 1, 100, 100, 3, -1.5, true},
		{"falling moves down", 100, 100, 4, 2, -2.7, 0.5, 102, 102, 3, -3.2, true},
		{"past the left edge", 3, 100, 4, -5, 0, 1, kWrap - 1, 100, 3, -1, true},
		{"past the top edge", 100, 1, 4, 0, 3, 1, 100, kWrap - 1, 3, 2, true},
		{"past the top value", kWrap, 100, 4, 1, 0, 1, 0, 100, 3, -1, true},
		{"beyond any integer", 0, 100, 4, 1e10, 0, 1, 1410065408, 100, 3, -1, true},
		{"not a number", 100, 100, 4, NAN, 0, 1, 100, 100, 3, -1, true},
		{"dead", 100, 100, 0, 3, 3, 1, 100, 100, 0, 3, false},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		Particle particle(0, 0);
		particle.x = c.x;
		particle.y = c.y;
		particle.fuse = c.fuse;
		particle.SetVelocity(c.velocityX, c.velocityY);
		script.ClearCalls();
		EXPECT_EQ(particle.Update(c.gravity), c.moved) << c.what;
		EXPECT_EQ(particle.x, c.endX) << c.what;
		EXPECT_EQ(particle.y, c.endY) << c.what;
		EXPECT_EQ(particle.fuse, c.endFuse) << c.what;
		EXPECT_DOUBLE_EQ(particle.velocityY, c.endVelocityY) << c.what;
		EXPECT_TRUE(script.Calls().empty()) << c.what;
	}
}

TEST(Particle, SettersStoreWhatTheyAreGiven)
{
	ScriptedRandom script;
	Particle particle(0, 0);
	struct Case {
		double x, y;
		uint32 endX, endY;
	} locations[] = {
		{3.9, 7.2, 3, 7},
		{-1.5, -2, kWrap, kWrap - 1},  // toward zero, then wrapped
		{4294967296.0 + 5, 0, 5, 0},
		{NAN, INFINITY, 0, 0},
	};
	for (const auto& c : locations) {
		particle.SetLocation(c.x, c.y);
		EXPECT_EQ(particle.x, c.endX) << c.x;
		EXPECT_EQ(particle.y, c.endY) << c.y;
	}

	particle.SetColor(make_color(1, 2, 3, 77));
	particle.SetColor(0x1ff, -1, 256);  // low bytes only; alpha stays
	EXPECT_EQ(particle.color, make_color(255, 255, 0, 77));
}

TEST(RotatingParticle, AngleStepsAndRestartsPast360)
{
	// The step past the end is stored, and only the next update restarts the angle: 360 counting
	// up becomes 361, then 0, and 0 counting down becomes -1, then 360.
	struct Case {
		int32 angle, direction;
		std::vector<int32> after;
	} cases[] = {
		{360, 1, {361, 0, 1}}, {0, 2, {-1, 360, 359}}, {359, 1, {360, 361, 0}},
		{1, 2, {0, -1, 360}}, {5, 7, {4, 3}},  // anything but 1 counts down
		{-40, 1, {0, 1}},                      // negative reads as past 360
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		RotatingParticle particle(50, 50);
		// A particle without fuse does not turn, so the fuse must outlast the longest list, three
		// updates.
		particle.fuse = 10;
		particle.angle = c.angle;
		particle.direction = c.direction;
		for (int32 expected : c.after) {
			particle.Update(0);
			EXPECT_EQ(particle.angle, expected) << "from " << c.angle;
		}
	}
}

TEST(RotatingParticle, DrawnPointIsTheMovedCentrePlusSinesOfWholeRadians)
{
	// The angle goes to sin as radians, although it runs up to 360. For angle 11, 10 sin(349) is
	// about -2.8 and 10 sin(11) just short of -10, which cut toward zero give -2 and -9.
	struct Case {
		int32 angleBefore, direction;
		int32 offsetX, offsetY;  // trunc(10 sin(360 - angle)), trunc(10 sin(angle)) after the step
	} cases[] = {
		{10, 1, -2, -9},  // angle 11
		{361, 1, 9, 0},   // angle 0
		{2, 2, 7, 8},     // angle 1
		{361, 2, 0, 9},   // angle 360
		{101, 2, 6, -5},  // angle 100
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		RotatingParticle particle(0, 0);
		particle.x = 5;
		particle.y = 100;
		particle.fuse = 3;
		particle.SetVelocity(-10, 4);
		particle.angle = c.angleBefore;
		particle.direction = c.direction;
		ASSERT_TRUE(particle.Update(1));
		EXPECT_EQ(particle.x, kWrap - 4);  // the centre moved first
		EXPECT_EQ(particle.y, 96u);
		// Unsigned addition carries negative offsets and wrapped centres alike: with x at kWrap -
		// 4, which is -5 wrapped, an offset of 9 ends at 4.
		EXPECT_EQ(particle.drawX, particle.x + uint32(c.offsetX)) << c.angleBefore;
		EXPECT_EQ(particle.drawY, particle.y + uint32(c.offsetY)) << c.angleBefore;
	}
}

TEST(RotatingParticle, DeadOneKeepsItsDrawnPointAndAngle)
{
	ScriptedRandom script;
	RotatingParticle particle(20, 30);
	particle.fuse = 0;
	particle.angle = 100;
	particle.drawX = 7;
	particle.drawY = 8;
	EXPECT_FALSE(particle.Update(1));
	EXPECT_EQ(particle.angle, 100);
	EXPECT_EQ(particle.drawX, 7u);
	EXPECT_EQ(particle.drawY, 8u);
}

TEST(RotatingParticle, ConstructorResetsTwiceSoTheFuseIsDrawnAfresh)
{
	// Five values for each of the two resets, then the angle and the direction.
	ScriptedRandom script({9, 0, 1, 1, 1, 6, 2, 2, 2, 2, 200, 2});
	RotatingParticle particle(12, 34, 0, 1);
	std::vector<ScriptedRandom::Call> expected = ResetCalls();
	for (const auto& call : ResetCalls())
		expected.push_back(call);
	expected.push_back({1, 359});
	expected.push_back({1, 2});
	EXPECT_EQ(script.Calls(), expected);
	// The second reset's 6 stays, neither the first one's 9 nor the constructor's argument 0.
	EXPECT_EQ(particle.fuse, 6);
	EXPECT_EQ(particle.size, 1);
	EXPECT_EQ(particle.velocityX, -2);
	EXPECT_EQ(particle.velocityY, -2);
	EXPECT_EQ(particle.angle, 200);
	EXPECT_EQ(particle.direction, 2);
	EXPECT_EQ(particle.drawX, 12u);
	EXPECT_EQ(particle.drawY, 34u);
}

TEST(ParticleDrawing, FillsTheEllipseOfItsSizeWithInclusiveEdges)
{
	ScriptedRandom script;
	TestCanvas canvas(12, 12);
	Particle dot(3, 4, 5, 0);
	dot.SetColor(kGold);
	dot.Draw(canvas.View());
	EXPECT_EQ(canvas.Lit(), (std::set<std::pair<int32, int32>>{{3, 4}}));

	canvas.Clear();
	// The size is added to the position and both edges count, so size 2 at 6 covers 6 to 8, while
	// size 0 lit a single pixel.
	Particle big(6, 6, 5, 2);
	big.SetColor(kGold);
	big.Draw(canvas.View());
	const auto lit = canvas.LitIn(kGold);
	EXPECT_TRUE(lit.count({7, 7}));
	EXPECT_TRUE(lit.count({6, 7}));
	EXPECT_TRUE(lit.count({8, 7}));
	for (auto [x, y] : canvas.Lit()) {
		EXPECT_GE(x, 6);
		EXPECT_LE(x, 8);
		EXPECT_GE(y, 6);
		EXPECT_LE(y, 8);
	}
}

TEST(ParticleDrawing, WrappedParticlesAreNotSeen)
{
	ScriptedRandom script;
	TestCanvas canvas(12, 12);
	// Read as signed, kWrap - 1 is -2, and an ellipse of size 2 would reach column 0. The unsigned
	// position must keep it off the canvas.
	for (auto [x, y] : {std::pair<uint32, uint32>{kWrap - 1, 5}, {5, kWrap}, {kWrap, kWrap}}) {
		Particle particle(0, 0, 5, 2);
		particle.x = x;
		particle.y = y;
		particle.SetColor(kGold);
		particle.Draw(canvas.View());
	}
	EXPECT_TRUE(canvas.Lit().empty());
}

TEST(ParticleDrawing, RotatingParticleDrawsAtItsDrawnPoint)
{
	ScriptedRandom script;
	TestCanvas canvas(12, 12);
	RotatingParticle particle(2, 2, 0, 0);
	particle.drawX = 9;
	particle.drawY = 10;
	particle.SetColor(kGold);
	particle.Draw(canvas.View());
	EXPECT_EQ(canvas.Lit(), (std::set<std::pair<int32, int32>>{{9, 10}}));
}

}  // namespace
