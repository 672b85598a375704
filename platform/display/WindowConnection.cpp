/*
 * Carries a window's wishes to the display server through a WindowSurface both sides hold. Setters
 * write the surface under its mutex and mark it changed, and most then wake the main thread to
 * apply it. Drawing takes another path on the window's own thread: FitCanvas sets up the frame
 * buffer, PrepareCanvas waits before drawing, and Present pushes the damage, magnified first when
 * the pixel scale is above 1.
 */
#include <display/WindowConnection.h>

#include <display/DisplayServer.h>
#include <display/WindowSurface.h>
#include <graphics/Canvas.h>

#include <algorithm>

WindowConnection::WindowConnection(const BMessenger& window, BRect frame, const char* title,
	WindowStyle style)
	: surface(std::make_shared<WindowSurface>())
{
	// The fields are filled in without the mutex because no other thread can reach the surface
	// before AddSurface. The scales come before SetLogicalFrame, which multiplies by `frameScale`:
	// at 2, a logical frame from 10 to 109 is stored as 20 to 219.
	DisplayServer& server = DisplayServer::Get();
	surface->messenger = window;
	surface->style = style;
	surface->scale = server.DeviceScale();
	surface->frameScale = server.FrameScale(surface->scale);
	surface->SetLogicalFrame(frame);
	surface->title = title != nullptr ? title : "";
	server.AddSurface(surface);
}

WindowConnection::~WindowConnection()
{
	// A window that called Close itself reaches RemoveSurface a second time here.
	Close();
}

void WindowConnection::Close()
{
	DisplayServer::Get().RemoveSurface(surface);
}

void WindowConnection::SetShown(bool shown)
{
	DisplayServer::Get().SetShown(surface, shown);
}

std::optional<BRect> WindowConnection::AdoptParent(const WindowConnection* owner)
{
	const std::shared_ptr<WindowSurface> parent =
		DisplayServer::Get().AdoptParent(surface, owner != nullptr ? owner->surface : nullptr);
	if (parent == nullptr)
		return std::nullopt;
	BRect frame;
	{
		// The parent's lock ends with this block, before this window's own is taken. The two are
		// never held together, so two windows cannot deadlock on each other.
		std::lock_guard<std::mutex> lock(parent->mutex);
		frame = parent->frame;
	}
	// In this window's units, which may not be the parent's.
	std::lock_guard<std::mutex> lock(surface->mutex);
	const BPoint leftTop = surface->ToLogical(frame.LeftTop());
	// The inclusive edge is made exclusive before dividing and inclusive again after. At a frame
	// scale of 2, a right edge of 199 becomes 200, then 100, then 99; dividing 199 itself would
	// give a fraction.
	const BPoint end = surface->ToLogical(frame.RightBottom() + BPoint(1, 1));
	return BRect(leftTop.x, leftTop.y, end.x - 1, end.y - 1);
}

BRect WindowConnection::Frame() const
{
	std::lock_guard<std::mutex> lock(surface->mutex);
	return surface->LogicalFrame();
}

void WindowConnection::MoveTo(BPoint where)
{
	{
		// Reading the old frame and storing the new one share one lock, so a move or resize by the
		// server cannot slip in between. Wake follows once the lock is free, so the main thread
		// need not wait for it.
		std::lock_guard<std::mutex> lock(surface->mutex);
		surface->SetLogicalFrame(surface->LogicalFrame().OffsetToCopy(where.x, where.y));
		surface->changed = true;
	}
	DisplayServer::Get().Wake();
}

void WindowConnection::ResizeTo(int32 width, int32 height)
{
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		const BRect frame = surface->LogicalFrame();
		surface->SetLogicalFrame(BRect(frame.left, frame.top, frame.left + float(width - 1),
			frame.top + float(height - 1)));
		surface->changed = true;
	}
	DisplayServer::Get().Wake();
}

void WindowConnection::SetDeviceScale(int32 scale)
{
	DisplayServer& server = DisplayServer::Get();
	scale = std::clamp(scale, int32(1), DisplayServer::kMaxDeviceScale);
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		// Must be read while the old `frameScale` still stands, then stored with the new one.
		// Going from 1 to 2, a logical width of 100 stays 100 while the stored frame grows from
		// 100 to 200 units.
		const BRect logical = surface->LogicalFrame();
		surface->scale = scale;
		surface->frameScale = server.FrameScale(scale);
		surface->SetLogicalFrame(logical);
		surface->changed = true;
	}
	server.Wake();
}

