#include "fireworks/Multi.h"

#include <interface/View.h>

Multi::Multi(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne, rgb_color colorTwo,
	rgb_color colorThree, uint8 colorMode)
	: SuperFireWork(bounds, trailSize, gravity, colorOne, colorTwo, colorThree)
{
	MakeSparks(GetRandom(6, 10), 1, kWaiting);
	SuperFireWork::SetColors(colorMode);
}

void Multi::Draw(BView* view)
{
	if (!alive)
		return;
	if (!exploded) {
		DrawWithoutMain(view);
		if (HeadShows(view)) {
			// A six-pointed star: one triangle down, one up, overlapping between y - 3 and y.
			const float left = float(x) - 3;
			const float right = float(x) + 3;
			view->SetHighColor(color);
			view->FillTriangle(BPoint(float(x), float(y) + 3), BPoint(right, float(y) - 3),
				BPoint(left, float(y) - 3), B_SOLID_HIGH);
			view->FillTriangle(BPoint(float(x), float(y) - 6), BPoint(right, float(y)),
				BPoint(left, float(y)), B_SOLID_HIGH);
		}
		return;
	}
	for (uint32 i = 0; i < sparkCount; i++) {
		if (sparks[i]->fuse != 0) {
			sparks[i]->Draw(view);
			continue;
		}
		for (uint32 j = 0; j < subSparkCount; j++) {
			const int32 fuse = subSparks[i][j]->fuse;
			if (fuse != 0 && fuse != kWaiting)
				subSparks[i][j]->Draw(view);
		}
	}
}

void Multi::DoExplosion()
{
	if (!exploded) {
		BurstSparks(BurstSpeeds, 5, 20);
		burntOutRows.reset();
		return;
	}
	// Sparks and rows are plain particles made by this kind: updated without virtual calls.
	bool burning = false;
	for (uint32 i = 0; i < sparkCount; i++) {
		if (burntOutRows[i])
			continue;
		Particle* spark = sparks[i];
		if (spark->fuse != 0) {
			spark->Burn(gravity);
			burning = true;
			continue;
		}
		bool rowLit = false;
		for (uint32 j = 0; j < subSparkCount; j++) {
			Particle* particle = subSparks[i][j];
			if (particle->fuse != kWaiting) {
				const bool burnt = particle->Particle::Update(gravity);
				burning |= burnt;
				rowLit |= burnt;
				continue;
			}
			rowLit = true;
			// The second burst leaves where the spark died, carried on by its last velocity.
			// Activation is not life: a row activated while nothing else burns is never shown.
			particle->SetFuse(int(GetRandom(5, 10)));
			particle->x = spark->x;
			particle->y = spark->y;
			// Braced, the two speeds are drawn in order.
			const auto [horizontal, vertical] =
				RandomSigns({double(GetRandom(1, 5)), double(GetRandom(1, 5))});
			particle->SetVelocity(spark->velocityX + horizontal, spark->velocityY + vertical);
		}
		// Neither burning nor waiting to, the row stays dark.
		burntOutRows[i] = !rowLit;
	}
	alive = burning;
	if (!alive)
		exploded = false;
}
