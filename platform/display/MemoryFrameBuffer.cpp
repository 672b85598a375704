/*
 * Keeps two copies of a window's pixels: the window draws into one without a lock, and Present
 * copies the damaged part into the other under the mutex, then wakes the main thread to show it. A
 * half-drawn frame therefore stays out of what the main thread reads.
 */
#include <display/MemoryFrameBuffer.h>

#include <display/DisplayServer.h>

#include <algorithm>

MemoryFrameBuffer::MemoryFrameBuffer(int32 width, int32 height)
	: FrameBuffer(width, height),
	  drawn(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0),
	  shown(drawn.size(), 0)
{
	pixels = drawn.data();
	// Nothing is shown until the first present says what.
	unshown.Add(IntRect{0, 0, width - 1, height - 1});
}

void MemoryFrameBuffer::Present(const Damage& damage)
{
	if (damage.IsEmpty())
		return;
	{
		std::lock_guard<std::mutex> lock(mutex);
		presented = true;
		const IntRect whole{0, 0, Width() - 1, Height() - 1};
		for (const IntRect& rect : damage) {
			// Damage may reach past the buffer; clipping keeps the row copies inside both arrays.
			const IntRect area = rect.Intersect(whole);
			for (int32 y = area.top; y <= area.bottom; y++) {
				const size_t row = size_t(y) * size_t(Width()) + size_t(area.left);
				std::copy_n(Pixels() + row, area.Width(), shown.data() + row);
			}
			unshown.Add(area);
		}
	}
	// Called once the mutex is free, as the woken thread takes it in ShowUnshown.
	DisplayServer::Get().Wake();
}

bool MemoryFrameBuffer::Presented()
{
	std::lock_guard<std::mutex> lock(mutex);
	return presented;
}

bool MemoryFrameBuffer::Unshown()
{
	std::lock_guard<std::mutex> lock(mutex);
	return !unshown.IsEmpty();
}

std::vector<uint32> MemoryFrameBuffer::Shown()
{
	std::lock_guard<std::mutex> lock(mutex);
	return presented ? shown : std::vector<uint32>();
}
