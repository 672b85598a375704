#pragma once

#include "fireworks/SuperFireWork.h"

// Bursts into 6 to 10 sparks, each of which bursts a second time where it burns out. Before the
// burst its head is a six-pointed star.
class Multi : public SuperFireWork {
public:
	// The fuse that marks a second-stage particle waiting for its spark to burn out.
	static constexpr int32 kWaiting = 999;

	Multi(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne, rgb_color colorTwo,
		rgb_color colorThree, uint8 colorMode);

	void Draw(BView* view) override;
	~Multi() override = default;
	void DoExplosion() override;

	static std::pair<double, double> BurstSpeeds() { return AxisBiasedSpeeds(2, 9); }
};
