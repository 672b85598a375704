// The settings of one run in a message, as a host hands them to the saver, with the settings file
// behind them for every key the message lacks.
#include "ConfigHome.h"
#include "CounterState.h"

#include "settings/SettingKeys.h"

#include <app/Message.h>
#include <support/TypeConstants.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

Settings Stored()
{
	return CounterState(0x12345675);
}

// Unlike Stored() in every key.
Settings Given()
{
	Settings settings = CounterState(0x0badf00a);
	settings.scale = 2;
	return settings;
}

class GivenSettings : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(WriteSettings(Stored())); }

	ConfigHome home;
};

TEST_F(GivenSettings, EachKeyGivenStandsInForTheFilesAndTheOthersComeFromIt)
{
	std::vector<const SettingKey*> all;
	for (const SettingKey& key : kSettingKeys) {
		SCOPED_TRACE(key.key);
		Settings expected = Stored();
		std::visit([&](auto member) { expected.*member = Given().*member; }, key.member);
		const BMessage message = SettingsMessage({&key}, Given());
		EXPECT_EQ(ReadSettings(&message), expected);
		all.push_back(&key);
	}
	const BMessage message = SettingsMessage(all, Given());
	EXPECT_EQ(ReadSettings(&message), Given());
	EXPECT_EQ(ReadSettings(), Stored()) << "the file is as it was";
}

// As when it is stored, so that a run given a gravity draws what a run that stored it draws.
TEST_F(GivenSettings, GravityIsGivenAsTheNearestFloat)
{
	Settings given;
	given.gravity = 0.1;
	const BMessage message = SettingsMessage({FindSettingKey("gravity")}, given);
	EXPECT_EQ(ReadSettings(&message).gravity, double(float(0.1)));
}

// A field another host may have put in the message under a key's name, but not as the file keeps
// that key, leaves the key to the file.
TEST_F(GivenSettings, AFieldOfAnotherTypeOrSizeLeavesTheKeyToTheFile)
{
	BMessage message;
	message.AddInt32("numfireworks", 20);
	const uint8 half[2] = {1, 0};
	message.AddData("updatespeed", B_UINT32_TYPE, half, sizeof(half));
	message.AddDouble("gravity", 0.5);
	const uint8 two = 2;  // any byte but 0 is true, as in the file
	message.AddData("standard", B_BOOL_TYPE, &two, sizeof(two));
	Settings expected = Stored();
	expected.standard = true;
	EXPECT_EQ(ReadSettings(&message), expected);
}

}  // namespace
