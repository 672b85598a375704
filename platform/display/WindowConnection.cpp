#include <display/WindowConnection.h>

#include <display/DisplayServer.h>
#include <display/WindowSurface.h>
#include <graphics/Canvas.h>

#include <algorithm>
#include <utility>

WindowConnection::WindowConnection(const BMessenger& window, BRect frame, const char* title,
	WindowStyle style)
	: surface(std::make_shared<WindowSurface>())
{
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
		std::lock_guard<std::mutex> lock(parent->mutex);
		frame = parent->frame;
	}
	// In this window's units, which may not be the parent's.
	std::lock_guard<std::mutex> lock(surface->mutex);
	const BPoint leftTop = surface->ToLogical(frame.LeftTop());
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

void WindowConnection::Present(Canvas& canvas)
{
	const std::vector<IntRect>& changed = canvas.TakeChangedTiles();
	const uint32* from = std::as_const(canvas).Pixels();
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		const int32 width = canvas.Width();
		if (surface->width != width || surface->height != canvas.Height()) {
			surface->width = width;
			surface->height = canvas.Height();
			surface->pixels.assign(from, from + size_t(width) * size_t(surface->height));
			surface->ClearDirty();
			surface->dirty = IntRect{0, 0, width - 1, surface->height - 1};
			surface->dirtyRects.push_back(surface->dirty);
		} else {
			if (changed.empty())
				return;
			for (const IntRect& area : changed) {
				for (int32 y = area.top; y <= area.bottom; y++) {
					const size_t row = size_t(y) * size_t(width);
					std::copy(from + row + area.left, from + row + area.right + 1,
						surface->pixels.begin() + ptrdiff_t(row + size_t(area.left)));
				}
				surface->dirty = surface->dirty.Union(area);
			}
			// Frames the presenter has not caught up with pile up as one rectangle at most.
			if (surface->dirtyRects.empty())
				surface->dirtyRects.assign(changed.begin(), changed.end());
			else
				surface->dirtyRects.assign(1, surface->dirty);
		}
	}
	DisplayServer::Get().Wake();
}

void WindowConnection::GetPointer(BPoint* where, uint32* buttons) const
{
	DisplayServer::Get().GetPointer(where, buttons);
	std::lock_guard<std::mutex> lock(surface->mutex);
	*where = surface->LogicalPoint(*where);
}

void WindowConnection::StartDrag(const BMessage& message)
{
	DisplayServer::Get().StartDrag(message);
}
