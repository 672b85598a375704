#include "fireworks/FireWork.h"

#include "fireworks/Truncate.h"

#include <interface/View.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct FactorRow {
	int64 height;
	double factor;
};

// The rows of the view sizes the saver was tuned on: 91, 480, 600, 768, 864, 1024, 1200 lines.
constexpr FactorRow kFactorTable[] = {{90, 3.0}, {479, 7.5}, {599, 8.5}, {767, 9.5}, {863, 10.25},
	{1023, 11.2}, {1199, 12.0}};

// No view is this tall; the bound keeps the speed search short whatever the bounds say.
constexpr int64 kMaxHeight = 1 << 16;

// The largest launch speed that the three offered gravities make of a factor; none for others.
std::optional<uint32> FormulaSpeed(double factor, double gravity)
{
	if (gravity == 1.0)
		return uint32(factor * 3 + factor);
	if (gravity == 2.0)
		return uint32(factor * 3 + factor * 2.7);
	if (gravity == 0.5)
		return uint32(factor * 2.915);
	return std::nullopt;
}

// The speed whose climb comes closest to `height` (the slower one on a tie). The climb of a
// launch at speed v is the sum of trunc(v - k * g) over k = 0, 1, ... while v - k * g >= 0.
// Counting, for each t = 1..v, the k with v - k * g >= t gives v + sum over j < v of floor(j / g),
// so the climb grows by 1 + floor(v / g) from speed v to v + 1.
uint32 SpeedForClimb(int64 height, double gravity)
{
	uint32 speed = 0;
	double climb = 0;
	for (;;) {
		const double next = climb + 1 + std::floor(speed / gravity);
		if (next > double(height))
			return next - double(height) < double(height) - climb ? speed + 1 : speed;
		climb = next;
		speed++;
	}
}

// For a height outside the table: the smallest factor whose gravity formula gives the speed that
// climbs the height; for a gravity without a formula, gravity 1's factor.
double DerivedFactor(int64 height, double gravity)
{
	if (!FormulaSpeed(1.0, gravity))
		gravity = 1.0;
	const uint32 speed = SpeedForClimb(height, gravity);
	// Every formula gives at least the factor itself, so the speed is a factor high enough.
	double low = 0;
	double high = speed;
	for (int step = 0; step < 64; step++) {
		const double middle = (low + high) / 2;
		if (*FormulaSpeed(middle, gravity) >= speed)
			high = middle;
		else
			low = middle;
	}
	return high;
}

// GetRandom for signed bounds in either order: the span is drawn from 0 and shifted, which gives
// what GetRandom(a, b) gives for the bounds it takes.
int64 RandomBetween(int64 a, int64 b)
{
	const int64 low = std::min(a, b);
	const uint64 span = std::min<uint64>(uint64(std::max(a, b) - low), UINT32_MAX);
	return low + int64(GetRandom(0, uint32(span)));
}

void RandomizeRGB(rgb_color* color)
{
	color->red = uint8(GetRandom(140, 255));
	color->green = uint8(GetRandom(140, 255));
	color->blue = uint8(GetRandom(140, 255));
}

}  // namespace

FireWork::FireWork(BRect viewBounds, uint32 trailSize, double fall, rgb_color one, rgb_color two,
	rgb_color three)
	: Particle(0, 0),
	  bounds(viewBounds),
	  gravity(std::isfinite(fall) && fall > 0 ? fall : 1.0),
	  colorOne(one),
	  colorTwo(two),
	  colorThree(three)
{
	const int64 height = Height();
	const FactorRow* row = std::find_if(std::begin(kFactorTable), std::end(kFactorTable),
		[height](const FactorRow& candidate) { return candidate.height == height; });
	heightFactor = row != std::end(kFactorTable) ? row->factor : DerivedFactor(height, gravity);

	trailCount = GetRandom(10, 30);
	try {
		for (Particle*& particle : trail)
			particle = new Particle(int(x + trailOffset), int(y + trailOffset), 0, int(trailSize));
	} catch (...) {
		for (Particle* particle : trail)
			delete particle;
		throw;
	}
	apexDelay = int32(GetRandom(1, 10));
	SetVerticalVelocity();
	velocityX = GetRandom(0, 5);
	if (GetRandom(1, 2) == 2)
		velocityX = -velocityX;
	y = TruncateWrapped(bounds.bottom);
	const double margin = (bounds.right - bounds.left) * 0.0625;
	x = uint32(RandomBetween(TruncateSaturated(bounds.left + margin),
		TruncateSaturated(bounds.right - margin)));
}

