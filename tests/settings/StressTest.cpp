#include "ConfigHome.h"
#include "CounterState.h"
#include "NoticeRecorder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Starts the writer program; with `output`, its standard output comes through that pipe.
pid_t StartWriter(std::vector<std::string> arguments, int* output = nullptr)
{
	arguments.insert(arguments.begin(), SETTINGS_TEST_WRITER);
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	int pipeEnds[2] = {-1, -1};
	if (output != nullptr) {
		EXPECT_EQ(pipe(pipeEnds), 0);
		posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
		posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
	}
	pid_t pid = -1;
	EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
	posix_spawn_file_actions_destroy(&actions);
	if (output != nullptr) {
		close(pipeEnds[1]);
		*output = pipeEnds[0];
	}
	return pid;
}

int WaitFor(pid_t pid)
{
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	return status;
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
		int output = -1;
		pid_t pid = StartWriter({"states", std::to_string(next)}, &output);
		char ready[8];
		ASSERT_GT(read(output, ready, sizeof(ready)), 0) << "the writer stored nothing";
		close(output);
		usleep(useconds_t(delay(random)));
		::kill(pid, SIGKILL);
		int status = WaitFor(pid);
		ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;

		Settings read = ReadSettings();
		ASSERT_EQ(read, CounterState(read.numfireworks)) << "a mixture of states";
		ASSERT_GE(read.numfireworks, next);
		advanced += read.numfireworks - next;
		next = read.numfireworks + 1;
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
	pid_t first = StartWriter({"increment", "numfireworks", "1000"});
	pid_t second = StartWriter({"increment", "clearscreen", "1000"});
	int firstStatus = WaitFor(first);
	int secondStatus = WaitFor(second);
	ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << firstStatus;
	ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << secondStatus;
	Settings read = ReadSettings();
	// Both started from the default 8 fireworks.
	EXPECT_EQ(read.numfireworks, 1008u);
	EXPECT_EQ(read.clearscreen, 1000u);
}
