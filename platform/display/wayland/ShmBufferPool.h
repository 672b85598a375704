#pragma once

#include <graphics/IntRect.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_shm;
struct wl_surface;

// The shared-memory buffers of one surface, 0x00RRGGBB like a canvas. A buffer the compositor
// still reads is never written; each free one knows, as damage, which parts of the frames shown
// since it was last written it lacks, so a new frame costs what changed, not the whole picture.
class ShmBufferPool {
public:
	struct Buffer;

	// `released` is called when the compositor lets go of a buffer.
	ShmBufferPool(wl_shm* shm, std::function<void()> released);
	~ShmBufferPool();
	ShmBufferPool(const ShmBufferPool&) = delete;
	ShmBufferPool& operator=(const ShmBufferPool&) = delete;

	// A buffer of that size that the compositor is done with, or null while all are in use, or
	// with `error` set when no memory can be had.
	Buffer* Take(int32 width, int32 height, std::string* error);
	// Brings the buffer up to `pixels`, a whole picture of its size whose `damage` changed since
	// the last frame shown: it copies the damage and what the buffer lacks of earlier frames.
	void Write(Buffer* buffer, const uint32* pixels, const std::vector<IntRect>& damage);

	// Attaches the written buffer to the surface, `changed` having changed since the last frame
	// shown, and tells the compositor of it as `requests`, which cover it; the caller commits.
	void Attach(Buffer* buffer, wl_surface* surface, const std::vector<IntRect>& changed,
		const std::vector<IntRect>& requests);

private:
	static void Released(void* data, wl_buffer* buffer);
	std::unique_ptr<Buffer> Create(int32 width, int32 height, std::string* error);

	wl_shm* shm;
	std::function<void()> released;
	std::vector<std::unique_ptr<Buffer>> buffers;
};