int32 WindowConnection::DeviceScale() const
{
	std::lock_guard<std::mutex> lock(surface->mutex);
	return surface->scale;
}

const char* WindowConnection::Title() const
{
	std::lock_guard<std::mutex> lock(surface->mutex);
	return surface->title.c_str();
}

void WindowConnection::SetTitle(const char* title)
{
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		surface->title = title != nullptr ? title : "";
		surface->changed = true;
	}
	DisplayServer::Get().Wake();
}

void WindowConnection::SetFullScreen(bool fullScreen)
{
	std::lock_guard<std::mutex> lock(surface->mutex);
	surface->fullScreen = fullScreen;
	surface->changed = true;
}

bool WindowConnection::FillsScreen() const
{
	return DisplayServer::Get().WindowsFillScreen();
}

void WindowConnection::SetPixelScale(int32 newScale)
{
	// This copy is read without a lock by PixelScale, FitCanvas and Present; the surface's copy is
	// the one shared under the mutex.
	pixelScale = std::max(newScale, 1);
	std::lock_guard<std::mutex> lock(surface->mutex);
	surface->pixelScale = pixelScale;
}

void WindowConnection::FitCanvas(Canvas& canvas, int32 width, int32 height)
{
	// A new pixel scale keeps the screen's size, and the buffer: two of a full screen's size
	// would live at once until the server let the old one go.
	std::shared_ptr<FrameBuffer> made =
		buffer != nullptr && buffer->Width() == width && buffer->Height() == height
		? buffer
		: DisplayServer::Get().Backend().NewFrameBuffer(width, height);
	if (pixelScale == 1) {
		screen.reset();
		canvas.UseMemory(made->Pixels(), width, height);
		drawnStraight = &canvas;
	} else {
		screen = std::make_unique<Canvas>();
		screen->UseMemory(made->Pixels(), width, height);
		// Rounded up so that the canvas covers the whole buffer: 101 pixels at a scale of 2 need
		// 51 canvas pixels, the last one cut in half.
		canvas.Resize((width + pixelScale - 1) / pixelScale,
			(height + pixelScale - 1) / pixelScale);
		drawnStraight = nullptr;
	}
	// The old buffer may be released from here on, so the canvas or `screen` must already point
	// into the new one.
	buffer = made;
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		surface->buffer = std::move(made);
		surface->changed = true;
	}
	DisplayServer::Get().Wake();
}

void WindowConnection::PrepareCanvas()
{
	// Only a canvas that draws into the buffer itself has to wait here. A scaled one has pixels of
	// its own, and Present waits before magnifying them.
	if (drawnStraight != nullptr)
		buffer->WaitWritable();
}

void WindowConnection::Present(Canvas& canvas)
{
	// Taking the damage also resets it, so changes drawn before the first FitCanvas are not
	// presented later.
	const Damage& damage = canvas.TakeDamage();
	if (damage.IsEmpty() || buffer == nullptr)
		return;
	if (screen == nullptr) {
		buffer->Present(damage);
		return;
	}
	// Only the damaged rectangles are magnified, each logical pixel an exact block.
	buffer->WaitWritable();
	for (const IntRect& area : damage)
		screen->Magnify(canvas, pixelScale, area);
	// The canvas's damage counts canvas pixels; `screen` has gathered its own in the buffer's
	// pixels while magnifying.
	buffer->Present(screen->TakeDamage());
}

void WindowConnection::GetPointer(BPoint* where, uint32* buttons) const
{
	// The server answers in screen coordinates, converted in place below, so `where` must not be
	// null. At a frame scale of 2, x 101 becomes 50.
	DisplayServer::Get().GetPointer(where, buttons);
	std::lock_guard<std::mutex> lock(surface->mutex);
	*where = surface->LogicalPoint(*where);
}

void WindowConnection::StartDrag(const BMessage& message)
{
	DisplayServer::Get().StartDrag(message);
}
