#include "fireworks/SuperFireWork.h"

#include <interface/View.h>

SuperFireWork::SuperFireWork(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne,
	rgb_color colorTwo, rgb_color colorThree)
	: FireWork(bounds, trailSize, gravity, colorOne, colorTwo, colorThree)
{
}

SuperFireWork::~SuperFireWork()
{
	for (uint32 i = 0; i < sparkCount; i++) {
		for (uint32 j = 0; j < subSparkCount; j++)
			delete subSparks[i][j];
	}
}

bool SuperFireWork::SetColors(uint8 mode)
{
	// Drawn once here, so that no array of the firework differs in mode from another.
	if (mode == 3)
		mode = uint8(GetRandom(0, 2));
	const bool perParticle = FireWork::SetColors(mode);
	for (uint32 i = 0; i < sparkCount; i++)
		SetParticleArrayColor(subSparks[i], subSparkCount, mode, perParticle, color);
	return perParticle;
}

void SuperFireWork::MakeSparks(uint32 count, int sparkSize, int subSparkFuse)
{
	sparkCount = count;
	for (uint32 i = 0; i < sparkCount; i++)
		sparks[i] = new Particle(int(x), int(y), 0, sparkSize);
	subSparkCount = GetRandom(15, kMostSubSparks);
	for (uint32 i = 0; i < sparkCount; i++) {
		for (uint32 j = 0; j < subSparkCount; j++)
			subSparks[i][j] = new Particle(int(x), int(y), subSparkFuse, 0);
	}
}

bool SuperFireWork::HeadShows(BView* view) const
{
	// The view's bounds now, not the firework's: at launch the head sits on the bottom edge.
	return float(y) < view->Bounds().bottom;
}
