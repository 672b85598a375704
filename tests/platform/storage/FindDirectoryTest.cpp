/*
 * Checks how find_directory picks the user's settings directory from the environment and the
 * password database, and how it creates it. The tests change variables of the whole process, so
 * ScopedVariable and ConfigHome put the old values back at the end of their scope.
 */
#include "ConfigHome.h"

#include <storage/FindDirectory.h>
#include <storage/Path.h>

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
