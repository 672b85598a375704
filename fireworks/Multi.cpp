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
		return;
	}
	// Sparks and rows are plain particles made by this kind: updated without virtual calls.
	alive = false;
	WithDraws([this](auto& random) {
		for (uint32 i = 0; i < sparkCount; i++) {
			Particle* spark = sparks[i];
			if (spark->fuse != 0) {
				if (spark->Particle::Update(gravity))
					alive = true;
				continue;
			}
			for (uint32 j = 0; j < subSparkCount; j++) {
				Particle* particle = subSparks[i][j];
				if (particle->fuse != kWaiting) {
					if (particle->Particle::Update(gravity))
						alive = true;
					continue;
				}
				// The second burst leaves where the spark died, carried on by its last velocity.
				// Activation is not life: a row activated while nothing else burns is never shown.
				particle->SetFuse(int(random(5, 10)));
				particle->SetLocation(spark->x, spark->y);
				double horizontal = random(1, 5);
				double vertical = random(1, 5);
				if (random(1, 2) == 2)
					horizontal = -horizontal;
				if (random(1, 2) == 2)
					vertical = -vertical;
				particle->SetVelocity(spark->velocityX + horizontal, spark->velocityY + vertical);
			}
		}
	});
	if (!alive)
		exploded = false;
}
