#include "ConfigHome.h"
#include "CounterState.h"
#include "NoticeRecorder.h"

#include "settings/PrefsDB.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `work` in a child process, which ends with its result as exit status.
template <typename Work> pid_t StartWriter(Work work)
{
	pid_t pid = fork();
	if (pid == 0)
		_exit(work());
	EXPECT_GT(pid, 0);
	return pid;
}

int WaitFor(pid_t pid)
{
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	return status;
}

// PASSES passes that each add 1 to the uint32 `key`.
int Increment(const char* key, int passes)
{
	for (int pass = 0; pass < passes; pass++) {
		PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY);
		uint32 value = 0;
		store.Get(key, &value);
		if (store.Set(key, value + 1) != B_OK || store.Sync() != B_OK)
			return 1;
	}
	return 0;
}

}  // namespace

// Each writer is killed at a random moment of its loop of whole states; what it leaves must be
// one whole state, never a mixture, and never a file that reads as damaged.
TEST(SettingsStress, AKilledWriterLeavesAWholeState)
{
	ConfigHome home;
	NoticeRecorder notices;
	std::mt19937 random(20240611);
	std::uniform_int_distribution<int> delay(0, 3000);
	uint32 next = 1;
	uint32 advanced = 0;
	for (int kill = 0; kill < 500; kill++) {
		SCOPED_TRACE(testing::Message() << "kill " << kill);
		int ready[2];
		ASSERT_EQ(pipe(ready), 0);
		pid_t pid = StartWriter([&] {
			close(ready[0]);
			for (uint32 counter = next;; counter++) {
				if (!WriteSettings(CounterState(counter)))
					return 1;
				if (counter == next)
					close(ready[1]);
			}
		});
		close(ready[1]);
		char byte;
		EXPECT_EQ(read(ready[0], &byte, 1), 0) << "the writer stored nothing";
		close(ready[0]);
		usleep(useconds_t(delay(random)));
		::kill(pid, SIGKILL);
		int status = WaitFor(pid);
		ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;

		Settings stored = ReadSettings();
		ASSERT_EQ(stored, CounterState(stored.numfireworks)) << "a mixture of states";
		ASSERT_GE(stored.numfireworks, next);
		advanced += stored.numfireworks - next;
		next = stored.numfireworks + 1;
		ASSERT_TRUE(notices.Notices().empty()) << notices.Notices()[0];
	}
	EXPECT_GT(advanced, 0u) << "no kill fell after a second state";
	// The next pass clears the temporary files of killed passes.
	ASSERT_TRUE(WriteSettings(CounterState(next)));
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(home.Directory()))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{".BeVELK.lock", "BeVELK"}));
}

// Every pass re-reads the file under the lock, so two writers lose none of each other's writes.
TEST(SettingsStress, TwoWritersAtOnceLoseNoWrite)
{
	ConfigHome home;
	ASSERT_TRUE(WriteSettings(Settings()));
	pid_t first = StartWriter([] { return Increment("numfireworks", 1000); });
	pid_t second = StartWriter([] { return Increment("clearscreen", 1000); });
	int firstStatus = WaitFor(first);
	int secondStatus = WaitFor(second);
	ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << firstStatus;
	ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << secondStatus;
	Settings stored = ReadSettings();
	// Both started from the default 8 fireworks.
	EXPECT_EQ(stored.numfireworks, 1008u);
	EXPECT_EQ(stored.clearscreen, 1000u);
}
