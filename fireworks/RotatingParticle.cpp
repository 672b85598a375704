/*
 * Gives a particle its start state and fills the sine table that the inline Burn in the header
 * reads, so that a hop costs two look-ups and no call to sin.
 */
#include "fireworks/RotatingParticle.h"

#include "fireworks/GetRandom.h"

#include <cmath>

// Made by the very sine the offsets were taken from, so that a table look-up gives the same
// offsets bit for bit.
const std::array<int32, RotatingParticle::kHighestAngle - RotatingParticle::kLowestAngle + 1>
	RotatingParticle::kOffsets = [] {
		std::array<int32, kHighestAngle - kLowestAngle + 1> offsets{};
		// Angle 1 gives 10 sin(1) = 8.41, stored as 8 at index 2; angle -1 gives -8 at index 0.
		for (int32 angle = kLowestAngle; angle <= kHighestAngle; angle++)
			offsets[size_t(angle - kLowestAngle)] = int32(10.0 * std::sin(double(angle)));
		return offsets;
	}();

RotatingParticle::RotatingParticle(int startX, int startY) : Particle(startX, startY)
{
	RotatingParticle::Reset(startX, startY);
}

RotatingParticle::RotatingParticle(int startX, int startY, int startFuse, int startSize)
	: Particle(startX, startY, startFuse, startSize)
{
	RotatingParticle::Reset(startX, startY);
}

void RotatingParticle::Draw(BView* view)
{
	DrawAt(view, drawX, drawY);
}

void RotatingParticle::Reset(int newX, int newY)
{
	Particle::Reset(newX, newY);
	// The drawn point starts on the centre itself; the first Burn moves it off.
	drawX = uint32(newX);
	drawY = uint32(newY);
	angle = int32(GetRandom(1, 359));
	direction = int32(GetRandom(1, 2));
}

bool RotatingParticle::Update(double gravity)
{
	if (fuse == 0)
		return false;
	Burn(gravity);
	return true;
}
