#pragma once

#include "fireworks/RandomSource.h"

#include <map>
#include <utility>
#include <vector>

// Answers GetRandom with chosen values and remembers every range it was asked for. The script's
// values come first, in order; after them a range listed in `fixed` gets its value, and any other
// range its low bound, so that a run is the same however often it is repeated.
// Installed for its lifetime.
class ScriptedSource : public RandomSource {
public:
	using Range = std::pair<uint32, uint32>;

	explicit ScriptedSource(std::vector<uint32> script = {}, std::map<Range, uint32> fixed = {});
	~ScriptedSource() override;

	uint32 Next(uint32 a, uint32 b) override;
	// The ranges asked for since the last call.
	std::vector<Range> Take();

private:
	std::vector<uint32> script;
	size_t nextAnswer = 0;
	std::map<Range, uint32> fixed;
	std::vector<Range> asked;
};
