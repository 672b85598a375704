#include "fireworks/Massive.h"

#include <interface/View.h>

#include <algorithm>
#include <bit>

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
			// A burnt-out spark sheds no more; its tail burns out.
			if (spark->fuse == 0) {
				bool rowBurning = false;
				for (uint32 j = 0; j < slots; j++) {
					Prefetch(row[j + kPrefetchAhead]);
					rowBurning |= row[j]->Particle::Update(fall);
				}
				burning |= rowBurning;
				burntOutRows[i] = !rowBurning;
				continue;
			}
			// In the update in which it burns out it still sheds.
			spark->Burn(fall);
			burning = true;
			// Every particle of the row that is idle now is re-emitted below, which sets all it
			// has: so all of them burn, without masks or branches, and what that does to the idle
			// ones is overwritten. They are re-emitted in slot order, which draws exactly as
			// taking the slots one by one would. At most 30 slots: a bit each.
			uint64 idle = 0;
			for (uint32 j = 0; j < slots; j++) {
				Prefetch(row[j + kPrefetchAhead]);
				idle |= uint64(row[j]->fuse == 0) << j;
				row[j]->Burn(fall);
			}
			for (; idle != 0; idle &= idle - 1) {
				Particle* particle = row[std::countr_zero(idle)];
				auto draws = random.Group(5);
				const double horizontal = draws(1, 2);
				const double vertical = draws(1, 2);
				const bool left = draws.Is(1, 2, 2);
				const bool up = draws.Is(1, 2, 2);
				particle->SetVelocity(NegatedIf(left, horizontal), NegatedIf(up, vertical));
				particle->SetFuse(int(draws(4, 7)));
				// From the middle of the spark's 2-pixel ellipse, where it has just moved to; the
				// sums wrap as SetLocation would store them.
				particle->x = spark->x + 1;
				particle->y = spark->y + 1;
			}
		}
	});
	alive = burning;
	if (!alive)
		exploded = false;
}
