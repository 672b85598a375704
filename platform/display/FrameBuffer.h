#pragma once

#include <graphics/Damage.h>
#include <support/SupportDefs.h>

// The pixels a window is shown from, 0x00RRGGBB, row after row with no padding, made by the
// backend for one window at one size. The window's canvas draws straight into them at a pixel
// scale of 1, or is magnified into them; the window's own thread presents what changed, so a
// frame is written once and pushed from where it was drawn.
class FrameBuffer {
public:
	FrameBuffer(int32 width, int32 height) : width(width), height(height) {}
	virtual ~FrameBuffer() = default;
	FrameBuffer(const FrameBuffer&) = delete;
	FrameBuffer& operator=(const FrameBuffer&) = delete;

	uint32* Pixels() const { return pixels; }
	int32 Width() const { return width; }
	int32 Height() const { return height; }

	// Returns once the screen has taken what was presented last, so that the pixels may be
	// written again.
	virtual void WaitWritable() {}
	// Shows the pixels of `damage` on the screen. On the window's thread.
	virtual void Present(const Damage& damage) = 0;
	// Whether presented pixels still wait for the main thread to show them.
	virtual bool Unshown() { return false; }

protected:
	uint32* pixels = nullptr;  // set by the backend's constructor

private:
	int32 width;
	int32 height;
};
