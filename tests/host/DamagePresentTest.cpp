// What a window shows is built from the damage alone, one present after another; it must be, at
// every frame, what a full repaint of the window's canvas would show: the saver's frames on the
// headless display, at a pixel scale of 1 and of 3 (where each pixel of the canvas is an exact
// block of the screen's, the last ones cut at the edges).
#include "HeadlessApp.h"

#include <SaverRunner.h>

#include <graphics/Canvas.h>
#include <interface/View.h>
#include <saver/VelkSaver.h>
#include <settings/SettingKeys.h>

#include <memory>

namespace {

using DamagePresent = HeadlessApp;

TEST_F(DamagePresent, WhatIsShownIsAFullRepaintAtEveryFrame)
{
	for (const int32 scale : {1, 3}) {
		SCOPED_TRACE(scale);
		Settings settings;
		settings.numfireworks = 40;
		settings.clearscreen = 3;  // frames that keep what was drawn, and clears
		settings.updatespeed = 1000;
		BMessage given =
			SettingsMessage({FindSettingKey("numfireworks"), FindSettingKey("clearscreen"),
								FindSettingKey("updatespeed")},
				settings);
		auto saver = std::make_unique<VelkSaver>(&given, 0);
		auto* window = new BWindow(BRect(10, 10, 10 + 320, 10 + 200), "damage",
			B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		window->SetPixelScale(scale);
		BView* view = SaverRunner::NewView(window->Bounds());
		window->AddChild(view);
		Shown(window);
		ASSERT_TRUE(window->Lock());
		ASSERT_EQ(saver->StartSaver(view, false), B_OK);
		window->Unlock();
		int32 wrong = 0;
		for (int32 frame = 0; frame < 150 && wrong == 0; frame++) {
			ASSERT_TRUE(window->Lock());
			saver->Draw(view, frame);
			window->Flush();
			const Canvas drawn = *window->GetCanvas();
			window->Unlock();
			display->WaitUntilIdle();
			const Canvas shown = display->Pixels(window);
			ASSERT_EQ(shown.Width(), 321);
			ASSERT_EQ(shown.Height(), 201);
			ASSERT_EQ(drawn.Width(), (321 + scale - 1) / scale);
			for (int32 y = 0; y < shown.Height(); y++)
				for (int32 x = 0; x < shown.Width(); x++)
					wrong += shown.PixelAt(x, y) != drawn.PixelAt(x / scale, y / scale);
			EXPECT_EQ(wrong, 0) << "frame " << frame;
		}
		saver->StopSaver();
		Quit(window);
	}
}

}  // namespace
