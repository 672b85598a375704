#pragma once

#include "fireworks/Recycling.h"
#include "fireworks/Truncate.h"

#include <graphics/GraphicsDefs.h>
#include <support/SupportDefs.h>

class BView;

// A point of light with a position, a velocity, a colour, a size and a lifetime. Positions are
// unsigned and wrap, so a particle past the left or top edge lies near 4.29e9 and is not seen.
// Velocities are pixels per update, velocityY positive upwards.
class Particle {
public:
	// Both run Particle::Reset; size and colour are the owner's to set.
	Particle(int x, int y);
	Particle(int x, int y, int fuse, int size);

	// Draws the particle whatever its fuse; callers skip dead ones.
	virtual void Draw(BView* view);
	// Places the particle and gives it a new random life (5..10) and drift.
	virtual void Reset(int x, int y);
	// One update: false, changing nothing, when the fuse is already 0. Owners that made the
	// particle themselves call Particle::Update directly, which inlines.
	virtual bool Update(double gravity)
	{
		if (fuse == 0)
			return false;
		Burn(gravity);
		return true;
	}
	// One update of a particle that has fuse left: the caller tested it, so nothing is masked.
	void Burn(double gravity)
	{
		fuse--;
		Move(gravity);
	}
	virtual ~Particle() = default;
	// Particles and fireworks come and go all the time: their memory is recycled.
	static void* operator new(std::size_t size) { return Recycling::Take(size); }
	static void operator delete(void* block, std::size_t size) { Recycling::Give(block, size); }

	void SetFuse(int newFuse) { fuse = newFuse; }
	void SetColor(rgb_color newColor) { color = newColor; }
	// The low byte of each; alpha stays.
	void SetColor(int red, int green, int blue);
	void SetVelocity(double newVelocityX, double newVelocityY)
	{
		velocityX = newVelocityX;
		velocityY = newVelocityY;
	}
	// Truncated toward zero and kept modulo 2^32.
	void SetLocation(double newX, double newY)
	{
		x = TruncateWrapped(newX);
		y = TruncateWrapped(newY);
	}

	uint32 x = 0;
	uint32 y = 0;
	int32 size = 0;
	rgb_color color;
	int32 fuse = 0;
	double velocityX = 0;
	double velocityY = 0;

protected:
	// The move of one update without the fuse: by the velocity from before this update's gravity.
	void Move(double gravity)
	{
		y -= TruncateWrapped(velocityY);
		velocityY -= gravity;
		x += TruncateWrapped(velocityX);
	}
	// Fills the ellipse of `size` with its top left corner at (left, top), in `color`.
	void DrawAt(BView* view, uint32 left, uint32 top) const;
};