void FireWork::Draw(BView* view)
{
	Particle::Draw(view);
	DrawWithoutMain(view);
}

FireWork::~FireWork()
{
	for (Particle* particle : trail)
		delete particle;
	for (uint32 i = 0; i < sparkCount; i++)
		delete sparks[i];
}

void FireWork::DrawWithoutMain(BView* view)
{
	if (!alive || exploded)
		return;
	for (uint32 i = 0; i < trailCount; i++) {
		if (trail[i]->fuse != 0)
			trail[i]->Draw(view);
	}
}

bool FireWork::SetColors(uint8 mode)
{
	if (mode == 3)
		mode = uint8(GetRandom(0, 2));
	const bool perParticle = mode != 1 && mode != 2;
	rgb_color random = make_color(0, 0, 0);
	RandomizeRGB(&random);
	color = SlotColor(GetRandom(1, 3), random);
	SetParticleArrayColor(trail, trailCount, mode, perParticle, color);
	SetParticleArrayColor(sparks, sparkCount, mode, perParticle, color);
	return perParticle;
}

bool FireWork::Update()
{
	Move(gravity);
	// The trail is plain particles, made here: their operations need no virtual call.
	for (uint32 i = 0; i < trailCount; i++) {
		Particle* particle = trail[i];
		if (particle->fuse != 0) {
			particle->Burn(gravity);
		} else if (GetRandom(1, 10) == 3) {
			particle->Particle::Reset(int(x + trailOffset), int(y + trailOffset));
			// While the rocket falls the two bounds come in reverse order, and negative.
			particle->velocityY = double(RandomBetween(TruncateSaturated(velocityY * 0.25),
				TruncateSaturated(velocityY * 0.5)));
		}
	}
	if (velocityY < 0) {
		if (apexDelay != 0)
			apexDelay--;
		else
			DoExplosion();
	}
	return true;
}

void FireWork::SetVerticalVelocity()
{
	const std::optional<uint32> formula = FormulaSpeed(heightFactor, gravity);
	maxRiseSpeed = formula ? *formula : SpeedForClimb(Height(), gravity);
	velocityY = GetRandom(uint32(maxRiseSpeed * 0.75), maxRiseSpeed);
}

void FireWork::SetParticleArrayColor(Particle** particles, uint32 count, uint8 mode,
	bool perParticle, rgb_color base)
{
	uint32 slot = GetRandom(1, 3);
	rgb_color shared = base;
	if (mode == 1)
		RandomizeRGB(&shared);
	for (uint32 i = 0; i < count; i++) {
		if (perParticle) {
			// Drawn for every particle, also where the slot's own colour is taken.
			RandomizeRGB(&shared);
			particles[i]->SetColor(SlotColor(slot, shared));
			slot = slot % 3 + 1;
		} else if (mode == 1) {
			particles[i]->SetColor(SlotColor(slot, shared));
		} else {
			particles[i]->SetColor(shared);
		}
	}
}

std::pair<double, double> FireWork::AxisBiasedSpeeds(uint32 low, uint32 high)
{
	double horizontal = GetRandom(low, high);
	double vertical = GetRandom(low, high);
	if (horizontal > vertical && horizontal / vertical < 1.5)
		vertical = 0.25 * horizontal;
	else if (horizontal <= vertical && vertical / horizontal < 1.5)
		horizontal = 0.25 * vertical;
	return {horizontal, vertical};
}

std::pair<double, double> FireWork::RandomSigns(std::pair<double, double> speeds)
{
	if (GetRandom(1, 2) == 2)
		speeds.first = -speeds.first;
	if (GetRandom(1, 2) == 2)
		speeds.second = -speeds.second;
	return speeds;
}

void FireWork::DrawSingleStage(BView* view)
{
	if (!alive)
		return;
	if (!exploded) {
		FireWork::Draw(view);
		return;
	}
	for (uint32 i = 0; i < sparkCount; i++) {
		if (sparks[i]->fuse != 0)
			sparks[i]->Draw(view);
	}
}

rgb_color FireWork::SlotColor(uint32 slot, rgb_color instead) const
{
	const rgb_color chosen = slot == 1 ? colorOne : slot == 2 ? colorTwo : colorThree;
	const bool marker = chosen.red == 0 && chosen.green == 0 && chosen.blue == 0;
	return marker ? instead : chosen;
}

int64 FireWork::Height() const
{
	return std::clamp<int64>(TruncateSaturated(bounds.bottom - bounds.top), 0, kMaxHeight);
}
