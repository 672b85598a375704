#include <display/x11/XPresenter.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

namespace {

// Xlib's error handler is the process's: errors on the presenting connection (a window destroyed
// while its last frame was on the way) are noted here, the others go on to whoever handled them
// before.
std::atomic<Display*> presenting = nullptr;
std::atomic<unsigned long> lastErrorSerial = 0;
std::atomic<bool> attachFailed = false;
XErrorHandler previousHandler = nullptr;

int NoteError(Display* display, XErrorEvent* event)
{
	if (display != presenting.load())
		return previousHandler != nullptr ? previousHandler(display, event) : 0;
	lastErrorSerial = event->serial;
	attachFailed = true;
	return 0;
}

// How long a push may take the server before its image is written again all the same.
constexpr int kCompletionWaitMs = 250;

}  // namespace

class XFrameBuffer : public FrameBuffer {
public:
	XFrameBuffer(XPresenter& presenter, int32 width, int32 height)
		: FrameBuffer(width, height), presenter(presenter)
	{
	}
	~XFrameBuffer() override;

	void WaitWritable() override
	{
		if (pending)
			presenter.WaitWritable(*this);
	}
	void Present(const Damage& damage) override { presenter.Push(*this, &damage); }
	void Place(uint32* memory) { pixels = memory; }

	XPresenter& presenter;
	XImage* image = nullptr;
	XShmSegmentInfo segment = {};
	bool shared = false;
	// Under the presenter's mutex, but `pending`, which the drawing thread reads first.
	std::atomic<bool> pending = false;  // a push the server has not completed
	unsigned long pushSerial = 0;       // the request that completes it
	Window window = 0;
	int32 left = 0;
	int32 top = 0;
	bool pushAll = true;
	std::vector<XRectangle> clip;  // kept to push without allocating
};

XFrameBuffer::~XFrameBuffer()
{
	presenter.Forget(*this);
}

std::unique_ptr<XPresenter> XPresenter::Open(Display* display)
{
	const int screen = DefaultScreen(display);
	XVisualInfo wanted = {};
	wanted.screen = screen;
	wanted.depth = 24;
	wanted.c_class = TrueColor;
	wanted.red_mask = 0xff0000;
	wanted.green_mask = 0x00ff00;
	wanted.blue_mask = 0x0000ff;
	int count = 0;
	XVisualInfo* found = XGetVisualInfo(display,
		VisualScreenMask | VisualDepthMask | VisualClassMask | VisualRedMaskMask
			| VisualGreenMaskMask | VisualBlueMaskMask,
		&wanted, &count);
	if (found == nullptr || DefaultDepth(display, screen) != 24) {
		XFree(found);
		XCloseDisplay(display);
		return nullptr;
	}
	std::unique_ptr<XPresenter> presenter(new XPresenter(display));
	presenter->visual = found->visual;
	presenter->depth = 24;
	XFree(found);
	presenter->gc = XCreateGC(display, RootWindow(display, screen), 0, nullptr);
	// The display's handler, set before, is given the errors of the other connections.
	presenting = display;
	previousHandler = XSetErrorHandler(NoteError);
	presenter->shared = XShmQueryExtension(display) != 0;
	if (presenter->shared)
		presenter->completionType = XShmGetEventBase(display) + ShmCompletion;
	return presenter;
}

XPresenter::XPresenter(Display* display) : display(display) {}

XPresenter::~XPresenter()
{
	XFreeGC(display, static_cast<GC>(gc));
	XCloseDisplay(display);
	presenting = nullptr;
}

std::shared_ptr<FrameBuffer> XPresenter::NewFrameBuffer(int32 width, int32 height)
{
	width = std::max(width, 1);
	height = std::max(height, 1);
	auto buffer = std::make_shared<XFrameBuffer>(*this, width, height);
	buffer->clip.reserve(Damage::kCapacity);
	std::lock_guard<std::mutex> lock(mutex);
	Visual* visual = static_cast<Visual*>(this->visual);
	if (shared) {
		XShmSegmentInfo& segment = buffer->segment;
		buffer->image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr,
			&segment, unsigned(width), unsigned(height));
		if (buffer->image != nullptr && buffer->image->bytes_per_line == width * 4) {
			segment.shmid =
				shmget(IPC_PRIVATE, size_t(width) * size_t(height) * 4, IPC_CREAT | 0600);
			void* memory = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : (void*)-1;
			if (memory != (void*)-1) {
				segment.shmaddr = buffer->image->data = static_cast<char*>(memory);
				segment.readOnly = True;
				attachFailed = false;
				XShmAttach(display, &segment);
				XSync(display, False);
				buffer->shared = !attachFailed;
			}
			// Gone with the last process that has it attached, however this one ends.
			if (segment.shmid >= 0)
				shmctl(segment.shmid, IPC_RMID, nullptr);
			if (!buffer->shared && memory != (void*)-1)
				shmdt(memory);
		}
		if (!buffer->shared && buffer->image != nullptr) {
			buffer->image->data = nullptr;
			XDestroyImage(buffer->image);
			buffer->image = nullptr;
		}
		// A server that shares no memory with us (remote, or in another namespace) never will.
		shared = buffer->shared;
	}
	if (buffer->image == nullptr) {
		char* memory = static_cast<char*>(std::calloc(size_t(width) * size_t(height), 4));
		buffer->image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, memory,
			unsigned(width), unsigned(height), 32, width * 4);
	}
	buffer->Place(reinterpret_cast<uint32*>(buffer->image->data));
	buffers.push_back(buffer.get());
	return buffer;
}

