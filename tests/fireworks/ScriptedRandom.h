#pragma once

#include "fireworks/RandomSource.h"

#include <deque>
#include <initializer_list>
#include <vector>

// Answers GetRandom with scripted results, in order, and records every call with its range.
// Once the script is used up, each call yields its lower bound, which keeps trails quiet (a dead
// trail particle is re-emitted only on a 3). Installed for its lifetime.
class ScriptedRandom : public RandomSource {
public:
	struct Call {
		uint32 a;
		uint32 b;
		bool operator==(const Call& other) const = default;
	};

	explicit ScriptedRandom(std::initializer_list<uint32> results = {});
	~ScriptedRandom() override;

	// Appends results to the script.
	void Then(std::initializer_list<uint32> results);
	// Forgets the calls made so far.
	void ClearCalls() { calls.clear(); }
	const std::vector<Call>& Calls() const { return calls; }
	size_t Unused() const { return script.size(); }

	uint32 Next(uint32 a, uint32 b) override;

private:
	std::deque<uint32> script;
	std::vector<Call> calls;
	RandomSource* previous = nullptr;
};

// Every draw Particle::Reset makes, in order.
std::vector<ScriptedRandom::Call> ResetCalls();
