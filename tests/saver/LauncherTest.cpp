// The launcher and the relaunch, seen through the random draws they make: a kind is chosen by
// its draws from the redraw table, and the firework built is known by the draws its constructor
// makes, which a firework built here directly makes too.
#include "SaverTest.h"
#include "ScriptedRandom.h"

#include "fireworks/Massive.h"
#include "fireworks/Multi.h"
#include "fireworks/StandardFireWork.h"
#include "fireworks/Swirlie.h"
#include "saver/VelkSaver.h"

#include <kernel/VirtualClock.h>

#include <algorithm>
#include <memory>

namespace {

using Range = ScriptedRandom::Call;
using Draws = std::vector<Range>;

// The draws of building kind `kind` for `bounds` with `settings`.
Draws Construction(uint32 kind, BRect bounds, const Settings& settings,
	std::map<Range, uint32> fixed = {})
{
	ScriptedRandom source({}, std::move(fixed));
	const Settings& s = settings;
	std::unique_ptr<FireWork> built;
	switch (kind) {
	case 1:
		built = std::make_unique<StandardFireWork>(bounds, 0, s.gravity, s.color_one, s.color_two,
			s.color_three, s.color_mode);
		break;
	case 2:
		built = std::make_unique<Swirlie>(bounds, 2, s.gravity, s.color_one, s.color_two,
			s.color_three, s.color_mode);
		break;
	case 3:
		built = std::make_unique<Multi>(bounds, 1, s.gravity, s.color_one, s.color_two,
			s.color_three, s.color_mode);
		break;
	case 4:
		built = std::make_unique<Massive>(bounds, 2, s.gravity, s.color_one, s.color_two,
			s.color_three, s.color_mode);
		break;
	}
	return source.TakeCalls();
}

Draws operator+(Draws first, const Draws& second)
{
	first.insert(first.end(), second.begin(), second.end());
	return first;
}

using LauncherTest = SaverTest;

TEST_F(LauncherTest, RedrawsUntilItDrawsAnEnabledKind)
{
	const struct {
		const char* what;
		bool standard, swirlie, multi, massive;
		std::vector<uint32> answers;
		Draws kindDraws;
		uint32 built;
	} cases[] = {
		{"every kind", true, true, true, true, {2}, {{1, 4}}, 2},
		{"only Standard", true, false, false, false, {4, 2, 3, 1}, {{1, 4}, {1, 3}, {1, 4}, {1, 4}},
			1},
		{"only Swirlie", false, true, false, false, {3, 4, 1, 2}, {{1, 4}, {1, 4}, {1, 3}, {2, 4}},
			2},
		{"only Multi", false, false, true, false, {2, 1, 4, 3}, {{1, 4}, {1, 4}, {2, 4}, {1, 3}},
			3},
		{"only Massive", false, false, false, true, {1, 2, 3, 4}, {{1, 4}, {2, 4}, {1, 4}, {1, 4}},
			4},
		{"no kind, as if every kind", false, false, false, false, {1}, {{1, 4}}, 1},
	};
	const BRect bounds(0, 0, 639, 479);
	for (const auto& test : cases) {
		Settings settings;
		settings.standard = test.standard;
		settings.swirlie = test.swirlie;
		settings.multi = test.multi;
		settings.massive = test.massive;
		// Values the constructors draw differently by: the gravity sets the launch speeds, a
		// random slot colour is drawn, mode 3 draws its mode.
		settings.gravity = 2.0;
		settings.color_one = {255, 0, 0, 255};
		settings.color_mode = 3;
		Store(settings);
		const Draws expected = test.kindDraws + Construction(test.built, bounds, settings);

		VelkSaver saver(nullptr, 0);
		ScriptedRandom source(test.answers);
		saver.CreateNewFireWork(0, bounds);
		EXPECT_EQ(source.TakeCalls(), expected) << test.what;
	}
}

TEST_F(LauncherTest, StartSaverFillsEverySlotForTheViewsBounds)
{
	Settings settings;
	settings.numfireworks = 3;
	Store(settings);
	const Draws one = Draws{{1, 4}} + Construction(1, view.Bounds(), settings);

	VelkSaver saver(nullptr, 0);
	ScriptedRandom source;
	Start(saver);
	const Draws draws = source.TakeCalls();
	saver.StopSaver();
	ASSERT_GE(draws.size(), 3 * one.size());
	EXPECT_EQ(Draws(draws.begin(), draws.begin() + 3 * one.size()), one + one + one);
}

// A live firework's pass starts with one draw for each of its 10 or more trail particles, which
// are all dead from the start and, answered anything but 3, stay so. A dead firework's pass starts
// with the one draw that decides its relaunch.
bool Alive(const Draws& pass)
{
	return pass.size() >= 10 && std::all_of(pass.begin(), pass.begin() + 10, [](Range range) {
		return range == Range{1, 10};
	});
}

TEST_F(LauncherTest, ADeadFireworkIsRelaunchedOnADrawOfOneForItsOldBounds)
{
	const struct {
		uint32 answer;
		bool relaunched;
	} cases[] = {{1, true}, {2, false}, {10, false}};
	for (const auto& test : cases) {
		use_virtual_clock(0);
		Settings settings;
		settings.numfireworks = 1;
		Store(settings);
		const std::map<Range, uint32> fixed = {{{1, 10}, test.answer}};
		const BRect oldBounds = view.Bounds();
		const Draws relaunch = Draws{{1, 10}, {1, 4}} + Construction(1, oldBounds, settings, fixed);
		view.ResizeTo(kWidth * 2 - 1, kHeight * 2 - 1);
		ASSERT_NE(relaunch,
			(Draws{{1, 10}, {1, 4}} + Construction(1, view.Bounds(), settings, fixed)));
		view.ResizeTo(kWidth - 1, kHeight - 1);

		VelkSaver saver(nullptr, 0);
		ScriptedRandom source({}, fixed);
		Start(saver);
		// The slot's firework was built for the view as it was; the view has grown since.
		view.ResizeTo(kWidth * 2 - 1, kHeight * 2 - 1);
		source.TakeCalls();
		Draws pass;
		for (int32 passes = 0; passes < 5000 && (passes == 0 || Alive(pass)); passes++) {
			Tick(saver.TickSize());
			pass = source.TakeCalls();
		}
		ASSERT_FALSE(Alive(pass)) << "the firework never died";
		if (test.relaunched) {
			EXPECT_EQ(pass, relaunch) << test.answer;
		} else {
			EXPECT_EQ(pass, (Draws{{1, 10}})) << test.answer;
			for (int32 more = 0; more < 20; more++) {
				Tick(saver.TickSize());
				EXPECT_EQ(source.TakeCalls(), (Draws{{1, 10}}))
					<< test.answer << ": the dead one moved";
			}
		}
		saver.StopSaver();
		view.ResizeTo(kWidth - 1, kHeight - 1);
	}
}

}  // namespace
