// The drawing half of BView: colours, shapes and text, mapped onto a canvas.
#include <interface/View.h>

#include <graphics/Canvas.h>
#include <graphics/FontCache.h>
#include <interface/Window.h>

#include <optional>

BView::DrawTarget::~DrawTarget()
{
	if (canvas != nullptr)
		canvas->SetClip(savedClip);
}

BView::DrawingScope::DrawingScope(BView* view) : view(view)
{
	if (view != nullptr && view->heldTarget == nullptr && view->PrepareDrawing(&target))
		view->heldTarget = &target;
	else
		this->view = nullptr;
}

BView::DrawingScope::~DrawingScope()
{
	if (view != nullptr)
		view->heldTarget = nullptr;
}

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
	if (canvas != nullptr)
		step = BPoint() - view->Bounds().LeftTop();
	else if (view->Window() != nullptr && (canvas = view->Window()->GetCanvas()) != nullptr)
		step = view->ConvertToWindow(BPoint());
	else
		return false;
	clip.OffsetBy(step);
	target->canvas = canvas;
	target->shift = shift + step;
	target->savedClip = canvas->Clip();
	canvas->SetClip(canvas->Clip().Intersect(Canvas::PixelsOf(clip)));
	return true;
}

void BView::SetOffscreenCanvas(Canvas* canvas)
{
	offscreenCanvas = canvas;
}

void BView::SetHighColor(rgb_color color)
{
	highColor = color;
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

namespace {

// Only the two solid patterns exist; anything but the low one draws in the high colour.
uint32 PatternColor(const pattern& p, rgb_color high, rgb_color low)
{
	return (p == B_SOLID_LOW ? low : high).Pixel();
}

}  // namespace

void BView::FillRect(BRect rect, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->FillRect(target.Map(rect), PatternColor(p, highColor, lowColor));
	});
}

void BView::FillEllipse(BRect rect, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->FillEllipse(target.Map(rect), PatternColor(p, highColor, lowColor));
	});
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->FillTriangle(target.Map(a), target.Map(b), target.Map(c),
			PatternColor(p, highColor, lowColor));
	});
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->FillRoundRect(target.Map(rect), xRadius, yRadius,
			PatternColor(p, highColor, lowColor));
	});
}

void BView::StrokeRect(BRect rect, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->StrokeRect(target.Map(rect), PatternColor(p, highColor, lowColor));
	});
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->StrokeEllipse(target.Map(rect), PatternColor(p, highColor, lowColor));
	});
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	WithTarget([&](const DrawTarget& target) {
		target.canvas->StrokeRoundRect(target.Map(rect), xRadius, yRadius,
			PatternColor(p, highColor, lowColor));
	});
}

void BView::StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	const uint32 color = PatternColor(p, highColor, lowColor);
	WithTarget([&](const DrawTarget& target) {
		target.canvas->StrokeLine(target.Map(a), target.Map(b), color);
		target.canvas->StrokeLine(target.Map(b), target.Map(c), color);
		target.canvas->StrokeLine(target.Map(c), target.Map(a), color);
	});
}

void BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
	penLocation = to;
	WithTarget([&](const DrawTarget& target) {
		target.canvas->StrokeLine(target.Map(from), target.Map(to),
			PatternColor(p, highColor, lowColor));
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
			target.Map(baseline), highColor.Pixel());
	});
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
