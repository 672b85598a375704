/*
 * Checks the way of a whole Settings value to the file and back, and what a reader gets when
 * entries, or the file itself, cannot be used. Some tests go through WriteSettings and
 * ReadSettings alone; others plant single entries with PrefsDB or replace the whole file, then
 * compare the result with a Settings value that differs from the defaults only where a stored
 * entry should count. The file found through the current ConfigHome is the state that writers and
 * readers share. A store opened by hand is closed before the settings are read, so that its
 * entries are in the file by then.
 */
#include "ConfigHome.h"
#include "CounterState.h"
#include "NoticeRecorder.h"
#include "Unwritable.h"

#include "settings/PrefsDB.h"
#include "settings/SettingKeys.h"

#include <storage/File.h>
#include <support/TypeConstants.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that holds what each pass of the store wrote.
class SettingsTest : public testing::Test {
protected:
	// The stored type code follows from T, so callers spell the type out, as in uint32(12) or
	// 2.0f; a bare 12 would be stored as another type. The store closes on return, and keys not
	// named stay as they were.
	template <typename T> void Store(const char* key, T value)
	{
		PrefsDB db("BeVELK", B_USER_SETTINGS_DIRECTORY);
		ASSERT_EQ(db.Set(key, value), B_OK);
	}

	void StoreRaw(const char* key, type_code type, const std::string& bytes)
	{
		PrefsDB db("BeVELK", B_USER_SETTINGS_DIRECTORY);
		ASSERT_EQ(db.WriteAttr(key, type, 0, bytes.data(), bytes.size()), ssize_t(bytes.size()));
	}

	ConfigHome home;
	NoticeRecorder notices;
};

// The four kinds alternate between false and true, so that a mix-up of neighbours shows; swirlie
// and multi therefore equal their defaults, while the other fields set here differ from theirs.
Settings NonDefaults()
{
	Settings settings;
	settings.numfireworks = 30;
	settings.gravity = 0.5;
	settings.updatespeed = 100000;
	// Above 2147483647, the largest int32, so a signed step on the way would turn it negative.
	settings.clearscreen = 4000000000u;
	settings.standard = false;
	settings.swirlie = true;
	settings.massive = false;
	settings.multi = true;
	settings.color_one = {255, 0, 0, 255};
	// Differs from the default color in its alpha alone, so a store that dropped alpha would be
	// noticed.
	settings.color_two = {0, 0, 0, 17};
	settings.color_three = {1, 2, 3, 0};
	settings.color_mode = 3;
	return settings;
}

}  // namespace

TEST_F(SettingsTest, AFreshMachineGetsTheDefaultsAndAnEmptyFile)
{
	Settings read = ReadSettings();
	Settings defaults;
	EXPECT_EQ(read, defaults);
	// The numbers are spelled out as well, because the comparison above would still pass if the
	// defaults themselves had changed.
	EXPECT_EQ(read.numfireworks, 8u);
	EXPECT_EQ(read.gravity, 1.0);
	EXPECT_EQ(read.updatespeed, 50000u);
	EXPECT_EQ(read.clearscreen, 0u);
	EXPECT_TRUE(read.standard && read.swirlie && read.massive && read.multi);
	EXPECT_EQ(read.color_one, (rgb_color{0, 0, 0, 0}));
	EXPECT_EQ(read.color_two, (rgb_color{0, 0, 0, 0}));
	EXPECT_EQ(read.color_three, (rgb_color{0, 0, 0, 0}));
	EXPECT_EQ(read.color_mode, 0);
	ASSERT_TRUE(std::filesystem::exists(home.SettingsFile()));
	EXPECT_EQ(std::filesystem::file_size(home.SettingsFile()), 0u);
	EXPECT_TRUE(notices.Notices().empty());
}

TEST_F(SettingsTest, WrittenSettingsReadBack)
{
	// The order matters: the defaults are written over other values, so a writer that left out
	// fields equal to their defaults would leave 30 fireworks in the file and fail the second
	// round.
	for (const Settings& settings : {NonDefaults(), Settings(), CounterState(0x12345678)}) {
		ASSERT_TRUE(WriteSettings(settings));
		EXPECT_EQ(ReadSettings(), settings);
	}
}

// A writer that read the settings earlier stores what it changed since, and keeps what another
// writer stored meanwhile, in every key it did not change itself.
TEST_F(SettingsTest, AStoreOverABaseTakesOnlyTheChangedKeys)
{
	const Settings base = NonDefaults();
	ASSERT_TRUE(WriteSettings(base));
	// These two entries play the other writer, which stores after the base was taken.
	Store("gravity", 2.0f);
	Store("color_two", rgb_color{4, 5, 6, 255});
	Settings mine = base;
	mine.numfireworks = 3;
	mine.color_two = {7, 8, 9, 255};  // changed here too: this writer's value wins
	Settings stored;
	// Each key of mine is compared with base. Fireworks went from 30 to 3, so 3 is stored; gravity
	// is 0.5 in both, so the other writer's 2.0 stays. The last argument receives the merged
	// settings, which can differ from mine.
	ASSERT_EQ(StoreSettings(mine, &base, &stored), B_OK);
	Settings expected = base;
	expected.numfireworks = 3;
	expected.gravity = 2.0;
	expected.color_two = {7, 8, 9, 255};
	EXPECT_EQ(stored, expected);
	EXPECT_EQ(ReadSettings(), expected);
}

