#pragma once

#include "fireworks/Particle.h"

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
	// As Particle::Burn, and the drawn point hops.
	void Burn(double gravity);

	// 1..359 after a reset, then one step per update; direction 1 counts up, any other value down.
	int32 angle = 0;
	int32 direction = 1;
	uint32 drawX = 0;
	uint32 drawY = 0;
};
