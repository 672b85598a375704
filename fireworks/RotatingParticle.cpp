#include "fireworks/RotatingParticle.h"

#include "fireworks/GetRandom.h"

#include <cmath>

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
	drawX = uint32(newX);
	drawY = uint32(newY);
	angle = int32(GetRandom(1, 359));
	direction = int32(GetRandom(1, 2));
}

bool RotatingParticle::Update(double gravity)
{
	if (!Particle::Update(gravity))
		return false;
	// Read as unsigned, a negative angle is past 360 too: the count restarts without a step.
	if (uint32(angle) > 360)
		angle = direction == 1 ? 0 : 360;
	else
		angle += direction == 1 ? 1 : -1;
	// Whole radians on purpose: the point hops about the centre instead of circling it.
	drawX = x + uint32(int32(10.0 * std::sin(double(360 - angle))));
	drawY = y + uint32(int32(10.0 * std::sin(double(angle))));
	return true;
}
