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
		return;
	}
	// Sparks and rows are plain particles made by this kind: updated without virtual calls.
	alive = false;
	WithDraws([this](const auto& random) {
		for (uint32 i = 0; i < sparkCount; i++) {
			Particle* spark = sparks[i];
			Particle** row = subSparks[i];
			if (spark->fuse == 0) {
				// A burnt-out spark sheds no more; its tail burns out.
				for (uint32 j = 0; j < subSparkCount; j++) {
					if (row[j]->Particle::Update(gravity))
						alive = true;
				}
				continue;
			}
			if (spark->Particle::Update(gravity))
				alive = true;
			for (uint32 j = 0; j < subSparkCount; j++) {
				Particle* particle = row[j];
				if (particle->fuse != 0) {
					if (particle->Particle::Update(gravity))
						alive = true;
					continue;
				}
				double horizontal = random(1, 2);
				double vertical = random(1, 2);
				if (random(1, 2) == 2)
					horizontal = -horizontal;
				if (random(1, 2) == 2)
					vertical = -vertical;
				particle->SetVelocity(horizontal, vertical);
				particle->SetFuse(int(random(4, 7)));
				// From the middle of the spark's 2-pixel ellipse, where it has just moved to.
				particle->SetLocation(uint32(spark->x + 1), uint32(spark->y + 1));
			}
		}
	});
	if (!alive)
		exploded = false;
}
