#pragma once

#include <display/FrameBuffer.h>
#include <support/SupportDefs.h>

#include <memory>
#include <mutex>
#include <vector>

struct _XDisplay;
class XFrameBuffer;

// Frames pushed to the X server from the threads that drew them, on a connection of our own:
// each window is shown from an image in memory shared with the server (MIT-SHM), into which its
// canvas draws, and a frame is one push of the damage's bounds clipped to its rectangles, with no
// round trip; the server's completion events tell when an image may be written again. Where the
// server shares no memory (a remote one) the images travel in the requests. The display's own
// connection, on the main thread, keeps the windows and the input (XDisplay).
class XPresenter {
public:
	// Presents on `display`, a connection of its own that it closes. Null, the connection closed,
	// when the screen has no 24-bit TrueColor visual in 32 bits a pixel, the canvas's format.
	static std::unique_ptr<XPresenter> Open(_XDisplay* display);
	~XPresenter();
	XPresenter(const XPresenter&) = delete;
	XPresenter& operator=(const XPresenter&) = delete;

	// From any thread.
	std::shared_ptr<FrameBuffer> NewFrameBuffer(int32 width, int32 height);
	// Where `buffer` shows from now on: its origin at (left, top) of X window `window`, 0 for
	// nowhere. The whole buffer is pushed at once, and damage only after. Once it shows nowhere,
	// the server has taken every push of it.
	void SetTarget(FrameBuffer& buffer, uint64 window, int32 left, int32 top);
	// The window lost what it showed: pushes the whole buffer again.
	void PushWhole(FrameBuffer& buffer);

private:
	friend class XFrameBuffer;
	explicit XPresenter(_XDisplay* display);
	void Push(XFrameBuffer& buffer, const Damage* damage);
	// Until the server has completed the buffer's last push, or for a moment at most.
	void WaitWritable(XFrameBuffer& buffer);
	// Reads the events that arrived, without waiting; under `mutex`.
	void ReadEvents();
	void Forget(XFrameBuffer& buffer);

	_XDisplay* display;
	std::mutex mutex;  // the connection, and every buffer's state
	void* gc = nullptr;
	void* visual = nullptr;
	int depth = 0;
	bool shared = false;  // MIT-SHM works
	int completionType = -1;
	std::vector<XFrameBuffer*> buffers;
};
