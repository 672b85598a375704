#include "fireworks/Multi.h"

#include <interface/View.h>

#include <algorithm>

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
	// Copied, so that the particles' stores, which might be this firework's for all the compiler
	// knows, leave them in registers.
	const double fall = gravity;
	const uint32 rows = sparkCount;
	const uint32 slots = subSparkCount;
	bool burning = false;
	WithDraws([&](auto& random) {
		for (uint32 i = 0; i < rows; i++) {
			if (burntOutRows[i])
				continue;
			Prefetch(sparks[std::min(i + kPrefetchAhead, rows - 1)]);
			Particle* spark = sparks[i];
			Particle** row = subSparks[i];
			if (spark->fuse != 0) {
				spark->Burn(fall);
				burning = true;
				continue;
			}
			bool rowLit = false;
			for (uint32 j = 0; j < slots; j++) {
				Prefetch(row[j + kPrefetchAhead]);
				Particle* particle = row[j];
				if (particle->fuse != kWaiting) {
					const bool burnt = particle->Particle::Update(fall);
					burning |= burnt;
					rowLit |= burnt;
					continue;
				}
				rowLit = true;
				// The second burst leaves where the spark died, carried on by its last velocity.
				// Activation is not life: a row activated while nothing else burns is never shown.
				auto draws = random.Group(5);
				particle->SetFuse(int(draws(5, 10)));
				particle->x = spark->x;
				particle->y = spark->y;
				const double horizontal = draws(1, 5);
				const double vertical = draws(1, 5);
				const bool left = draws.Is(1, 2, 2);
				const bool up = draws.Is(1, 2, 2);
				particle->SetVelocity(spark->velocityX + NegatedIf(left, horizontal),
					spark->velocityY + NegatedIf(up, vertical));
			}
			// Neither burning nor waiting to, the row stays dark.
			burntOutRows[i] = !rowLit;
		}
	});
	alive = burning;
	if (!alive)
		exploded = false;
}
