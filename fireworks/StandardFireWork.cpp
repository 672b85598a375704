/*
 * Makes all its sparks up front, launches them on the first DoExplosion call, then moves and
 * jitters them on later calls until none has fuse left.
 */
#include "fireworks/StandardFireWork.h"

StandardFireWork::StandardFireWork(BRect bounds, uint32 trailSize, double gravity,
	rgb_color colorOne, rgb_color colorTwo, rgb_color colorThree, uint8 colorMode)
	: FireWork(bounds, trailSize, gravity, colorOne, colorTwo, colorThree)
{
	sparkCount = GetRandom(80, 200);
	// Fuse 0 keeps the sparks idle until BurstSparks lights them.
	for (uint32 i = 0; i < sparkCount; i++)
		sparks[i] = new Particle(int(x), int(y), 0, 0);
	size = 2;
	FireWork::SetColors(colorMode);
}

void StandardFireWork::Draw(BView* view)
{
	DrawSingleStage(view);
}

void StandardFireWork::DoExplosion()
{
	if (!exploded) {
		BurstSparks(BurstSpeeds, 10, 25);
		return;
	}
	AdvanceSparks<Particle>([](Particle* spark) {
		// Four separate chances make the cloud flicker.
		if (GetRandom(1, 6) == 3)
			spark->x += 3;
		// Independent of the draw above: when both hit, the jumps cancel out.
		if (GetRandom(1, 6) == 3)
			spark->x -= 3;
		if (GetRandom(1, 6) == 3)
			spark->y += 3;
		if (GetRandom(1, 6) == 3)
			spark->y -= 3;
	});
}

std::pair<double, double> StandardFireWork::BurstSpeeds()
{
	double horizontal = GetRandom(1, 10);
	double vertical = GetRandom(1, 10);
	// Only fast diagonals are cut: 7 and 9 become 6 and 6, while 10 and 6 stay.
	if (horizontal > 6 && vertical > 6)
		horizontal = vertical = 6;
	return {horizontal, vertical};
}
