/*
 * Checks which colours fireworks give their head, trail, sparks and second-stage particles. The
 * scripted tests queue the random numbers in advance, run SetColors or SetParticleArrayColor, then
 * compare both the resulting colours and the recorded (low, high) ranges of the draws, so the
 * order and number of draws is part of what is tested. Draws made by a constructor are cleared
 * from the record before the call under test. One test uses the seeded system generator instead
 * and checks properties that hold for whatever is drawn.
 */
#include "Kinds.h"
#include "ScriptedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Calls = std::vector<ScriptedRandom::Call>;

constexpr rgb_color kBlack = make_color(0, 0, 0, 255);  // the random marker, whatever alpha
// Black with alpha 0 has to act as the random marker just as opaque black does.
constexpr rgb_color kClear = make_color(0, 0, 0, 0);
// The alpha of 40 differs from that of the slots, so the expected random colours show that their
// alpha is taken from the base.
constexpr rgb_color kBase = make_color(10, 20, 30, 40);

rgb_color Random(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return make_color(red, green, blue, alpha);
}

TEST(Colouring, ParticleArrayTakesItsColoursByMode)
{
	// A slot draw comes first, then three channel draws for each random colour, made even when the
	// slot turns out to hold a fixed colour. Four particles in mode 0 thus take 1 + 4 * 3 = 13
	// draws; starting at slot 2 they become green, blue, red, green. In the row with slot 2
	// random, the second particle gets 160, 161, 162: the first triple was drawn and dropped for
	// the red one.
	struct Case {
		const char* what;
		uint8 mode;
		bool perParticle;
		rgb_color one, two, three;
		std::vector<uint32> script;
		// The length of this list also sets how many particles the array has.
		std::vector<rgb_color> expected;
		// Mode 1 takes 1 + 3 = 4 draws whatever the array's length, and mode 2 takes just the slot
		// draw, although it uses the base.
		size_t draws;
	} cases[] = {
		{"mode 0 rotates from the drawn slot", 0, true, kRed, kGreen, kBlue,
			{2, 150, 151, 152, 160, 161, 162, 170, 171, 172, 180, 181, 182},
			{kGreen, kBlue, kRed, kGreen}, 13},
		{"mode 0 with every slot random", 0, true, kBlack, kClear, kBlack,
			{3, 150, 151, 152, 160, 161, 162, 170, 171, 172},
			{Random(150, 151, 152, 40), Random(160, 161, 162, 40), Random(170, 171, 172, 40)}, 10},
		{"mode 0 with slot 2 random", 0, true, kRed, kBlack, kBlue,
			{1, 150, 151, 152, 160, 161, 162, 170, 171, 172, 180, 181, 182, 190, 191, 192},
			{kRed, Random(160, 161, 162, 40), kBlue, kRed, Random(190, 191, 192, 40)}, 16},
		{"mode 1 takes one slot", 1, false, kRed, kGreen, kBlue, {3, 150, 151, 152},
			{kBlue, kBlue, kBlue}, 4},
		{"mode 1 on a random slot shares one random colour", 1, false, kRed, kClear, kBlue,
			{2, 150, 151, 152}, {Random(150, 151, 152, 40), Random(150, 151, 152, 40)}, 4},
		{"mode 2 takes the base", 2, false, kRed, kGreen, kBlue, {1}, {kBase, kBase, kBase}, 1},
		{"above 3 rotates like mode 0", 7, true, kRed, kGreen, kBlue,
			{3, 150, 151, 152, 160, 161, 162}, {kBlue, kRed}, 7},
		{"(1, 0, 0) is a colour", 1, false, make_color(1, 0, 0, 0), kGreen, kBlue,
			{1, 150, 151, 152}, {make_color(1, 0, 0, 0)}, 4},
		{"an empty array still draws its slot", 1, false, kRed, kGreen, kBlue, {1, 150, 151, 152},
			{}, 4},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		auto firework = Build<StandardFireWork>(1.0, kViewBounds, 2, c.one, c.two, c.three);
		// The pointers collected below point into this vector, so it must not grow after they are
		// taken.
		std::vector<Particle> storage(c.expected.size(), Particle(0, 0));
		std::vector<Particle*> particles;
		for (Particle& particle : storage) {
			// A colour that no row expects makes a particle that was skipped show up as a
			// mismatch.
			particle.SetColor(make_color(1, 1, 1, 1));
			particles.push_back(&particle);
		}
		// Drops the constructor's draws, so that call 0 below is the slot draw.
		script.ClearCalls();
		for (uint32 value : c.script)
			script.Then({value});
		firework->SetParticleArrayColor(particles.data(), uint32(particles.size()), c.mode,
			c.perParticle, kBase);
		EXPECT_EQ(script.Calls().size(), c.draws) << c.what;
		// Stops here if nothing was drawn, since the next line reads the first call.
		ASSERT_GE(script.Calls().size(), 1u);
		EXPECT_EQ(script.Calls()[0], (ScriptedRandom::Call{1, 3})) << c.what;
		for (size_t i = 1; i < script.Calls().size(); i++)
			EXPECT_EQ(script.Calls()[i], (ScriptedRandom::Call{140, 255})) << c.what;
		for (size_t i = 0; i < storage.size(); i++)
			EXPECT_EQ(storage[i].color, c.expected[i]) << c.what << ", particle " << i;
	}
}

