// The panel and other writers of the same settings file: `bevelk config set` and a second panel.
// The panel follows the file, stores only what was changed on it, and says when it cannot store.
#include "PanelTest.h"
#include "Unwritable.h"

#include <interface/Alert.h>
#include <interface/Menu.h>
#include <interface/MenuField.h>
#include <interface/MenuItem.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// `bevelk config set KEY VALUE`, the real command, on this test's settings.
void ConfigSet(const std::string& key, const std::string& value)
{
	const std::string command =
		std::string(BEVELK_EXECUTABLE) + " config set " + key + " " + value + " >/dev/null";
	ASSERT_EQ(system(command.c_str()), 0) << command;
}

std::string MarkedItem(BWindow* window, const char* field)
{
	window->Lock();
	BMenuField* menuField = dynamic_cast<BMenuField*>(window->FindView(field));
	BMenuItem* marked = menuField != nullptr ? menuField->Menu()->FindMarked() : nullptr;
	std::string label = marked != nullptr ? marked->Label() : "";
	window->Unlock();
	return label;
}

class SharedFileTest : public PanelTest {
protected:
	void TearDown() override
	{
		if (second != nullptr && second->Lock())
			second->Quit();
		PanelTest::TearDown();
		secondSaver.reset();
	}

	// A second preferences window with a panel of its own on the same file.
	BWindow* OpenSecondPanel()
	{
		secondSaver = std::make_unique<VelkSaver>(nullptr, 0);
		second = new BWindow(BRect(100, 400, 619, 669), "Second", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
		BView* host = new BView(BRect(10, 10, 249, 259), "host", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
		second->AddChild(host);
		secondSaver->StartConfig(host);
		second->Show();
		WaitIdle();
		return second;
	}

	// Waits, with a generous deadline, until the panels have taken in what was stored.
	bool WaitUntil(const std::function<bool()>& shown)
	{
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (std::chrono::steady_clock::now() < end) {
			WaitIdle();
			if (shown())
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	BWindow* second = nullptr;
	std::unique_ptr<VelkSaver> secondSaver;
};

}  // namespace

// The panel's next store must not undo a change stored meanwhile, whether or not the panel has
// seen it yet.
TEST_F(SharedFileTest, AChangeStoredBetweenTwoClicksSurvives)
{
	Settings stored;
	stored.numfireworks = 12;
	OpenPanel(stored);
	ClickView(hostWindow, "RandTwo");
	ConfigSet("numfireworks", "20");
	ConfigSet("color_two", "1,2,3");
	ConfigSet("scale", "2");
	ChooseMenuItem(hostWindow, "ColorModeMenuField", "Mixed");
	Settings expected = stored;
	expected.scale = 2;
	expected.numfireworks = 20;
	expected.color_two = {1, 2, 3, 255};
	expected.color_mode = 3;
	EXPECT_EQ(Stored(), expected);
}

TEST_F(SharedFileTest, TwoPanelsKeepEachOthersChanges)
{
	OpenPanel();
	BWindow* other = OpenSecondPanel();
	ChooseMenuItem(hostWindow, "ColorModeMenuField", "Group Color");
	ClickView(other, "RandTwo");
	ClickView(hostWindow, "RandOne");
	ChooseMenuItem(other, "ColorModeMenuField", "Single Color");
	ClickView(hostWindow, "RandThree");
	Settings expected;
	expected.color_one = {203, 0, 51, 255};
	expected.color_two = {255, 255, 255, 255};
	expected.color_three = {0, 51, 203, 255};
	expected.color_mode = 2;
	EXPECT_EQ(Stored(), expected);
	EXPECT_TRUE(WaitUntil([&] {
		return MarkedItem(hostWindow, "ColorModeMenuField") == "Single Color"
			&& MarkedItem(other, "ColorModeMenuField") == "Single Color"
			&& ValueOf(other, "RandThree") == 0 && ValueOf(hostWindow, "RandTwo") == 0;
	})) << "a panel did not show the other's changes";
}

TEST_F(SharedFileTest, ThePanelShowsWhatIsStoredElsewhere)
{
	OpenPanel();
	ConfigSet("numfireworks", "17");
	ConfigSet("color_two", "10,20,30");
	ConfigSet("color_mode", "1");
	ASSERT_TRUE(WaitUntil([&] {
		return ValueOf(hostWindow, "numfireworks") == 17
			&& MarkedItem(hostWindow, "ColorModeMenuField") == "Group Color"
			&& ValueOf(hostWindow, "RandTwo") == 0;
	}));
	EXPECT_EQ(TextOf(hostWindow, "sliderText"), "17");
	EXPECT_TRUE(IsEnabled(hostWindow, "Color2Button"));
	EXPECT_EQ(PanelPixel(MiddleOf(SwatchOf(2))), Pixel(make_color(10, 20, 30)));
	EXPECT_EQ(ValueOf(hostWindow, "RandOne"), 1);
}

// Following a file that went away must not make it again: another program may be about to put
// something in its place. One that comes back is followed.
TEST_F(SharedFileTest, AFileThatGoesAwayIsFollowedWhenItComesBack)
{
	Settings stored;
	stored.numfireworks = 12;
	OpenPanel(stored);
	const std::string file = settingsHome.SettingsFile();
	std::filesystem::rename(file, file + ".moved");
	// The panel follows a change within milliseconds: a file it made would be there by now.
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	WaitIdle();
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)))
		<< "following the removal made the file again";
	ConfigSet("numfireworks", "21");
	EXPECT_TRUE(WaitUntil([&] { return ValueOf(hostWindow, "numfireworks") == 21; }));
}

