/*
 * Starts particles with random motion and draws them; both constructors go through Reset, whose
 * five draws must keep their order for replayed runs.
 */
#include "fireworks/Particle.h"

#include "fireworks/GetRandom.h"

#include <interface/View.h>

Particle::Particle(int startX, int startY)
{
	Particle::Reset(startX, startY);
}

Particle::Particle(int startX, int startY, int startFuse, int startSize) : Particle(startX, startY)
{
	// Replaces the fuse Reset drew; its five draws are spent all the same.
	fuse = startFuse;
	size = startSize;
}

void Particle::Draw(BView* view)
{
	DrawAt(view, x, y);
}

void Particle::Reset(int newX, int newY)
{
	x = uint32(newX);
	y = uint32(newY);
	fuse = int32(GetRandom(5, 10));
	// Stored as a double before the sign is drawn: negating the uint32 would wrap.
	velocityY = GetRandom(0, 2);
	velocityX = GetRandom(1, 2);
	if (GetRandom(1, 2) == 2)
		velocityX = -velocityX;
	if (GetRandom(1, 2) == 2)
		velocityY = -velocityY;
}

void Particle::SetColor(int red, int green, int blue)
{
	color.red = uint8(red);
	color.green = uint8(green);
	color.blue = uint8(blue);
}

void Particle::DrawAt(BView* view, uint32 left, uint32 top) const
{
	// The far edges wrap like positions do, so a particle beside the top value is drawn nowhere.
	view->SetHighColor(color);
	// At left 4294967295 and size 2, the right edge wraps to 1.
	view->FillEllipse(
		BRect(float(left), float(top), float(left + uint32(size)), float(top + uint32(size))),
		B_SOLID_HIGH);
}
