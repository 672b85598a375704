// bevelk on a compositor that draws no frames for its clients (a private headless weston), as
// GNOME's does not: windows with a title get libdecor's, full screen stays all picture. Weston's
// headless backend has no seat, so nothing here clicks: a dialog's close is driven on sway.
#include "HostProcess.h"
#include "TemporaryDirectory.h"

#include <Weston.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr uint32_t kPanelGrey = 0xd8d8d8;

class OnWeston : public testing::Test {
protected:
	void SetUp() override
	{
		if (!weston.Available())
			GTEST_SKIP() << weston.Problem();
	}

	std::unique_ptr<HostProcess> Start(const std::vector<std::string>& arguments)
	{
		return std::make_unique<HostProcess>(arguments,
			std::vector<std::string>{"XDG_CONFIG_HOME=" + settingsHome.Path(),
				"XSCREENSAVER_WINDOW"});
	}

	static bool Dark(uint32_t pixel)
	{
		return std::max({pixel >> 16 & 0xff, pixel >> 8 & 0xff, pixel & 0xff}) < 0x50;
	}

	Weston weston{kScreenWidth, kScreenHeight};
	TemporaryDirectory settingsHome;
};

TEST_F(OnWeston, FullScreenShowsFireworksWithNoFrame)
{
	auto bevelk = Start({});
	// The whole output dark but for the sparks, weston's panel at its top covered too.
	const bool shown = Sway::WaitFor([&] {
		const Sway::Picture picture = weston.Screenshot();
		if (picture.width != kScreenWidth)
			return false;
		int dark = 0, darkTop = 0;
		for (int y = 0; y < picture.height; y++)
			for (int x = 0; x < picture.width; x++) {
				dark += Dark(picture.At(x, y));
				darkTop += y < 40 && Dark(picture.At(x, y));
			}
		const int all = picture.width * picture.height;
		return dark > all * 9 / 10 && dark < all && darkTop > picture.width * 40 * 9 / 10;
	});
	EXPECT_TRUE(shown) << bevelk->Errors();
	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

TEST_F(OnWeston, TheSettingsWindowHasATitleBarOfItsOwn)
{
	auto bevelk = Start({"settings"});
	// The panel's top rows are its grey from edge to edge, 520 pixels; above them, a dark title
	// bar that the desktop has not.
	int left = 0, top = 0, run = 0;
	Sway::Picture picture;
	const bool shown = Sway::WaitFor([&] {
		picture = weston.Screenshot();
		for (top = 0; top < picture.height; top++) {
			for (int x = 0; x < picture.width; x++) {
				int end = x;
				while (end < picture.width && picture.At(end, top) == kPanelGrey)
					end++;
				if (end - x >= 500) {
					left = x, run = end - x;
					return true;
				}
				x = end;
			}
		}
		return false;
	});
	ASSERT_TRUE(shown) << bevelk->Errors();
	EXPECT_EQ(run, 520);
	ASSERT_GE(top, 20);
	int darkBar = 0;
	for (int x = left; x < left + run; x++)
		darkBar += Dark(picture.At(x, top - 10));
	EXPECT_GT(darkBar, 520 * 3 / 4) << "a title bar above the content";
	// The window's, not weston's panel across the output's top: beside it lies the desktop.
	const int beside = left >= 40 ? left - 40 : left + run + 40;
	ASSERT_LT(beside, picture.width);
	EXPECT_FALSE(Dark(picture.At(beside, top - 10)));

	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

}  // namespace
