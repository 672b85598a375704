// VelkSaver driven as the host drives it, on the virtual clock. A saver made at clock 0 always
// draws the same random numbers, so two savers that made the same passes draw the same frame:
// that is how these tests count the update thread's passes.
#include "BeepCount.h"
#include "SaverTest.h"

#include "config/ConfigView.h"
#include "saver/VelkSaver.h"

#include <kernel/VirtualClock.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Tests paint the view white before a Draw call, so black afterwards can only come from that call,
// and white means it left the view alone.
constexpr uint32 kBlack = 0x000000;
constexpr uint32 kWhite = 0xffffff;

// The two values a preview run is expected to fix for itself; the other fields keep their
// defaults.
Settings Preview()
{
	Settings settings;
	settings.numfireworks = 4;
	settings.updatespeed = 50000;
	return settings;
}

// The helpers work on the inherited `view` and `canvas`, so a reference frame must be copied out
// before the saver under test draws over it. A test normally takes its references from AfterPasses
// first, then sets the clock back to 0 and makes its own saver.
class VelkSaverTest : public SaverTest {
protected:
	// A frame of a saver that has made exactly `passes` update passes with `settings` stored.
	std::vector<uint32> AfterPasses(const Settings& settings, int32 passes)
	{
		// The clock goes back to 0 before the saver is made, because the random numbers follow
		// from the time; at another time the frames could not be compared.
		use_virtual_clock(0);
		Store(settings);
		VelkSaver saver(nullptr, 0);
		Start(saver);
		// The first pass needs no tick, so the loop starts at 1: three passes take two ticks.
		for (int32 pass = 1; pass < passes; pass++)
			Tick(saver.TickSize());
		return Frame(saver);
	}

	// Draws a frame that is not the first, on a cleared view when clearscreen is 0.
	std::vector<uint32> Frame(VelkSaver& saver)
	{
		// Lets the update thread finish the pass that a tick has just woken, so the frame shows
		// whole passes only.
		wait_for_virtual_clock_idle();
		saver.Draw(&view, 1);
		return std::vector<uint32>(canvas.Pixels(), canvas.Pixels() + kWidth * kHeight);
	}

	// Finds the thread by its name, so the answer is clear only while a single run is going.
	static thread_info UpdateThread()
	{
		thread_info info;
		EXPECT_EQ(get_thread_info(find_thread("FireWorks"), &info), B_OK);
		return info;
	}

	// Runs `call` on a thread of its own and tells whether it returned with the clock standing
	// still; when it did not, `unblock` lets it finish.
	static bool ReturnsAtOnce(std::function<void()> call, std::function<void()> unblock)
	{
		// The thread gets a pointer to the parameter `call`, which stays valid because this
		// function joins the thread before it returns.
		thread_id thread = spawn_thread(
			[](void* data) -> int32 {
				(*static_cast<std::function<void()>*>(data))();
				return B_OK;
			},
			"caller", B_NORMAL_PRIORITY, &call);
		resume_thread(thread);
		// Once the clock is idle, the caller has either ended or is blocked. An ended thread has
		// no info any more, which shows as B_BAD_THREAD_ID.
		wait_for_virtual_clock_idle();
		thread_info info;
		bool returned = get_thread_info(thread, &info) == B_BAD_THREAD_ID;
		// Must come before the join below, which would otherwise wait for ever on a blocked call.
		if (!returned)
			unblock();
		wait_for_thread(thread, nullptr);
		return returned;
	}
};

