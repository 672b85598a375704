// The drawing half of BView: colours, shapes and text, mapped onto a canvas.
#include <interface/View.h>

#include <graphics/Canvas.h>
#include <graphics/FontCache.h>
#include <interface/Window.h>

#include <optional>

// Puts back the clip that PrepareDrawing narrowed. If preparing failed, the canvas is still null
// and there is nothing to restore.
BView::DrawTarget::~DrawTarget()
{
	if (canvas != nullptr)
		canvas->SetClip(savedClip);
}

// Only the scope that set the held target keeps its view pointer. An inner scope, a null view or a
// failed preparation leaves it null, so that the destructor does not clear a target belonging to
// an outer scope.
BView::DrawingScope::DrawingScope(BView* view) : view(view)
{
	if (view != nullptr && view->heldTarget == nullptr && view->PrepareDrawing(&target))
		view->heldTarget = &target;
	else
		this->view = nullptr;
}

// The held pointer is cleared here, before the `target` member is destroyed and restores the clip,
// so the view never points to a dead target.
BView::DrawingScope::~DrawingScope()
{
	if (view != nullptr)
		view->heldTarget = nullptr;
}

// A target found here lives for this one call, and its destructor restores the clip once `draw`
// returns.
template <class Operation> void BView::WithTarget(Operation draw)
{
	if (heldTarget != nullptr) {
		draw(*heldTarget);
		return;
	}
	DrawTarget target;
	if (PrepareDrawing(&target))
		draw(target);
}

// Fills in the target and narrows the canvas clip; returns false, leaving the target as it was,
// when neither an offscreen canvas nor a window canvas is found. For a view at (10, 20) directly
// under a top view at (0, 0), `shift` ends as (10, 20), and `clip` is the view's bounds moved
// there and cut to the top view.
bool BView::PrepareDrawing(DrawTarget* target) const
{
	// Climb to the view that draws offscreen, or to the top of the tree, narrowing the clip to
	// every view on the way.
	BRect clip = Bounds();
	BPoint shift;
	const BView* view = this;
	while (view->offscreenCanvas == nullptr && view->Parent() != nullptr) {
		const BPoint step = view->ConvertToParent(BPoint()) - BPoint();
		clip.OffsetBy(step);
		shift += step;
		view = view->Parent();
		clip = clip & view->Bounds();
	}
	Canvas* canvas = view->offscreenCanvas;
	BPoint step;
	int32 scale = 1;
	// An offscreen view's own frame position is left out, so its top left corner lands on the
	// canvas origin and the scale stays 1. With a window, the position of the topmost view is
	// added and the window's device scale applies.
	if (canvas != nullptr)
		step = BPoint() - view->Bounds().LeftTop();
	else if (view->Window() != nullptr && (canvas = view->Window()->GetCanvas()) != nullptr) {
		step = view->ConvertToWindow(BPoint());
		scale = view->Window()->DeviceScale();
	} else
		return false;
	clip.OffsetBy(step);
	target->canvas = canvas;
	target->map = DeviceMap(shift + step, scale);
	target->savedClip = canvas->Clip();
	// Intersecting with the clip already set keeps drawing inside the area that the window is
	// updating. `clip` is already in canvas coordinates, hence the mapping without a shift.
	canvas->SetClip(canvas->Clip().Intersect(DeviceMap(BPoint(), scale).Pixels(clip)));
	return true;
}

// Serves the view and its descendants, and takes precedence over a window. Only the pointer is
// kept, so the canvas must outlive its use here; nullptr ends it.
void BView::SetOffscreenCanvas(Canvas* canvas)
{
	offscreenCanvas = canvas;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	highColor = make_color(red, green, blue, alpha);
}

void BView::SetLowColor(rgb_color color)
{
	lowColor = color;
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	lowColor = make_color(red, green, blue, alpha);
}

void BView::SetViewColor(rgb_color color)
{
	viewColor = color;
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	viewColor = make_color(red, green, blue, alpha);
}

void BView::FillRect(BRect rect, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->FillRect(target.map.Area(rect), PatternColor(p));
	});
}

void BView::FillEllipseFindingTarget(BRect rect, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->FillEllipse(target.map.Area(rect), PatternColor(p));
	});
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		const DeviceMap& map = target.map;
		target.canvas->FillTriangle(map.Middle(a), map.Middle(b), map.Middle(c), PatternColor(p));
	});
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		const DeviceMap& map = target.map;
		target.canvas->FillRoundRect(map.Area(rect), map.Length(xRadius), map.Length(yRadius),
			PatternColor(p));
	});
}

// The outline methods hand the canvas the device scale besides the mapped shape; the fills need
// only the shape.
void BView::StrokeRect(BRect rect, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->StrokeRect(target.map.Area(rect), PatternColor(p), target.map.Scale());
	});
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->StrokeEllipse(target.map.Area(rect), PatternColor(p), target.map.Scale());
	});
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		const DeviceMap& map = target.map;
		target.canvas->StrokeRoundRect(map.Area(rect), map.Length(xRadius), map.Length(yRadius),
			PatternColor(p), map.Scale());
	});
}

// Draws the edges 0-1, 1-2 and 2-0, the remainder leading back to the first corner. These go
// straight to the canvas, so unlike StrokeLine they leave the pen where it was.
void BView::StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	const uint32 color = PatternColor(p);
	WithTarget([&](const DrawTarget& target) {
		const DeviceMap& map = target.map;
		const BPoint corners[3] = {map.Pixel(a), map.Pixel(b), map.Pixel(c)};
		for (int i = 0; i < 3; i++)
			target.canvas->StrokeLine(corners[i], corners[(i + 1) % 3], color, map.Scale());
	});
}

void BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
	// The pen moves even if there is no canvas to draw on. `from` is a copy, so the overload that
	// starts at the pen still draws from the old position.
	penLocation = to;
	WithTarget([&](const DrawTarget& target) {
		const DeviceMap& map = target.map;
		target.canvas->StrokeLine(map.Pixel(from), map.Pixel(to), PatternColor(p), map.Scale());
	});
}

void BView::StrokeLine(BPoint to, pattern p)
{
	StrokeLine(penLocation, to, p);
}

void BView::DrawString(const char* string, BPoint baseline)
{
	DrawString(string, FontCache::Length(string), baseline);
}

void BView::DrawString(const char* string, int32 length, BPoint baseline)
{
	// The pen ends past the text, so that strings drawn one after another follow on.
	std::optional<float> drawn;
	WithTarget([&](const DrawTarget& target) {
		drawn = FontCache::Get().DrawString(target.canvas, font, string, length,
			target.map.Point(baseline), highColor.Pixel(), target.map.Scale());
	});
	// Without a target nothing was drawn and `drawn` is empty; measuring the text instead still
	// moves the pen on.
	const float width = drawn ? *drawn : font.StringWidth(string, length);
	penLocation = BPoint(baseline.x + width, baseline.y);
}

void BView::DrawString(const char* string)
{
	DrawString(string, penLocation);
}

void BView::SetFont(const BFont* newFont)
{
	if (newFont != nullptr)
		font = *newFont;
}

void BView::GetFont(BFont* result) const
{
	if (result != nullptr)
		*result = font;
}

void BView::SetFontSize(float size)
{
	font.SetSize(size);
}

float BView::StringWidth(const char* string) const
{
	return font.StringWidth(string);
}

void BView::GetFontHeight(font_height* height) const
{
	font.GetHeight(height);
}
