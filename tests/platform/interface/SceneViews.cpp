/*
 * Builds a chain of three nested views that paint the same shapes over different backgrounds, and
 * can draw it without a window. The offscreen canvas matches the outer view's 70 x 50 size, and
 * the two inner views reach it through their parents.
 */
#include "SceneViews.h"

#include <memory>

namespace {

class Scene : public BView {
public:
	Scene(BRect frame, const char* name, rgb_color background)
		: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), background(background)
	{
		SetViewColor(B_TRANSPARENT_COLOR);
	}

	void Draw(BRect) override
	{
		SetLowColor(background);
		FillRect(Bounds(), B_SOLID_LOW);
		SetHighColor(255, 220, 40);
		FillEllipse(BRect(2, 2, 4, 4));
		FillTriangle(BPoint(12, 14), BPoint(15, 8), BPoint(9, 8));
		FillRoundRect(BRect(20, 3, 36, 14), 3, 3);
		StrokeLine(BPoint(0, 0), BPoint(60, 40));
		DrawString("Aa", BPoint(3, 28));
	}

private:
	const rgb_color background;
};

}  // namespace

BView* NewSceneTree()
{
	auto* outer = new Scene(BRect(10, 10, 79, 59), "outer", kSceneOuter);
	auto* inner = new Scene(BRect(8, 6, 57, 41), "inner", make_color(90, 30, 30));
	inner->AddChild(new Scene(BRect(30, 20, 89, 69), "nested", kSceneNested));
	outer->AddChild(inner);
	return outer;
}

Canvas SceneOffscreen()
{
	Canvas canvas(70, 50);
	const std::unique_ptr<BView> outer(NewSceneTree());
	outer->SetOffscreenCanvas(&canvas);
	// Following only the first child visits the whole tree, since no view has two. Parents go
	// first, or their backgrounds would cover their children.
	for (BView* view = outer.get(); view != nullptr; view = view->ChildAt(0))
		view->Draw(view->Bounds());
	return canvas;
}
