// Presenting a full-screen frame through the X display on a private X server: a frame that
// clears everything and draws a few dots (what the saver does between clears), beside one in
// which every pixel changes.
#include "RunningApp.h"
#include "Xvfb.h"

#include <display/DisplayServer.h>
#include <graphics/Canvas.h>
#include <interface/Window.h>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;

struct Screen {
	Xvfb xvfb{kWidth, kHeight};
	std::optional<RunningApp> running;
	BWindow* window = nullptr;

	Screen()
	{
		if (!xvfb.Available())
			return;
		running.emplace(DisplayOptions());
		if (running->App() == nullptr)
			return;
		window = new BWindow(BRect(0, 0, 9, 9), "bench", B_NO_BORDER_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		window->SetFullScreen(true);
		window->Show();
		DisplayServer::Get().WaitUntilIdle();
	}

	~Screen()
	{
		if (window != nullptr) {
			window->Lock();
			window->Quit();
		}
	}

	// Draws with the window locked, hands the frame over and waits until it is on the screen.
	template <typename Draw> void Frame(Draw draw)
	{
		window->Lock();
		Canvas* canvas = window->GetCanvas();
		draw(canvas);
		window->Flush();
		window->Unlock();
		DisplayServer::Get().WaitUntilIdle();
	}
};

Screen& TheScreen()
{
	static Screen* screen = new Screen;
	return *screen;
}

void ClearAndDots(benchmark::State& state)
{
	Screen& screen = TheScreen();
	if (screen.window == nullptr) {
		state.SkipWithError("no private X server");
		return;
	}
	int32 frame = 0;
	for (auto _ : state) {
		screen.Frame([frame](Canvas* canvas) {
			canvas->FillRect(BRect(0, 0, kWidth - 1, kHeight - 1), 0);
			for (int32 i = 0; i < 40; i++) {
				const float x = float((frame * 37 + i * 97) % kWidth);
				const float y = float((frame * 53 + i * 61) % kHeight);
				canvas->FillEllipse(BRect(x, y, x + 2, y + 2), 0xffcc33);
			}
		});
		frame++;
	}
}
BENCHMARK(ClearAndDots)->Unit(benchmark::kMillisecond)->UseRealTime();

void EveryPixelChanges(benchmark::State& state)
{
	Screen& screen = TheScreen();
	if (screen.window == nullptr) {
		state.SkipWithError("no private X server");
		return;
	}
	uint32 colour = 0x102030;
	for (auto _ : state) {
		screen.Frame([colour](Canvas* canvas) {
			canvas->FillRect(BRect(0, 0, kWidth - 1, kHeight - 1), colour);
		});
		colour ^= 0x0f0f0f;
	}
}
BENCHMARK(EveryPixelChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
