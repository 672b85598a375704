/*
 * Sets up a firework with a random number of rotating sparks, draws it as a single stage and, step
 * by step, bursts and then moves those sparks.
 */
#include "fireworks/Swirlie.h"

#include "fireworks/RotatingParticle.h"

Swirlie::Swirlie(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne,
	rgb_color colorTwo, rgb_color colorThree, uint8 colorMode)
	: FireWork(bounds, trailSize, gravity, colorOne, colorTwo, colorThree)
{
	sparkCount = GetRandom(30, 60);
	for (uint32 i = 0; i < sparkCount; i++)
		sparks[i] = new RotatingParticle(int(x), int(y), 0, 1);
	size = 4;
	// The trail leaves from the middle of the 4-pixel head.
	trailOffset = 2;
	FireWork::SetColors(colorMode);
}

void Swirlie::Draw(BView* view)
{
	DrawSingleStage(view);
}

void Swirlie::DoExplosion()
{
	// Until `exploded` is set, sparks launch at BurstSpeeds; later steps only advance them.
	if (!exploded)
		BurstSparks(BurstSpeeds, 15, 25);
	else
		AdvanceSparks<RotatingParticle>([](Particle*) {});
}
