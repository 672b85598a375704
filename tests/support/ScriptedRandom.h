#pragma once

#include "fireworks/RandomSource.h"

#include <compare>
#include <deque>
#include <initializer_list>
#include <map>
#include <ostream>
#include <vector>

// Answers GetRandom with chosen results and records every call with its range. The script's
// results come first, in order; after them a range listed in `fixed` gets its value, and any
// other range its lower bound, which keeps trails quiet (a dead trail particle is re-emitted only
// on a 3) and a run the same however often it is repeated. A result outside its range fails the
// test. Installed for its lifetime; the source installed before comes back at its end.
class ScriptedRandom : public RandomSource {
public:
	struct Call {
		uint32 a;
		uint32 b;
		auto operator<=>(const Call& other) const = default;
		friend void PrintTo(const Call& call, std::ostream* out)
		{
			*out << "(" << call.a << ", " << call.b << ")";
		}
	};

	explicit ScriptedRandom(std::vector<uint32> results = {}, std::map<Call, uint32> fixed = {});
	~ScriptedRandom() override;

	// Appends results to the script.
	void Then(std::initializer_list<uint32> results);
	const std::vector<Call>& Calls() const { return calls; }
	// Forgets the calls made so far.
	void ClearCalls() { calls.clear(); }
	// The calls made since the last take or clear.
	std::vector<Call> TakeCalls();
	size_t Unused() const { return script.size(); }

	uint32 Next(uint32 a, uint32 b) override;

private:
	std::deque<uint32> script;
	std::map<Call, uint32> fixed;
	std::vector<Call> calls;
	RandomSource* previous = nullptr;
};
