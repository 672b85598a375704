#include <display/WindowConnection.h>

#include <display/DisplayServer.h>
#include <display/WindowSurface.h>
#include <graphics/Canvas.h>

#include <algorithm>

WindowConnection::WindowConnection(const BMessenger& window, BRect frame, const char* title,
	WindowStyle style)
	: surface(std::make_shared<WindowSurface>())
{
	surface->messenger = window;
	surface->style = style;
	surface->frame = frame;
	surface->title = title != nullptr ? title : "";
	DisplayServer::Get().AddSurface(surface);
}

WindowConnection::~WindowConnection()
{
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
	std::lock_guard<std::mutex> lock(parent->mutex);
	return parent->frame;
}

BRect WindowConnection::Frame() const
{
	std::lock_guard<std::mutex> lock(surface->mutex);
	return surface->frame;
}

void WindowConnection::MoveTo(BPoint where)
{
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		surface->frame.OffsetTo(where);
		surface->changed = true;
	}
	DisplayServer::Get().Wake();
}

void WindowConnection::ResizeTo(int32 width, int32 height)
{
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		BRect& frame = surface->frame;
		frame.right = frame.left + float(width - 1);
		frame.bottom = frame.top + float(height - 1);
		surface->changed = true;
	}
	DisplayServer::Get().Wake();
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
	scale = std::max(newScale, 1);
	std::lock_guard<std::mutex> lock(surface->mutex);
	surface->scale = scale;
}

void WindowConnection::FitCanvas(Canvas& canvas, int32 width, int32 height)
{
	std::shared_ptr<FrameBuffer> made =
		DisplayServer::Get().Backend().NewFrameBuffer(width, height);
	if (scale == 1) {
		screen.reset();
		canvas.UseMemory(made->Pixels(), width, height);
		drawnStraight = &canvas;
	} else {
		screen = std::make_unique<Canvas>();
		screen->UseMemory(made->Pixels(), width, height);
		canvas.Resize((width + scale - 1) / scale, (height + scale - 1) / scale);
		drawnStraight = nullptr;
	}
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
	if (drawnStraight != nullptr)
		buffer->WaitWritable();
}

void WindowConnection::Present(Canvas& canvas)
{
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
		screen->Magnify(canvas, scale, area);
	buffer->Present(screen->TakeDamage());
}

void WindowConnection::GetPointer(BPoint* where, uint32* buttons) const
{
	DisplayServer::Get().GetPointer(where, buttons);
}

void WindowConnection::StartDrag(const BMessage& message)
{
	DisplayServer::Get().StartDrag(message);
}
