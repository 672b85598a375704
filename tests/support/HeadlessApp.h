#pragma once

#include "RunningApp.h"

#include <display/headless/HeadlessDisplay.h>
#include <interface/Window.h>

#include <gtest/gtest.h>

#include <optional>

// A running application on the headless display for each test, the test on the main thread
// driving it through the display.
class HeadlessApp : public ::testing::Test {
protected:
	void SetUp() override
	{
		display = HeadlessDisplay::Get();
		ASSERT_NE(display, nullptr);
		display->SetScreenSize(800, 600);
		running.emplace();
		app = running->App();
	}

	void TearDown() override { running.reset(); }

	// Shows a window created by the test (and locked by it since construction).
	template <typename W> W* Shown(W* window)
	{
		window->Show();
		display->WaitUntilIdle();
		return window;
	}

	void Quit(BWindow* window)
	{
		window->Lock();
		window->Quit();
	}

	BPoint OnScreen(const BWindow* window, BPoint point) const
	{
		return window->ConvertToScreen(point);
	}

	HeadlessDisplay* display = nullptr;
	BApplication* app = nullptr;

private:
	std::optional<RunningApp> running;
};
