#include "fireworks/Massive.h"

#include <interface/View.h>

Massive::Massive(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne,
	rgb_color colorTwo, rgb_color colorThree, uint8 colorMode)
	: SuperFireWork(bounds, trailSize, gravity, colorOne, colorTwo, colorThree)
{
	MakeSparks(GetRandom(6, 15), 2, 0);
	SuperFireWork::SetColors(colorMode);
}

void Massive::Draw(BView* view)
{
	if (!alive)
		return;
	if (!exploded) {
		DrawWithoutMain(view);
		if (HeadShows(view)) {
			view->SetHighColor(color);
			view->FillEllipse(BRect(float(x) - 2, float(y) - 2, float(x) + 3, float(y) + 3),
				B_SOLID_HIGH);
			view->SetHighColor(make_color(255, 255, 255, 255));
			view->FillEllipse(BRect(float(x), float(y), float(x) + 1, float(y) + 1), B_SOLID_HIGH);
		}
		return;
	}
	for (uint32 i = 0; i < sparkCount; i++) {
		if (sparks[i]->fuse != 0)
			sparks[i]->Draw(view);
		for (uint32 j = 0; j < subSparkCount; j++) {
			if (subSparks[i][j]->fuse != 0)
				subSparks[i][j]->Draw(view);
		}
	}
}

void Massive::DoExplosion()
{
	if (!exploded) {
		// The tails stay idle at the launch position until their sparks first move.
		BurstSparks(BurstSpeeds, 15, 30);
		burntOutRows.reset();
		return;
	}
	// Sparks and rows are plain particles made by this kind: updated without virtual calls.
	bool burning = false;
	for (uint32 i = 0; i < sparkCount; i++) {
		if (burntOutRows[i])
			continue;
		Particle* spark = sparks[i];
		Particle** row = subSparks[i];
		// A burnt-out spark sheds no more; its tail burns out.
		if (spark->fuse == 0) {
			bool rowBurning = false;
			for (uint32 j = 0; j < subSparkCount; j++)
				rowBurning |= row[j]->Particle::Update(gravity);
			burning |= rowBurning;
			burntOutRows[i] = !rowBurning;
			continue;
		}
		// In the update in which it burns out it still sheds.
		spark->Burn(gravity);
		burning = true;
		for (uint32 j = 0; j < subSparkCount; j++) {
			Particle* particle = row[j];
			if (particle->fuse != 0) {
				particle->Burn(gravity);
				continue;
			}
			// Re-emitted from the middle of the spark's 2-pixel ellipse, where it has just moved
			// to; the sums wrap as SetLocation would store them.
			// Braced, the two speeds are drawn in order.
			const auto [horizontal, vertical] =
				RandomSigns({double(GetRandom(1, 2)), double(GetRandom(1, 2))});
			particle->SetVelocity(horizontal, vertical);
			particle->SetFuse(int(GetRandom(4, 7)));
			particle->x = spark->x + 1;
			particle->y = spark->y + 1;
		}
	}
	alive = burning;
	if (!alive)
		exploded = false;
}
