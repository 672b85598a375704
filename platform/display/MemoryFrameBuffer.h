#pragma once

#include <display/FrameBuffer.h>

#include <mutex>
#include <vector>

// A frame buffer that backends without a screen image of their own show from the main thread
// (the terminal, the headless windows of tests): a present copies the damage into the pixels
// shown and wakes the main thread, which takes what it has not shown yet.
class MemoryFrameBuffer : public FrameBuffer {
public:
	MemoryFrameBuffer(int32 width, int32 height);

	void Present(const Damage& damage) override;
	bool Unshown() override;

	// Once a frame was presented, calls show(pixels, width, height, damage) with what was
	// presented and the part of it not shown yet, which counts as shown from then on when it
	// returns true. On the main thread.
	template <class Show> void ShowUnshown(Show show)
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (presented
			&& show(static_cast<const uint32*>(shown.data()), Width(), Height(),
				static_cast<const Damage&>(unshown)))
			unshown.Clear();
	}
	// What was presented last; nothing before the first present.
	std::vector<uint32> Shown();
	bool Presented();

private:
	std::vector<uint32> drawn;
	std::mutex mutex;
	std::vector<uint32> shown;
	Damage unshown;
	bool presented = false;
};
