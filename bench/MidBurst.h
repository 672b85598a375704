#pragma once

// 100 fireworks in mid-burst on a 1920 x 1080 view, as the update benchmarks and the instruction
// count of a pass (bench/update-ir.sh) build them.
#include "fireworks/Massive.h"
#include "fireworks/Multi.h"
#include "fireworks/StandardFireWork.h"
#include "fireworks/Swirlie.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace midburst {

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

using Build = std::unique_ptr<FireWork> (*)();
inline const std::vector<Build> kAllKinds = {MidBurst<StandardFireWork>, MidBurst<Swirlie>,
	MidBurst<Multi>, MidBurst<Massive>};

// The passes measured, by name: each kind alone, and the four taking the slots in turn.
inline const std::vector<std::pair<std::string, std::vector<Build>>> kPasses = {
	{"Mixed", kAllKinds},
	{"Standard", {MidBurst<StandardFireWork>}},
	{"Swirlie", {MidBurst<Swirlie>}},
	{"Multi", {MidBurst<Multi>}},
	{"Massive", {MidBurst<Massive>}},
};

// The slots filled anew with the kinds in turn, each firework replacing the one before in place.
inline void Fill(std::vector<std::unique_ptr<FireWork>>& fireworks, const std::vector<Build>& kinds)
{
	fireworks.resize(kSlots);
	for (size_t i = 0; i < kSlots; i++)
		fireworks[i] = kinds[i % kinds.size()]();
}

// One update pass, as the saver's update thread makes it.
inline void UpdatePass(const std::vector<std::unique_ptr<FireWork>>& fireworks)
{
	for (const auto& firework : fireworks) {
		if (firework->alive)
			firework->Update();
	}
}

}  // namespace midburst
