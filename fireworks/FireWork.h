#pragma once

#include "fireworks/GetRandom.h"
#include "fireworks/Particle.h"

#include <graphics/Rect.h>

#include <algorithm>
#include <utility>

// The rocket every kind shares: it starts on the bottom edge of its bounds, rises under gravity
// while it sheds a trail, flies on for its apex delay once it falls, and then calls DoExplosion on
// every update, whose first call is the kind's burst. The rocket head is the Particle part.
class FireWork : public Particle {
public:
	static constexpr uint32 kTrailSlots = 30;
	static constexpr uint32 kSparkSlots = 200;

	// A gravity that is not a positive finite number runs as 1.0: a rocket that never falls
	// would never burst. Colours are the kind's constructor's to set, through SetColors.
	FireWork(BRect bounds, uint32 trailSize, double gravity, rgb_color colorOne, rgb_color colorTwo,
		rgb_color colorThree);
	// A firework owns its particles.
	FireWork(const FireWork&) = delete;
	FireWork& operator=(const FireWork&) = delete;

	// The head, then the trail; the kinds call it only before the burst.
	void Draw(BView* view) override;
	// Particle's Update keeps its slot; fireworks are advanced by the one below.
	using Particle::Update;
	~FireWork() override;
	// The live trail, while the firework is alive and has not burst.
	virtual void DrawWithoutMain(BView* view);
	virtual void DoExplosion() {}
	// Colours the head, the trail and the sparks; returns whether the mode used colours particle
	// by particle (modes 0 and above 3).
	virtual bool SetColors(uint8 mode);

	// One update of the rocket, its trail and the apex pause; always true.
	bool Update();
	// Draws the launch speed from the view's height and the gravity.
	void SetVerticalVelocity();
	// Colours the first `count` particles by `mode` (see SetColors) from the slot colours.
	void SetParticleArrayColor(Particle** particles, uint32 count, uint8 mode, bool perParticle,
		rgb_color base);

	BRect bounds;
	bool alive = true;
	Particle* trail[kTrailSlots] = {};
	Particle* sparks[kSparkSlots] = {};
	double gravity = 1.0;
	double heightFactor = 0;
	uint32 maxRiseSpeed = 0;
	uint32 trailCount = 0;
	uint32 sparkCount = 0;
	bool exploded = false;
	int32 trailOffset = 0;
	int32 apexDelay = 0;
	rgb_color colorOne;
	rgb_color colorTwo;
	rgb_color colorThree;

protected:
	// Two speeds from [low, high] biased towards the axes: speeds within a factor of 1.5 of each
	// other are pulled apart, the smaller (the horizontal on a tie) becoming a quarter of the
	// larger.
	static std::pair<double, double> AxisBiasedSpeeds(uint32 low, uint32 high);

	// The speeds (horizontal, vertical), each negated on a draw of 2, the horizontal's first.
	static std::pair<double, double> RandomSigns(std::pair<double, double> speeds);

	// The burst: every spark leaves the rocket's position with the speeds `speedRule` returns
	// (horizontal, vertical), each negated on a draw of 2, and a fuse from [fuseLow, fuseHigh].
	template <class SpeedRule>
	void BurstSparks(SpeedRule speedRule, uint32 fuseLow, uint32 fuseHigh);

	// One update of single-stage sparks, all of the class Spark; moved(spark) is called on each
	// spark that moved. The firework dies in the first update in which no spark had fuse
	// left.
	template <class Spark, class Moved> void AdvanceSparks(Moved moved);

	// Before the burst the rocket, after it the burning sparks, once dead nothing.
	void DrawSingleStage(BView* view);

private:
	// Slot colour 1..3, or `instead` where that slot holds the random marker.
	rgb_color SlotColor(uint32 slot, rgb_color instead) const;
	int64 Height() const;
};

template <class SpeedRule>
void FireWork::BurstSparks(SpeedRule speedRule, uint32 fuseLow, uint32 fuseHigh)
{
	exploded = true;
	for (uint32 i = 0; i < sparkCount; i++) {
		const auto [horizontal, vertical] = RandomSigns(speedRule());
		sparks[i]->Reset(int(x), int(y));
		sparks[i]->SetVelocity(horizontal, vertical);
		sparks[i]->SetFuse(int(GetRandom(fuseLow, fuseHigh)));
	}
}

template <class Spark, class Moved> void FireWork::AdvanceSparks(Moved moved)
{
	bool burning = false;
	for (uint32 i = 0; i < sparkCount; i++) {
		// The kind made its sparks, so it knows their class and needs no virtual call.
		Spark* spark = static_cast<Spark*>(sparks[i]);
		if (spark->fuse != 0) {
			spark->Spark::Burn(gravity);
			moved(spark);
			burning = true;
		}
	}
	alive = burning;
	if (!alive)
		exploded = false;
}
