#pragma once

#include <interface/Canvas.h>

#include <memory>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_shm;
struct wl_surface;

// The shared-memory buffers of one surface, 0x00RRGGBB like a canvas. A buffer the compositor
// still reads is never written; each free one knows which parts of the frames shown since it was
// last written it lacks, so a new frame costs what changed, not the whole picture.
class ShmBufferPool {
public:
	struct Buffer;

	explicit ShmBufferPool(wl_shm* shm);
	~ShmBufferPool();
	ShmBufferPool(const ShmBufferPool&) = delete;
	ShmBufferPool& operator=(const ShmBufferPool&) = delete;

	// A buffer of that size that the compositor is done with, or null while all are in use, or
	// with `error` set when no memory can be had. Before it is shown, Stale() and the new frame's
	// changes must be written into Pixels().
	Buffer* Take(int32 width, int32 height, std::string* error);
	static uint32* Pixels(Buffer* buffer);
	static const std::vector<IntRect>& Stale(Buffer* buffer);

	// Attaches the written buffer to the surface with `damage` as what changed since the last
	// frame shown; the caller commits.
	void Attach(Buffer* buffer, wl_surface* surface, const std::vector<IntRect>& damage);

private:
	static void Released(void* data, wl_buffer* buffer);
	std::unique_ptr<Buffer> Create(int32 width, int32 height, std::string* error);

	wl_shm* shm;
	std::vector<std::unique_ptr<Buffer>> buffers;
};
