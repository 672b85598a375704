#include "ConfigHome.h"

#include <storage/FindDirectory.h>
#include <storage/Path.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Sets or clears an environment variable for one scope.
class ScopedVariable {
public:
	ScopedVariable(const char* name, const char* value) : name(name)
	{
		if (const char* old = getenv(name))
			previous = old;
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~ScopedVariable()
	{
		if (previous)
			setenv(name, previous->c_str(), 1);
		else
			unsetenv(name);
	}

private:
	// Only the pointer is kept, so the name must outlive the object, as a literal does.
	const char* name;
	std::optional<std::string> previous;
};

mode_t Mode(const std::string& path)
{
	struct stat info;
	// A path that is not there gives 0, which the tests use to see that nothing was created.
	return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

TEST(FindDirectory, FollowsTheUsersConfigurationHome)
{
	passwd* entry = getpwuid(getuid());
	ASSERT_NE(entry, nullptr);
	// Copied into a string at once, because getpwuid may reuse its storage on a later call.
	std::string passwdHome = std::string(entry->pw_dir) + "/.config";
	// An absolute XDG_CONFIG_HOME wins and loses its trailing slash. A relative, empty or unset
	// one gives way to HOME, and a relative or unset HOME to the password entry.
	struct Case {
		const char* xdg;
		const char* home;
		std::string expected;
	} cases[] = {
		{"/x/config", "/h", "/x/config"},
		{"/x/config/", "/h", "/x/config"},
		{"relative", "/h", "/h/.config"},
		{"", "/h", "/h/.config"},
		{nullptr, "/h", "/h/.config"},
		{nullptr, "relative", passwdHome},
		{nullptr, nullptr, passwdHome},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message()
			<< (test.xdg ? test.xdg : "(unset)") << ", " << (test.home ? test.home : "(unset)"));
		ScopedVariable xdg("XDG_CONFIG_HOME", test.xdg);
		ScopedVariable home("HOME", test.home);
		BPath path;
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, false), B_OK);
		EXPECT_EQ(path.Path(), test.expected);
	}
}

TEST(FindDirectory, CreatesMissingDirectoriesPrivately)
{
	ConfigHome home;
	std::string nested = home.Root() + "/a/b/config";
	home.SetConfigHome(nested);
	BPath path;
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, false), B_OK);
	EXPECT_EQ(Mode(nested), 0u) << "created without being asked";

	// With no mask, the 0700 must come from the modes find_directory asks for. The old mask
	// returns before the assertion, which could leave the test early.
	mode_t oldMask = umask(0);
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &path, true);
	umask(oldMask);
	ASSERT_EQ(status, B_OK);
	EXPECT_EQ(path.Path(), nested);
	for (const std::string& directory : {home.Root() + "/a", home.Root() + "/a/b", nested})
		EXPECT_EQ(Mode(directory), 0700u) << directory;
}

TEST(FindDirectory, ReportsWhatItCannotDo)
{
	ConfigHome home;
	// A plain file stands where a parent directory is needed, so creation fails whatever rights
	// the user has.
	ConfigHome::Write(home.Root() + "/file", "");
	home.SetConfigHome(home.Root() + "/file/config");
	// Starts with a path, so the nullptr below shows that failure clears it.
	BPath path("/somewhere");
	EXPECT_NE(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	EXPECT_EQ(path.Path(), nullptr);
	EXPECT_EQ(find_directory(directory_which(3000), &path, false), B_BAD_VALUE);
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, nullptr, false), B_BAD_VALUE);
}

// In a directory that everybody may write and nobody protects (no sticky bit), another user can
// swap the directory just made for a link before its mode is fixed: the fix must never reach
// whatever the link leads to. Each side runs as a user of its own where the test runs as root.
TEST(FindDirectory, ADirectorySwappedForALinkChangesNothingElse)
{
	constexpr uid_t kVictim = 4001, kAttacker = 4002;
	const bool root = geteuid() == 0;
	ConfigHome home;
	const std::string target = home.Root() + "/target.txt";
	ASSERT_EQ(chmod(home.Root().c_str(), 0755), 0);
	// Deep down, the name takes long to look up, which widens the moment between making the
	// directory and fixing its mode by name; the attacker works in the directory itself.
	std::string shared = home.Root();
	int sharedFd = open(shared.c_str(), O_RDONLY | O_DIRECTORY);
	for (int depth = 0; depth < 1000 && sharedFd >= 0; depth++) {
		mkdirat(sharedFd, "d", 0755);
		int next = openat(sharedFd, "d", O_RDONLY | O_DIRECTORY);
		close(sharedFd);
		sharedFd = next;
		shared += "/d";
	}
	ASSERT_GE(sharedFd, 0);
	ASSERT_EQ(fchmod(sharedFd, 0777), 0);
	const std::string config = shared + "/config";
	ConfigHome::Write(target, "the victim's own\n");
	ASSERT_EQ(chmod(target.c_str(), 0644), 0);
	if (root) {
		ASSERT_EQ(chown(target.c_str(), kVictim, kVictim), 0);
	}
	home.SetConfigHome(config);

	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	auto runAs = [&](uid_t uid, const std::function<void()>& step) {
		pid_t pid = fork();
		if (pid == 0) {
			if (root && (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0))
				_exit(2);
			while (std::chrono::steady_clock::now() < end)
				step();
			_exit(0);
		}
		return pid;
	};
	const pid_t victim = runAs(kVictim, [&] {
		// Any attacker that wakes takes the processor from the victim at once, as a busy
		// machine would at any moment.
		static const bool idle = [] {
			sched_param none = {};
			return sched_setscheduler(0, SCHED_IDLE, &none) == 0;
		}();
		(void)idle;
		BPath path;
		find_directory(B_USER_SETTINGS_DIRECTORY, &path, true);
		rmdir(config.c_str());
	});
	// More attackers than a small machine has cores, so the victim is often descheduled in the
	// moment that matters, as on a busy machine.
	std::vector<pid_t> children = {victim};
	for (int attacker = 0; attacker < 4; attacker++) {
		children.push_back(runAs(kAttacker, [&] {
			if (unlinkat(sharedFd, "config", AT_REMOVEDIR) == 0)
				symlinkat(target.c_str(), sharedFd, "config");
			else if (unlinkat(sharedFd, "config", 0) != 0)
				std::this_thread::sleep_for(std::chrono::microseconds(20));
		}));
	}
	for (pid_t pid : children) {
		int status = -1;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	}
	close(sharedFd);
	EXPECT_EQ(Mode(target), 0644u) << "the mode of the file a link led to was changed";
}