// Each run draws from a generator of its own that goes on from libc's: a saver that runs beside
// another, their update threads drawing at the same moments, draws the frames it draws alone,
// and the other, started from the same seed after it, draws other ones.
TEST_F(VelkSaverTest, TwoSaversAtOnceEachDrawTheirOwnNumbers)
{
	Settings settings;
	settings.numfireworks = 20;
	settings.clearscreen = 3;
	constexpr int32 kPasses = 40;
	const std::vector<uint32> alone = AfterPasses(settings, kPasses);

	use_virtual_clock(0);
	Store(settings);
	VelkSaver first(nullptr, 0);
	VelkSaver second(nullptr, 0);
	Canvas secondCanvas(kWidth, kHeight);
	BView secondView(view.Frame(), "second", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	secondView.SetOffscreenCanvas(&secondCanvas);
	Start(first);
	ASSERT_EQ(second.StartSaver(&secondView, false), B_OK);
	// Both savers run with the same stored delay, so each tick moves both threads. The 39 ticks
	// and the pass made at the start give 40, as in `alone`.
	for (int32 pass = 1; pass < kPasses; pass++)
		Tick(first.TickSize());
	EXPECT_EQ(Frame(first), alone);
	// Frame() draws into `view` only, so the second saver is drawn by hand. The wait inside
	// Frame(first) has already let both threads settle.
	second.Draw(&secondView, 1);
	EXPECT_NE(std::vector<uint32>(secondCanvas.Pixels(), secondCanvas.Pixels() + kWidth * kHeight),
		alone);
}

TEST_F(VelkSaverTest, ARunHoldsItsLockAndThreadUntilItStops)
{
	VelkSaver saver(nullptr, 0);
	Start(saver);
	sem_id lock = FindSem("fireworks locker");
	ASSERT_GT(lock, 0);
	int32 count = 0;
	EXPECT_EQ(get_sem_count(lock, &count), B_OK);
	// A count of 1 means the semaphore is free: the thread gives it back before it sleeps.
	EXPECT_EQ(count, 1) << "the lock is held between passes";
	thread_info thread = UpdateThread();
	EXPECT_EQ(thread.priority, B_DISPLAY_PRIORITY);
	EXPECT_EQ(thread.state, B_THREAD_WAITING);
	// A sleeping thread also reports B_THREAD_WAITING, so the semaphore it waits on has to tell
	// the two kinds of waiting apart.
	EXPECT_NE(thread.sem, lock) << "asleep, not waiting for the lock";

	saver.StopSaver();
	EXPECT_EQ(FindSem("fireworks locker"), -1);
	EXPECT_EQ(find_thread("FireWorks"), B_NAME_NOT_FOUND);
}

TEST_F(VelkSaverTest, TheTickAndThePeriodFollowTheUpdateDelay)
{
	// Delays under 1000 microseconds run as 1000, so 999 and 0 both expect that period.
	const struct {
		uint32 updatespeed;
		bigtime_t period;
	} cases[] = {{50000, 50000}, {7000, 7000}, {1000, 1000}, {999, 1000}, {0, 1000}};
	for (const auto& test : cases) {
		Settings settings;
		settings.updatespeed = test.updatespeed;
		const std::vector<uint32> two = AfterPasses(settings, 2);

		use_virtual_clock(0);
		Store(settings);
		VelkSaver saver(nullptr, 0);
		Start(saver);
		EXPECT_EQ(saver.TickSize(), test.period) << test.updatespeed;
		// Stops one microsecond short of the deadline, at 49,999 for the first case, where the
		// frame must still differ from that of two passes. The single tick after it reaches the
		// deadline.
		Tick(test.period - 1);
		EXPECT_NE(Frame(saver), two) << test.updatespeed << ": a pass came early";
		Tick(1);
		// The default clearscreen of 0 clears on each call, so the frame drawn just before leaves
		// nothing behind in this one.
		EXPECT_EQ(Frame(saver), two) << test.updatespeed << ": the second pass is missing";
	}
}

TEST_F(VelkSaverTest, APreviewRunsWithFixedValuesWhateverIsStored)
{
	Settings stored;
	stored.numfireworks = 30;
	stored.gravity = 2.0;
	stored.updatespeed = 7000;
	stored.clearscreen = 5;
	stored.swirlie = stored.multi = stored.massive = false;
	stored.color_one = {200, 10, 10, 77};
	stored.color_two = {10, 200, 10, 78};
	stored.color_three = {10, 10, 200, 79};
	stored.color_mode = 2;
	Settings preview = Preview();
	// The stored alphas are the exception to the fixed values: the expected run carries 77, 78 and
	// 79, while red, green and blue stay at their defaults.
	preview.color_one.alpha = 77;
	preview.color_two.alpha = 78;
	preview.color_three.alpha = 79;
	const std::vector<uint32> expected = AfterPasses(preview, 3);

	use_virtual_clock(0);
	Store(stored);
	VelkSaver saver(nullptr, 0);
	Start(saver, true);
	EXPECT_EQ(saver.TickSize(), 50000);
	// Two ticks of the preview's own period, not of the stored 7000, bring the run to the three
	// passes of `expected`.
	Tick(50000);
	Tick(50000);
	EXPECT_EQ(Frame(saver), expected);
}

TEST_F(VelkSaverTest, FrameZeroBlackensWithoutTheLockAndDrawsNoFirework)
{
	VelkSaver saver(nullptr, 0);
	Start(saver);
	Tick(saver.TickSize());
	Paint(kWhite);
	sem_id lock = FindSem("fireworks locker");
	// With the test holding the lock, a Draw that wanted it would block, and ReturnsAtOnce would
	// report false after releasing it.
	ASSERT_EQ(acquire_sem(lock), B_OK);
	EXPECT_TRUE(ReturnsAtOnce([&] { saver.Draw(&view, 0); }, [&] { release_sem(lock); }));
	EXPECT_TRUE(All(kBlack));
	release_sem(lock);

	saver.Draw(&view, 1);
	EXPECT_FALSE(All(kBlack)) << "the fireworks exist, later frames show them";
}

TEST_F(VelkSaverTest, TheViewIsClearedOnItsSchedule)
{
	const struct {
		uint32 clearscreen;
		// After frame 0 the view is cleared on each call whose number is a multiple of clearscreen
		// + 1: with 1 on calls 2, 4, 6 and 8, with 3 on calls 4 and 8, with 0 on all of them.
		std::vector<bool> cleared;  // for the calls after frame 0
	} cases[] = {
		{0, {true, true, true, true, true, true, true, true, true}},
		{1, {false, true, false, true, false, true, false, true, false}},
		{3, {false, false, false, true, false, false, false, true, false}},
	};
	for (const auto& test : cases) {
		Settings settings;
		// Without fireworks a call leaves the view either wholly black or wholly white, so a clear
		// can be told from its pixels.
		settings.numfireworks = 0;
		settings.clearscreen = test.clearscreen;
		Store(settings);
		VelkSaver saver(nullptr, 0);
		Start(saver);
		saver.Draw(&view, 0);
		for (size_t call = 0; call < test.cleared.size(); call++) {
			Tick(saver.TickSize());
			Paint(kWhite);
			// The frame number starts at 1 here, since frame 0 blackens the view whatever the
			// schedule says.
			saver.Draw(&view, int32(call + 1));
			EXPECT_EQ(All(kBlack), test.cleared[call])
				<< "clearscreen " << test.clearscreen << ", call " << call + 1;
			EXPECT_TRUE(All(kBlack) || All(kWhite)) << "no firework to draw";
		}
		saver.StopSaver();
	}
}

TEST_F(VelkSaverTest, StoredValuesOutsideThePanelsRangesRunAsDecided)
{
	// The count is capped at 100, and settings with no kind enabled run as the defaults, in which
	// all four kinds are on.
	Settings tooMany;
	tooMany.numfireworks = 1000;
	Settings hundred;
	hundred.numfireworks = 100;
	Settings noKind;
	noKind.standard = noKind.swirlie = noKind.multi = noKind.massive = false;
	const struct {
		const char* what;
		Settings stored;
		Settings runsAs;
	} cases[] = {
		{"more fireworks than slots", tooMany, hundred},
		{"no kind enabled", noKind, Settings{}},
	};
	for (const auto& test : cases)
		EXPECT_EQ(AfterPasses(test.stored, 3), AfterPasses(test.runsAs, 3)) << test.what;
	Settings ninetyNine;
	ninetyNine.numfireworks = 99;
	// Shows that the hundredth firework changes the frame; otherwise the equality of 1000 and 100
	// would say little about where the cap lies.
	EXPECT_NE(AfterPasses(hundred, 3), AfterPasses(ninetyNine, 3)) << "the last slot is used";
}

TEST_F(VelkSaverTest, ALatePassIsFollowedAtOnceByTheNext)
{
	const Settings settings;
	const bigtime_t period = settings.updatespeed;
	const std::vector<uint32> two = AfterPasses(settings, 2);
	const std::vector<uint32> three = AfterPasses(settings, 3);
	const std::vector<uint32> four = AfterPasses(settings, 4);
	// If these frames were alike, the checks below could not tell a late pass that slept from one
	// that did not.
	ASSERT_NE(two, three);

	use_virtual_clock(0);
	Store(settings);
	VelkSaver saver(nullptr, 0);
	Start(saver);
	// Holding the lock makes the second pass start two periods after its deadline.
	sem_id lock = FindSem("fireworks locker");
	ASSERT_EQ(acquire_sem(lock), B_OK);
	Tick(period);
	// Confirms the setup: the second pass has woken at its deadline and now waits for the lock.
	EXPECT_EQ(UpdateThread().sem, lock);
	Tick(2 * period);
	// The clock stands at 3 periods, 150,000 with the default delay. The second pass runs now, and
	// the third follows without any tick because its time has already gone by.
	release_sem(lock);
	EXPECT_EQ(Frame(saver), three) << "the late pass slept";
	// The third pass took its deadline before the lock, at 3 periods.
	Tick(period - 1);
	EXPECT_EQ(Frame(saver), three);
	// Reaches 4 periods, one after the third pass's deadline, so the schedule restarts from there
	// and does not make up more passes.
	Tick(1);
	EXPECT_EQ(Frame(saver), four);
}

TEST_F(VelkSaverTest, StopSaverEndsASleepAtOnce)
{
	Settings settings;
	// A hundred seconds of virtual time, which nobody advances unless StopSaver fails to wake the
	// thread; then the tick in the second lambda ends the sleep.
	settings.updatespeed = 100'000'000;
	Store(settings);
	VelkSaver saver(nullptr, 0);
	Start(saver);
	const uint32 beeps = beep_count();
	EXPECT_TRUE(ReturnsAtOnce([&] { saver.StopSaver(); }, [] { Tick(100'000'000); }));
	EXPECT_EQ(find_thread("FireWorks"), B_NAME_NOT_FOUND);
	EXPECT_EQ(beep_count(), beeps);
}

TEST_F(VelkSaverTest, StopSaverEndsAWaitForTheLockQuietly)
{
	VelkSaver saver(nullptr, 0);
	Start(saver);
	sem_id lock = FindSem("fireworks locker");
	ASSERT_EQ(acquire_sem(lock), B_OK);
	Tick(saver.TickSize());
	// The thread must really be blocked on the lock before the stop, or the test would only repeat
	// the case of a sleeping thread.
	ASSERT_EQ(UpdateThread().sem, lock);
	const uint32 beeps = beep_count();
	EXPECT_TRUE(ReturnsAtOnce([&] { saver.StopSaver(); }, [&] { release_sem(lock); }));
	EXPECT_EQ(find_thread("FireWorks"), B_NAME_NOT_FOUND);
	EXPECT_EQ(beep_count(), beeps) << "ending a run is not a fault";
}

TEST_F(VelkSaverTest, DrawingOutsideARunBeepsAndDrawsNothing)
{
	VelkSaver saver(nullptr, 0);
	Paint(kWhite);
	uint32 beeps = beep_count();
	saver.Draw(&view, 1);
	EXPECT_EQ(beep_count(), beeps + 1);
	EXPECT_TRUE(All(kWhite));

	Start(saver);
	saver.StopSaver();
	Paint(kWhite);
	beeps = beep_count();
	saver.Draw(&view, 1);
	EXPECT_EQ(beep_count(), beeps + 1);
	EXPECT_TRUE(All(kWhite));
	// Frame 0 works without a run: it blackens the view and adds no beep to the one counted above.
	saver.Draw(&view, 0);
	EXPECT_EQ(beep_count(), beeps + 1);
	EXPECT_TRUE(All(kBlack));
}

TEST_F(VelkSaverTest, StartSaverRefusesWhatItCannotRun)
{
	VelkSaver saver(nullptr, 0);
	EXPECT_EQ(saver.StartSaver(nullptr, false), B_ERROR);
	EXPECT_EQ(find_thread("FireWorks"), B_NAME_NOT_FOUND);
	Start(saver);
	thread_id running = find_thread("FireWorks");
	EXPECT_EQ(saver.StartSaver(&view, false), B_ERROR) << "a second run over the first";
	// The same thread id shows that the refused start left the first run going.
	EXPECT_EQ(find_thread("FireWorks"), running);
	saver.StopSaver();
}

TEST_F(VelkSaverTest, DestroyingARunningSaverStopsItsThread)
{
	// Held by pointer so that the destructor can run before the checks, with no StopSaver call.
	auto saver = std::make_unique<VelkSaver>(nullptr, 0);
	Start(*saver);
	saver.reset();
	EXPECT_EQ(find_thread("FireWorks"), B_NAME_NOT_FOUND);
	EXPECT_EQ(FindSem("fireworks locker"), -1);
}

TEST_F(VelkSaverTest, ThePanelGetsTheSettings)
{
	Settings stored;
	// 0.5 is exact as a float, so it comes back from the file unchanged and can be compared with
	// EXPECT_EQ.
	stored.gravity = 0.5;
	stored.updatespeed = 20000;
	stored.clearscreen = 9;
	stored.standard = false;
	stored.multi = false;
	// More than the slots: the saver runs 100, but the panel keeps what is stored.
	stored.numfireworks = 1000;
	Store(stored);
	VelkSaver saver(nullptr, 0);
	saver.StartConfig(&view);
	auto* panel = dynamic_cast<ConfigView*>(view.FindView("ConfigView"));
	ASSERT_NE(panel, nullptr);
	EXPECT_EQ(panel->Parent(), &view);
	EXPECT_EQ(panel->Frame(), view.Bounds());
	EXPECT_EQ(panel->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
	EXPECT_EQ(panel->Flags(), uint32(B_WILL_DRAW));
	EXPECT_EQ(panel->gravity, 0.5);
	EXPECT_EQ(panel->updatespeed, 20000u);
	EXPECT_EQ(panel->clearscreen, 9u);
	EXPECT_FALSE(panel->standard);
	EXPECT_FALSE(panel->multi);
	EXPECT_TRUE(panel->swirlie);
	EXPECT_TRUE(panel->massive);
	// Writing the panel's values back must keep 1000; a panel that took over the saver's cap would
	// store 100.
	ASSERT_TRUE(panel->WritePrefs());
	EXPECT_EQ(ReadSettings().numfireworks, 1000u);
	saver.StopConfig();
	EXPECT_EQ(panel->Parent(), &view) << "the panel stays with the host's view";
}

}  // namespace
