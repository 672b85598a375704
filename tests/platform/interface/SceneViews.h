#pragma once

#include <graphics/Canvas.h>
#include <interface/View.h>

// A tree of three views that paint their own backgrounds and shapes reaching past their edges,
// so what a window shows of them depends on the origin and the clip of every view above. The
// outer view is 70 x 50 at (10, 10) of its parent; the inner one sits inside it, and the third
// inside that, reaching past both.
BView* NewSceneTree();

// The same tree drawn with no window, parents first: what a window must show of it.
Canvas SceneOffscreen();

inline constexpr rgb_color kSceneOuter = make_color(30, 30, 90);
inline constexpr rgb_color kSceneNested = make_color(30, 90, 30);
