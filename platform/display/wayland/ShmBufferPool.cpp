#include <display/wayland/ShmBufferPool.h>

#include <graphics/Damage.h>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Two would do with a compositor that lets go of a buffer as soon as the next one is attached;
// a third keeps frames flowing with one that holds on a frame longer.
constexpr size_t kMostBuffers = 3;

}  // namespace

struct ShmBufferPool::Buffer {
	wl_buffer* buffer = nullptr;
	uint32* pixels = nullptr;
	size_t bytes = 0;
	int32 width = 0;
	int32 height = 0;
	bool busy = false;  // the compositor may read it
	Damage stale;       // what the frames shown since it was last written changed

	~Buffer()
	{
		if (buffer != nullptr)
			wl_buffer_destroy(buffer);
		if (pixels != nullptr)
			munmap(pixels, bytes);
	}
};

ShmBufferPool::ShmBufferPool(wl_shm* shm, std::function<void()> released)
	: shm(shm), released(std::move(released))
{
}

ShmBufferPool::~ShmBufferPool() = default;

void ShmBufferPool::Write(Buffer* buffer, const uint32* pixels, const std::vector<IntRect>& damage)
{
	const IntRect whole{0, 0, buffer->width - 1, buffer->height - 1};
	auto copy = [&](const IntRect& rect) {
		const IntRect inside = rect.Intersect(whole);
		for (int32 y = inside.top; y <= inside.bottom; y++) {
			const size_t row = size_t(y) * size_t(buffer->width) + size_t(inside.left);
			// The canvas leaves the top byte 0; a compositor that passes it on (weston's
			// screenshots) takes it for alpha, and the picture for transparent.
			for (int32 x = 0; x < inside.Width(); x++)
				buffer->pixels[row + size_t(x)] = pixels[row + size_t(x)] | 0xff000000u;
		}
	};
	// What the buffer lacks and this frame's damage overlap much: a few pixels copied twice cost
	// less than finding which.
	buffer->stale.Simplify();
	for (const IntRect& rect : buffer->stale)
		copy(rect);
	for (const IntRect& rect : damage)
		copy(rect);
	buffer->stale.Clear();
}

ShmBufferPool::Buffer* ShmBufferPool::Take(int32 width, int32 height, std::string* error)
{
	// Buffers of another size are of no more use; those still read go once released.
	std::erase_if(buffers, [&](const std::unique_ptr<Buffer>& buffer) {
		return !buffer->busy && (buffer->width != width || buffer->height != height);
	});
	for (auto& buffer : buffers) {
		if (!buffer->busy)
			return buffer.get();
	}
	if (buffers.size() >= kMostBuffers)
		return nullptr;
	std::unique_ptr<Buffer> buffer = Create(width, height, error);
	if (buffer == nullptr)
		return nullptr;
	buffers.push_back(std::move(buffer));
	return buffers.back().get();
}

std::unique_ptr<ShmBufferPool::Buffer> ShmBufferPool::Create(int32 width, int32 height,
	std::string* error)
{
	auto buffer = std::make_unique<Buffer>();
	buffer->width = width;
	buffer->height = height;
	buffer->bytes = size_t(width) * size_t(height) * 4;
	auto fail = [&](int fd) {
		*error = "cannot have shared memory for a window of " + std::to_string(width) + "x"
			+ std::to_string(height) + ": " + std::strerror(errno);
		if (fd >= 0)
			close(fd);
		return nullptr;
	};
	if (buffer->bytes > size_t(INT32_MAX)) {
		errno = EFBIG;
		return fail(-1);
	}
	const int fd = memfd_create("bevelk-buffer", MFD_CLOEXEC);
	if (fd < 0)
		return fail(fd);
	if (ftruncate(fd, off_t(buffer->bytes)) != 0)
		return fail(fd);
	void* memory = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	if (memory == MAP_FAILED)
		return fail(fd);
	buffer->pixels = static_cast<uint32*>(memory);
	wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32(buffer->bytes));
	buffer->buffer =
		wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
	wl_shm_pool_destroy(pool);
	close(fd);
	static const wl_buffer_listener listener = {Released};
	wl_buffer_add_listener(buffer->buffer, &listener, this);
	// Fresh memory holds nothing of the picture.
	buffer->stale.Add(IntRect{0, 0, width - 1, height - 1});
	return buffer;
}

void ShmBufferPool::Released(void* data, wl_buffer* released)
{
	auto* self = static_cast<ShmBufferPool*>(data);
	for (auto& buffer : self->buffers) {
		if (buffer->buffer == released)
			buffer->busy = false;
	}
	self->released();
}

void ShmBufferPool::Attach(Buffer* buffer, wl_surface* surface, const std::vector<IntRect>& changed,
	const std::vector<IntRect>& requests)
{
	buffer->busy = true;
	for (auto& other : buffers) {
		if (other.get() == buffer)
			continue;
		for (const IntRect& rect : changed)
			other->stale.Add(rect);
	}
	wl_surface_attach(surface, buffer->buffer, 0, 0);
	for (const IntRect& rect : requests)
		wl_surface_damage_buffer(surface, rect.left, rect.top, rect.Width(), rect.Height());
}
