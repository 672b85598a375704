#pragma once

#include <app/AppDefs.h>
#include <app/Application.h>
#include <display/HeadlessDisplay.h>
#include <interface/Window.h>

#include <gtest/gtest.h>

#include <thread>

// A running application on the headless display: its event pump on a thread of its own, the
// test on the main thread driving it through the display.
class HeadlessApp : public ::testing::Test {
protected:
	void SetUp() override
	{
		display = HeadlessDisplay::Get();
		ASSERT_NE(display, nullptr);
		display->SetScreenSize(800, 600);
		app = new BApplication("application/x-vnd.bevelk-test");
		pump = std::thread([this] { app->Run(); });
	}

	void TearDown() override
	{
		app->PostMessage(B_QUIT_REQUESTED);
		pump.join();
		delete app;
	}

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
	std::thread pump;
};