// In the open options dialog, what the user has not touched follows the file, and what the user
// has chosen stays chosen.
TEST_F(SharedFileTest, TheOptionsDialogFollowsWhatTheUserLeftAlone)
{
	OpenPanel();
	ClickView(hostWindow, "MiscOptions");
	BWindow* options = FindWindow("Misc. Options");
	ASSERT_NE(options, nullptr);
	ChooseMenuItem(options, "GravityMenuField", "Low");
	ConfigSet("gravity", "2");
	ConfigSet("standard", "false");
	ConfigSet("clearscreen", "9");
	ConfigSet("updatespeed", "20000");
	// Each store is seen on its own: the last one tells that all were.
	ASSERT_TRUE(WaitUntil([&] { return ValueOf(options, "updateSpeed") == 20; }));
	EXPECT_EQ(TextOf(options, "clearScreen"), "9");
	EXPECT_EQ(ValueOf(options, "Standard"), 0);
	EXPECT_EQ(MarkedItem(options, "GravityMenuField"), "Low");
	ClickView(options, "Swirlie");
	ClickView(options, "OK");

	Settings expected;
	expected.gravity = 0.5;
	expected.standard = false;
	expected.swirlie = false;
	expected.clearscreen = 9;
	expected.updatespeed = 20000;
	EXPECT_EQ(Stored(), expected);
}

// A store that fails is shown with its reason, and the panel then shows what the file holds: the
// change that was not stored is not stored later unasked.
TEST_F(SharedFileTest, AStoreThatFailsSaysWhy)
{
	struct Case {
		const char* what;
		const char* reason;
	} cases[] = {
		{"a lock file that is a link", "refused"},
		{"a link planted in a directory that others may write", "refused"},
		{"a directory that may not be written", "permission denied"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		OpenPanel();
		const std::string directory = settingsHome.Directory();
		const std::string lock = settingsHome.File(".BeVELK.lock");
		const std::string file = settingsHome.SettingsFile();
		const std::string victim = settingsHome.Root() + "/victim";
		std::unique_ptr<Unwritable> unwritable;
		const std::string what = test.what;
		if (what == "a lock file that is a link") {
			std::filesystem::remove(lock);
			std::filesystem::create_symlink(victim, lock);
		} else if (what == "a link planted in a directory that others may write") {
			std::ofstream(victim) << "the victim's own";
			std::filesystem::rename(file, file + ".moved");
			std::filesystem::create_symlink(victim, file);
			std::filesystem::permissions(directory, std::filesystem::perms::all);
		} else {
			unwritable = std::make_unique<Unwritable>(directory);
			if (!unwritable->Applied()) {
				GTEST_LOG_(INFO) << "not tried: the directory cannot be made unwritable here";
				continue;
			}
		}

		ClickView(hostWindow, "RandOne");
		BAlert* alert = dynamic_cast<BAlert*>(FindWindow("Settings Not Stored"));
		ASSERT_NE(alert, nullptr) << "the failure was not shown";
		const std::string text = alert->Text();
		EXPECT_NE(text.find(file), std::string::npos) << text;
		EXPECT_NE(text.find(test.reason), std::string::npos) << text;
		ASSERT_TRUE(AnswerAlert("Settings Not Stored", 0));
		EXPECT_EQ(ValueOf(hostWindow, "RandOne"), 1) << "the panel shows what was not stored";
		EXPECT_FALSE(IsEnabled(hostWindow, "Color1Button"));
		if (what == "a link planted in a directory that others may write") {
			std::ifstream contents(victim);
			EXPECT_EQ(std::string(std::istreambuf_iterator<char>(contents), {}),
				"the victim's own");
			std::filesystem::remove(file);
			std::filesystem::rename(file + ".moved", file);
			std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
		} else {
			EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(victim)));
		}
		EXPECT_TRUE(NothingStored());

		unwritable.reset();
		std::filesystem::remove(lock);
		std::filesystem::remove(victim);
		ClickView(hostWindow, "RandTwo");
		Settings expected;
		expected.color_two = {255, 255, 255, 255};
		EXPECT_EQ(Stored(), expected);
	}
}

// While another program holds the lock, the store waits off the window's thread: the panel still
// takes the next click, and both changes are stored once the lock is free.
TEST_F(SharedFileTest, ThePanelTakesInputWhileAStoreWaitsForTheLock)
{
	OpenPanel();
	int held = open(settingsHome.File(".BeVELK.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	ASSERT_GE(held, 0);
	ASSERT_EQ(flock(held, LOCK_EX), 0);
	ClickViewUnsettled(hostWindow, "RandOne");
	ClickViewUnsettled(hostWindow, "RandTwo");
	// Until the lock is free no store can end, so a panel that waited for it could not take the
	// click; the wait for the click is bounded, and so is the store's.
	bool taken = false;
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!taken && std::chrono::steady_clock::now() < end) {
		taken = ValueOf(hostWindow, "RandTwo") == 0;
		if (!taken)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_TRUE(taken) << "the panel took no input while the store waited";
	EXPECT_TRUE(NothingStored());
	flock(held, LOCK_UN);
	close(held);
	WaitIdle();
	EXPECT_EQ(FindWindow("Settings Not Stored"), nullptr);
	Settings expected;
	expected.color_one = {203, 0, 51, 255};
	expected.color_two = {255, 255, 255, 255};
	EXPECT_EQ(Stored(), expected);
}
