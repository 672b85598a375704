#pragma once

#include "fireworks/FireWork.h"

#include <bitset>

// A firework whose every first-stage spark owns a row of second-stage particles.
class SuperFireWork : public FireWork {
public:
	static constexpr uint32 kSubSparkRows = kSparkSlots;
	static constexpr uint32 kSubSparkSlots = 100;
	// The most slots a row uses.
	static constexpr uint32 kMostSubSparks = 30;

	// The kinds set both members below before anything reads them.
	SuperFireWork(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne,
		rgb_color colorTwo, rgb_color colorThree);

	~SuperFireWork() override;
	// As FireWork's, then each used row as an array of its own, all in one mode.
	bool SetColors(uint8 mode) override;

	// Row i belongs to sparks[i]; only rows below sparkCount and slots below subSparkCount are used.
	Particle* subSparks[kSubSparkRows][kSubSparkSlots] = {};
	uint32 subSparkCount = 0;
	// The rows whose spark and particles have all burnt out for good since the burst: updates
	// pass them by.
	std::bitset<kSubSparkRows> burntOutRows;

protected:
	// The constructors' shared part: the first-stage sparks and the rows, all at the rocket.
	void MakeSparks(uint32 count, int sparkSize, int subSparkFuse);
	// Before the burst the head shows only above the view's bottom edge.
	bool HeadShows(BView* view) const;
};