TEST(Colouring, HeadTakesADrawnSlotAndTheArraysFollowTheMode)
{
	// SetColors draws a random colour first, then the head's slot, then colours the trail and the
	// sparks. Mode 3 puts one draw from 0 to 2 in front, which picks the mode for the whole
	// firework. In the first row 200, 201, 202 go unused because slot 2 is green; in the second,
	// slot 1 is the marker and the head takes them.
	struct Case {
		const char* what;
		uint8 mode;
		rgb_color one;
		std::vector<uint32> script;  // after the constructor, from SetColors on
		bool perParticle;
		rgb_color head;
		// An empty list means that the draws are not compared, not that none are expected.
		Calls calls;
	} cases[] = {
		{"mode 2", 2, kRed, {200, 201, 202, 2, 1, 1}, false, kGreen,
			{{140, 255}, {140, 255}, {140, 255}, {1, 3}, {1, 3}, {1, 3}}},
		{"random head slot", 2, kBlack, {200, 201, 202, 1, 1, 1}, false,
			make_color(200, 201, 202, 255),
			{{140, 255}, {140, 255}, {140, 255}, {1, 3}, {1, 3}, {1, 3}}},
		{"mode 3 draws mode 2", 3, kRed, {2, 200, 201, 202, 3, 1, 1}, false, kBlue,
			{{0, 2}, {140, 255}, {140, 255}, {140, 255}, {1, 3}, {1, 3}, {1, 3}}},
		{"mode 3 draws mode 1", 3, kRed, {1, 200, 201, 202, 1}, false, kRed,
			{{0, 2}, {140, 255}, {140, 255}, {140, 255}, {1, 3}, {1, 3}, {140, 255}, {140, 255},
				{140, 255}, {1, 3}, {140, 255}, {140, 255}, {140, 255}}},
		{"mode 4", 4, kRed, {200, 201, 202, 1}, true, kRed, {}},
	};
	for (const Case& c : cases) {
		ScriptedRandom script;
		auto firework = Build<StandardFireWork>(1.0, kViewBounds, 2, c.one);
		// Mode 2 with no sparks and no trail keeps the draws short.
		for (uint32 i = 0; i < firework->sparkCount; i++)
			delete firework->sparks[i];
		// Zeroed after the loop, which needs the count to reach the sparks it deletes.
		firework->sparkCount = 0;
		// The trail particles stay allocated, since slots past the count are kept built anyway.
		// Empty arrays still make their draws, which is why the mode 1 row lists four for each.
		firework->trailCount = 0;
		script.ClearCalls();
		for (uint32 value : c.script)
			script.Then({value});
		EXPECT_EQ(firework->SetColors(c.mode), c.perParticle) << c.what;
		EXPECT_EQ(firework->color, c.head) << c.what;
		if (!c.calls.empty()) {
			EXPECT_EQ(script.Calls(), c.calls) << c.what;
		}
	}
}