TEST_F(SettingsTest, GravityIsStoredAsTheNearestFloat)
{
	// The first three are exact as floats; 0.1 is not, and comes back as about 0.1000000015.
	for (double gravity : {2.0, 0.5, 1.0, 0.1}) {
		Settings settings;
		settings.gravity = gravity;
		ASSERT_TRUE(WriteSettings(settings));
		EXPECT_EQ(ReadSettings().gravity, double(float(gravity))) << gravity;
	}
}

TEST_F(SettingsTest, TheWriterStoresEveryKeyWithItsType)
{
	ASSERT_TRUE(WriteSettings(NonDefaults()));
	struct Expected {
		const char* key;
		type_code type;
		off_t size;
	} expected[] = {
		{"numfireworks", B_UINT32_TYPE, 4},
		{"gravity", B_FLOAT_TYPE, 4},
		{"updatespeed", B_UINT32_TYPE, 4},
		{"clearscreen", B_UINT32_TYPE, 4},
		{"standard", B_BOOL_TYPE, 1},
		{"swirlie", B_BOOL_TYPE, 1},
		{"massive", B_BOOL_TYPE, 1},
		{"multi", B_BOOL_TYPE, 1},
		{"color_one", B_RGB_COLOR_TYPE, 4},
		{"color_two", B_RGB_COLOR_TYPE, 4},
		{"color_three", B_RGB_COLOR_TYPE, 4},
		{"color_mode", B_UINT8_TYPE, 1},
	};
	// Reads the entries through BFile and not through ReadSettings, so a writer and a reader that
	// shared the same wrong name or type would not pass.
	BFile file(home.SettingsFile().c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	// The host's scale comes last, and the panel does not write it.
	ASSERT_EQ(std::size(kSettingKeys), std::size(expected) + 1);
	EXPECT_STREQ(std::end(kSettingKeys)[-1].key, "scale");
	for (size_t i = 0; i < std::size(expected); i++) {
		SCOPED_TRACE(expected[i].key);
		// The index ties both tables together, so a new key has to be added at the same place in
		// each.
		EXPECT_STREQ(kSettingKeys[i].key, expected[i].key) << "not in the order of reading";
		EXPECT_EQ(SettingType(kSettingKeys[i]), expected[i].type);
		attr_info info;
		ASSERT_EQ(file.GetAttrInfo(expected[i].key, &info), B_OK);
		EXPECT_EQ(info.type, expected[i].type);
		EXPECT_EQ(info.size, expected[i].size);
	}
	// Settings holds gravity as a double, but the entry is a four-byte float.
	float gravity;
	ASSERT_EQ(file.ReadAttr("gravity", B_FLOAT_TYPE, 0, &gravity, 4), 4);
	EXPECT_EQ(gravity, 0.5f);
}

TEST_F(SettingsTest, TheScaleIsTheHostsOwnAndOutlivesThePanelsWrites)
{
	ASSERT_TRUE(WriteSettings(NonDefaults()));
	EXPECT_FALSE(PrefsDB("BeVELK", B_USER_SETTINGS_DIRECTORY).HasAttr("scale"))
		<< "the panel writes its twelve keys only";
	EXPECT_EQ(ReadSettings().scale, 0u) << "a file without it reads as auto";

	const SettingKey* scale = FindSettingKey("scale");
	ASSERT_NE(scale, nullptr);
	EXPECT_EQ(SettingType(*scale), B_UINT32_TYPE);
	{
		// This scope closes the store before WriteSettings opens the file again.
		Settings settings;
		settings.scale = 3;
		PrefsDB store("BeVELK", B_USER_SETTINGS_DIRECTORY);
		ASSERT_EQ(WriteSetting(store, *scale, settings), B_OK);
	}
	// The settings passed here have scale 0, yet the stored 3 has to survive, while the other keys
	// go from their earlier values back to the defaults.
	ASSERT_TRUE(WriteSettings(Settings()));
	Settings expected;
	expected.scale = 3;
	EXPECT_EQ(ReadSettings(), expected);
}

TEST_F(SettingsTest, MissingKeysTakeTheirDefaultsOneByOne)
{
	Store("swirlie", false);
	Store("numfireworks", uint32(12));
	Store("color_two", rgb_color{9, 8, 7, 255});
	Settings expected;
	expected.swirlie = false;
	expected.numfireworks = 12;
	expected.color_two = {9, 8, 7, 255};
	EXPECT_EQ(ReadSettings(), expected);
}

TEST_F(SettingsTest, UnusableEntriesTakeTheirDefaults)
{
	StoreRaw("numfireworks", B_UINT32_TYPE, "\1\2");           // too short
	StoreRaw("gravity", B_DOUBLE_TYPE, std::string(8, '\0'));  // another type
	// The value 2 would fit the uint8 field, but an entry of another type is not converted, so the
	// default mode 0 stays.
	StoreRaw("color_mode", B_UINT32_TYPE, std::string("\2\0\0\0", 4));
	StoreRaw("standard", B_BOOL_TYPE, std::string("\0\1\1\1", 4));  // longer: its first byte
	// The first four bytes, low byte first, are 0x2710, which is 10000; the two after them are
	// ignored.
	StoreRaw("updatespeed", B_UINT32_TYPE, std::string("\x10\x27\0\0\xff\xff", 6));
	Settings expected;
	expected.standard = false;
	expected.updatespeed = 10000;
	EXPECT_EQ(ReadSettings(), expected);
}

TEST_F(SettingsTest, DamagedAndForeignFilesReadAsDefaultsAndAreKeptAside)
{
	ASSERT_TRUE(WriteSettings(NonDefaults()));
	std::string valid = *ConfigHome::Contents(home.SettingsFile());
	std::string flipped = valid;
	// Flips one bit and keeps the length, so a check of the file size alone would not notice the
	// damage.
	flipped[20] ^= 0x10;
	struct Case {
		const char* what;
		std::string contents;
		const char* kind;
	} cases[] = {
		{"foreign", "[settings]\nnumfireworks=30\n", "foreign"},
		{"truncated", valid.substr(0, valid.size() / 2), "damaged"},
		{"flipped", flipped, "damaged"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		// A home for each case, so files set aside by one case are not counted in the next.
		ConfigHome each;
		std::filesystem::create_directories(each.Directory());
		ConfigHome::Write(each.SettingsFile(), test.contents);
		NoticeRecorder recorder;

		EXPECT_EQ(ReadSettings(), Settings());
		// Reading, even twice, must leave the unusable file where it is; only the write below
		// moves its contents aside.
		EXPECT_EQ(ReadSettings(), Settings());
		EXPECT_EQ(ConfigHome::Contents(each.SettingsFile()), test.contents);
		ASSERT_TRUE(WriteSettings(CounterState(3)));
		EXPECT_EQ(ReadSettings(), CounterState(3));

		std::vector<std::string> aside;
		for (const auto& entry : std::filesystem::directory_iterator(each.Directory())) {
			if (entry.path().filename().string().starts_with(std::string("BeVELK.") + test.kind))
				aside.push_back(entry.path().string());
		}
		ASSERT_EQ(aside.size(), 1u);
		EXPECT_EQ(ConfigHome::Contents(aside[0]), test.contents);
		// Two reads before the write, the write itself and a read after it give one notice in
		// total, not one each.
		ASSERT_EQ(recorder.Notices().size(), 1u);
		EXPECT_NE(recorder.Notices()[0].find(each.SettingsFile()), std::string::npos);
	}
}

TEST_F(SettingsTest, AWriterThatCannotStoreChangesNothing)
{
	ASSERT_TRUE(WriteSettings(NonDefaults()));
	std::string before = *ConfigHome::Contents(home.SettingsFile());

	// Without the lock file the open fails; with it, the replace does.
	for (bool lockFilePresent : {true, false}) {
		SCOPED_TRACE(lockFilePresent ? "lock file present" : "no lock file");
		// This has to come before write access is taken away, since removing a file changes its
		// directory.
		if (!lockFilePresent)
			std::filesystem::remove(home.File(".BeVELK.lock"));
		{
			Unwritable directory(home.Directory());
			if (!directory.Applied()) {
				GTEST_LOG_(INFO) << "not tried: cannot take write access away here (as root, the "
									"filesystem or the capabilities refuse the immutable flag)";
				// Goes on instead of skipping the test, so that the part after the loop still runs
				// where access cannot be taken away.
				continue;
			}
			EXPECT_FALSE(WriteSettings(CounterState(1)));
			EXPECT_EQ(ReadSettings(), NonDefaults()) << "what is stored must still be read";
		}
		EXPECT_EQ(ConfigHome::Contents(home.SettingsFile()), before);
	}

	// A settings directory below a file cannot be made, whoever asks.
	ConfigHome::Write(home.Root() + "/file", "not a directory");
	home.SetConfigHome(home.Root() + "/file/config");
	EXPECT_FALSE(WriteSettings(CounterState(1)));
	// With no file to open and no way to make one, reading still gives the defaults.
	EXPECT_EQ(ReadSettings(), Settings());
	EXPECT_EQ(ConfigHome::Contents(home.Root() + "/file"), "not a directory");
}
