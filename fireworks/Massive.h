#pragma once

#include "fireworks/SuperFireWork.h"

// Bursts into 6 to 15 large fast sparks that shed glittering tails while they burn. Before the
// burst its head is a circle with a white dot.
class Massive : public SuperFireWork {
public:
	Massive(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne, rgb_color colorTwo,
		rgb_color colorThree, uint8 colorMode);

	void Draw(BView* view) override;
	~Massive() override = default;
	void DoExplosion() override;

	static std::pair<double, double> BurstSpeeds() { return AxisBiasedSpeeds(5, 15); }
};