TEST(Colouring, EveryUsedArrayOfEveryKindIsColoured)
{
	srandom(7);
	// 9 stands for the modes above 3.
	for (uint8 mode : {0, 1, 2, 3, 9}) {
		// With the same colour in all three slots the result does not depend on which slot is
		// drawn: red must give red everywhere, and the marker must give a random colour
		// everywhere.
		for (rgb_color slot : {kRed, kBlack}) {
			std::vector<std::unique_ptr<FireWork>> kinds;
			kinds.push_back(Build<StandardFireWork>(1.0, kViewBounds, mode, slot, slot, slot));
			kinds.push_back(Build<Swirlie>(1.0, kViewBounds, mode, slot, slot, slot));
			kinds.push_back(Build<Multi>(1.0, kViewBounds, mode, slot, slot, slot));
			kinds.push_back(Build<Massive>(1.0, kViewBounds, mode, slot, slot, slot));
			for (const auto& firework : kinds) {
				std::vector<Particle*> used(firework->trail,
					firework->trail + firework->trailCount);
				used.insert(used.end(), firework->sparks, firework->sparks + firework->sparkCount);
				// Kinds derived from SuperFireWork have rows of second-stage particles as well,
				// one row for each spark.
				if (auto* twoStage = dynamic_cast<SuperFireWork*>(firework.get())) {
					for (uint32 i = 0; i < twoStage->sparkCount; i++)
						used.insert(used.end(), twoStage->subSparks[i],
							twoStage->subSparks[i] + twoStage->subSparkCount);
				}
				// The firework is itself a particle, and its colour is that of the head.
				used.push_back(firework.get());
				for (const Particle* particle : used) {
					const rgb_color c = particle->color;
					if (slot == kRed) {
						EXPECT_EQ(c, kRed);
						continue;
					}
					// Random colours are never darker than 140 on any channel.
					EXPECT_GE(c.red, 140);
					EXPECT_GE(c.green, 140);
					EXPECT_GE(c.blue, 140);
				}
				// Trail slots past the count are never drawn and stay as built.
				for (uint32 i = firework->trailCount; i < FireWork::kTrailSlots; i++)
					EXPECT_EQ(firework->trail[i]->color, rgb_color()) << int(mode);
			}
		}
	}
}

TEST(Colouring, TwoStageKindsColourEachRowAsAnArrayInOneMode)
{
	ScriptedRandom script;
	auto multi = Build<Multi>();
	script.ClearCalls();
	// Mode 3 draws mode 1 once; then the head, and each array its own slot and shared colour:
	// the trail slot 2, the sparks slot 3, row i slot i % 3 + 1.
	script.Then({1, 150, 150, 150, 1, 2, 160, 160, 160, 3, 170, 170, 170});
	for (uint32 i = 0; i < multi->sparkCount; i++)
		script.Then({i % 3 + 1, 180, 180, 180});
	// False because the drawn mode 1 shares one colour across an array instead of colouring
	// particle by particle.
	EXPECT_FALSE(multi->SetColors(3));
	// Together with the colours below, this shows that each row made its own four draws: a row
	// that skipped them would leave numbers over.
	EXPECT_EQ(script.Unused(), 0u);
	// The mode is drawn once for the firework; a draw for each array could mix modes within one
	// burst.
	EXPECT_EQ(std::count(script.Calls().begin(), script.Calls().end(), ScriptedRandom::Call{0, 2}),
		1);
	EXPECT_EQ(multi->color, kRed);
	for (uint32 i = 0; i < multi->trailCount; i++)
		EXPECT_EQ(multi->trail[i]->color, kGreen);
	// Row i drew slot i % 3 + 1, which is index i % 3 here: row 4 drew slot 2 and must be green.
	const rgb_color slots[] = {kRed, kGreen, kBlue};
	for (uint32 i = 0; i < multi->sparkCount; i++) {
		EXPECT_EQ(multi->sparks[i]->color, kBlue);
		for (uint32 j = 0; j < multi->subSparkCount; j++)
			EXPECT_EQ(multi->subSparks[i][j]->color, slots[i % 3]) << "row " << i;
	}
}

}  // namespace