void XPresenter::Forget(XFrameBuffer& buffer)
{
	std::lock_guard<std::mutex> lock(mutex);
	std::erase(buffers, &buffer);
	if (buffer.shared) {
		XShmDetach(display, &buffer.segment);
		XFlush(display);
		shmdt(buffer.segment.shmaddr);
		buffer.image->data = nullptr;
	}
	XDestroyImage(buffer.image);
}

void XPresenter::SetTarget(FrameBuffer& target, uint64 window, int32 left, int32 top)
{
	auto& buffer = static_cast<XFrameBuffer&>(target);
	{
		std::lock_guard<std::mutex> lock(mutex);
		// The pushes already sent reach the window before what its owner does next on a
		// connection of its own: a clear of the root window under a saver that went would
		// otherwise be painted over by its last frame.
		if (window == 0 && buffer.window != 0)
			XSync(display, False);
		buffer.window = Window(window);
		buffer.left = left;
		buffer.top = top;
		buffer.pushAll = true;
	}
	if (window != 0)
		Push(buffer, nullptr);
}

void XPresenter::PushWhole(FrameBuffer& target)
{
	auto& buffer = static_cast<XFrameBuffer&>(target);
	{
		std::lock_guard<std::mutex> lock(mutex);
		buffer.pushAll = true;
	}
	Push(buffer, nullptr);
}

void XPresenter::Push(XFrameBuffer& buffer, const Damage* damage)
{
	std::lock_guard<std::mutex> lock(mutex);
	if (buffer.window == 0) {
		buffer.pushAll = true;
		return;
	}
	const IntRect whole{0, 0, buffer.Width() - 1, buffer.Height() - 1};
	const bool all = buffer.pushAll || damage == nullptr;
	if (!all && damage->IsEmpty())
		return;
	buffer.pushAll = false;
	GC context = static_cast<GC>(gc);
	auto put = [&](const IntRect& area, bool last) {
		if (last)
			buffer.pushSerial = NextRequest(display);
		if (buffer.shared)
			XShmPutImage(display, buffer.window, context, buffer.image, area.left, area.top,
				buffer.left + area.left, buffer.top + area.top, unsigned(area.Width()),
				unsigned(area.Height()), last ? True : False);
		else
			XPutImage(display, buffer.window, context, buffer.image, area.left, area.top,
				buffer.left + area.left, buffer.top + area.top, unsigned(area.Width()),
				unsigned(area.Height()));
	};
	if (all) {
		XSetClipMask(display, context, None);
		put(whole, true);
	} else if (buffer.shared) {
		// One push of the damage's bounds, clipped to its rectangles: the server copies only
		// those, and a frame costs two requests however many particles changed.
		buffer.clip.clear();
		for (const IntRect& rect : *damage) {
			const IntRect area = rect.Intersect(whole);
			if (!area.IsEmpty())
				buffer.clip.push_back(
					XRectangle{short(buffer.left + area.left), short(buffer.top + area.top),
						(unsigned short)(area.Width()), (unsigned short)(area.Height())});
		}
		const IntRect bounds = damage->Bounds().Intersect(whole);
		if (buffer.clip.empty() || bounds.IsEmpty())
			return;
		// In bands, the server's own order: it takes them as they are, sorting and merging nothing.
		XSetClipRectangles(display, context, 0, 0, buffer.clip.data(), int(buffer.clip.size()),
			YXBanded);
		put(bounds, true);
	} else {
		// The pixels travel in the requests: only the damaged ones.
		XSetClipMask(display, context, None);
		for (const IntRect& rect : *damage) {
			const IntRect area = rect.Intersect(whole);
			if (!area.IsEmpty())
				put(area, false);
		}
	}
	// Only a shared image is read after the request has left.
	buffer.pending = buffer.shared;
	XFlush(display);
}

void XPresenter::ReadEvents()
{
	// One read of the socket; the events it queued are taken without another. Every push
	// flushed already.
	for (int queued = XEventsQueued(display, QueuedAfterReading); queued > 0; queued--) {
		XEvent event;
		XNextEvent(display, &event);
		if (event.type != completionType)
			continue;
		const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
		for (XFrameBuffer* buffer : buffers) {
			if (buffer->shared && buffer->segment.shmseg == completion.shmseg)
				buffer->pending = false;
		}
	}
	// A push that failed (its window gone) completes nothing.
	for (XFrameBuffer* buffer : buffers) {
		if (buffer->pending && lastErrorSerial >= buffer->pushSerial)
			buffer->pending = false;
	}
}

void XPresenter::WaitWritable(XFrameBuffer& buffer)
{
	// The connection is read under the lock but waited on without it, so that one window's late
	// completion holds up no other window's frames.
	const auto deadline =
		std::chrono::steady_clock::now() + std::chrono::milliseconds(kCompletionWaitMs);
	for (;;) {
		{
			std::lock_guard<std::mutex> lock(mutex);
			ReadEvents();
			if (!buffer.pending)
				return;
		}
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now());
		pollfd fd = {ConnectionNumber(display), POLLIN, 0};
		if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0) {
			// The server is stuck or gone: writing now risks a torn frame, never a hang.
			buffer.pending = false;
			return;
		}
	}
}
