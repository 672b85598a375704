#pragma once

#include "fireworks/FireWork.h"

// Bursts into 80 to 200 one-pixel sparks that jump now and then by 3 pixels, so the cloud flickers.
class StandardFireWork : public FireWork {
public:
	StandardFireWork(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne,
		rgb_color colorTwo, rgb_color colorThree, uint8 colorMode);

	void Draw(BView* view) override;
	~StandardFireWork() override = default;
	void DoExplosion() override;

	// Two speeds 1..10; when both exceed 6 both become 6.
	static std::pair<double, double> BurstSpeeds();
};
