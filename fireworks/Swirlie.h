#pragma once

#include "fireworks/FireWork.h"

// Bursts into 30 to 60 rotating sparks that leave along the axes, never the diagonals, and hop
// about their paths.
class Swirlie : public FireWork {
public:
	Swirlie(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne, rgb_color colorTwo,
		rgb_color colorThree, uint8 colorMode);

	void Draw(BView* view) override;
	~Swirlie() override = default;
	void DoExplosion() override;

	static std::pair<double, double> BurstSpeeds() { return AxisBiasedSpeeds(2, 9); }
};
