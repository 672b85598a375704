#include "fireworks/RotatingParticle.h"

#include "fireworks/GetRandom.h"

#include <array>
#include <cmath>

namespace {

// After its step the angle lies in -1..361, and so does 360 - angle.
constexpr int32 kLowestAngle = -1;
constexpr int32 kHighestAngle = 361;

// trunc(10 sin(k)) for those whole radians k, made by the very sine the offsets were taken from,
// so that a table look-up gives the same offsets bit for bit.
const std::array<int32, kHighestAngle - kLowestAngle + 1> kOffsets = [] {
	std::array<int32, kHighestAngle - kLowestAngle + 1> offsets{};
	for (int32 angle = kLowestAngle; angle <= kHighestAngle; angle++)
		offsets[size_t(angle - kLowestAngle)] = int32(10.0 * std::sin(double(angle)));
	return offsets;
}();

uint32 Offset(int32 angle)
{
	return uint32(kOffsets[size_t(angle - kLowestAngle)]);
}

}  // namespace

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
	if (fuse == 0)
		return false;
	Burn(gravity);
	return true;
}

void RotatingParticle::Burn(double gravity)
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
