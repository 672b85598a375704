#pragma once

#include "fireworks/Particle.h"

#include <array>

// A particle whose drawn point hops about its moving centre (x, y): the offsets are the sines of
// whole radians, so it jumps within nine pixels of the centre rather than circling it.
class RotatingParticle : public Particle {
public:
	// Both end with RotatingParticle::Reset, so the second one's fuse is a fresh 5..10.
	RotatingParticle(int x, int y);
	RotatingParticle(int x, int y, int fuse, int size);

	void Draw(BView* view) override;
	void Reset(int x, int y) override;
	bool Update(double gravity) override;
	// As Particle::Burn, and the drawn point hops. Inline: Swirlie's sparks take it every update.
	void Burn(double gravity)
	{
		Particle::Burn(gravity);
		// Read as unsigned, a negative angle is past 360 too: the count restarts without a step.
		if (uint32(angle) > 360)
			angle = direction == 1 ? 0 : 360;
		else
			angle += direction == 1 ? 1 : -1;
		// Whole radians on purpose: the point hops about the centre instead of circling it.
		drawX = x + Offset(360 - angle);
		drawY = y + Offset(angle);
	}

	// 1..359 after a reset, then one step per update; direction 1 counts up, any other value down.
	int32 angle = 0;
	int32 direction = 1;
	uint32 drawX = 0;
	uint32 drawY = 0;

private:
	// After its step the angle lies in -1..361, and so does 360 - angle.
	static constexpr int32 kLowestAngle = -1;
	static constexpr int32 kHighestAngle = 361;
	// trunc(10 sin(k)) for those whole radians k.
	static const std::array<int32, kHighestAngle - kLowestAngle + 1> kOffsets;

	static uint32 Offset(int32 angle) { return uint32(kOffsets[size_t(angle - kLowestAngle)]); }
};
