/*
 * Runs the `bevelk config` command against a settings directory made for each test and checks its
 * exit status, its output and the file it leaves. Most tests call the command's function inside
 * the test process with both output streams redirected, then pick single rows out of the listing;
 * the last one goes through the installed executable. Exit status 0 stands for success, 2 for
 * arguments the command refuses and 1 for a settings file it cannot use. The redirection changes
 * the descriptors of the whole process, so two runs must not overlap.
 */
#include "ConfigCommand.h"
#include "ConfigHome.h"
#include "CounterState.h"

#include "settings/PrefsDB.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// For a run through the executable, `out` holds both streams together, `err` is empty, and
// `status` is -1 if the process did not exit normally.
struct Outcome {
	int status;
	std::string out;
	std::string err;
};

// Runs `bevelk config ARGUMENTS` in this process, with its output caught in files.
Outcome RunConfig(std::vector<std::string> arguments)
{
	// The command's function expects its own name as the first argument, as a program does.
	arguments.insert(arguments.begin(), "config");
	std::vector<char*> argv;
	// The pointers lead into the strings of `arguments`, so that vector must not change until the
	// command has returned.
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	// The closing null is not counted in the argument count passed below.
	argv.push_back(nullptr);

	FILE* out = tmpfile();
	FILE* err = tmpfile();
	// Text still buffered from before belongs to the old streams; without this flush it would land
	// in the captured files.
	fflush(stdout);
	fflush(stderr);
	int savedOut = dup(STDOUT_FILENO);
	int savedErr = dup(STDERR_FILENO);
	dup2(fileno(out), STDOUT_FILENO);
	dup2(fileno(err), STDERR_FILENO);
	int status = RunConfigCommand(int(arguments.size()), argv.data());
	// The command's own buffered text must reach the files before the descriptors are switched
	// back, or it would go to the test's output and be missing from the result.
	fflush(stdout);
	fflush(stderr);
	dup2(savedOut, STDOUT_FILENO);
	dup2(savedErr, STDERR_FILENO);
	close(savedOut);
	close(savedErr);

	// Reads a file from its start and closes it, which also deletes it, since it came from
	// tmpfile(). The rewind is needed because the writes left the position at the end.
	auto contents = [](FILE* file) {
		std::string text;
		rewind(file);
		char buffer[4096];
		while (size_t count = fread(buffer, 1, sizeof(buffer), file))
			text.append(buffer, count);
		fclose(file);
		return text;
	};
	return {status, contents(out), contents(err)};
}

// The listing's line for a key, split at its blanks.
std::vector<std::string> Row(const std::string& listing, const std::string& key)
{
	// The line break before the key and the blank after it make the match a whole first word, so a
	// key is not found inside a longer word or in running text. The very first line of the listing
	// can never match.
	size_t start = listing.find("\n" + key + " ");
	if (start == std::string::npos)
		return {};
	// On a last line without a line break find() gives npos; the length is then huge and substr()
	// cuts it to what is left.
	std::string line = listing.substr(start + 1, listing.find('\n', start + 1) - start - 1);
	std::vector<std::string> words;
	size_t position = 0;
	while ((position = line.find_first_not_of(' ', position)) != std::string::npos) {
		size_t end = line.find(' ', position);
		words.push_back(line.substr(position, end - position));
		// After the last word `end` is npos, and the next search from there finds nothing, which
		// ends the loop. A row such as "scale  0  uint32  default" gives four words however wide
		// the gaps are.
		position = end;
	}
	return words;
}

// GoogleTest builds a new fixture for each test, so each one starts without a settings directory
// and none sees another's file.
class ConfigCommandTest : public testing::Test {
protected:
	ConfigHome home;
};

}  // namespace

TEST_F(ConfigCommandTest, ListsTheDefaultsOnAFreshMachine)
{
	Outcome outcome = RunConfig({});
	EXPECT_EQ(outcome.status, 0) << outcome.err;
	EXPECT_NE(outcome.out.find("Settings file: " + home.SettingsFile() + "\n"), std::string::npos)
		<< outcome.out;
	struct Expected {
		const char* key;
		const char* value;
		const char* type;
	} rows[] = {
		{"numfireworks", "8", "uint32"},
		{"gravity", "1", "float"},
		{"updatespeed", "50000", "uint32"},
		{"clearscreen", "0", "uint32"},
		{"standard", "true", "bool"},
		{"swirlie", "true", "bool"},
		{"massive", "true", "bool"},
		{"multi", "true", "bool"},
		{"color_one", "0,0,0,0", "rgb_color"},
		{"color_two", "0,0,0,0", "rgb_color"},
		{"color_three", "0,0,0,0", "rgb_color"},
		{"color_mode", "0", "uint8"},
		{"scale", "0", "uint32"},
	};
	for (const Expected& row : rows) {
		SCOPED_TRACE(row.key);
		// Compares the whole row, so an additional word in it fails as well as a wrong one.
		EXPECT_EQ(Row(outcome.out, row.key),
			(std::vector<std::string>{row.key, row.value, row.type, "default"}));
	}
}

TEST_F(ConfigCommandTest, ListsWhatThePanelStored)
{
	// The four bytes differ, which makes their order visible: as a number they are 16909060, and
	// color_one lists them from the lowest up as 4,3,2,1.
	Settings stored = CounterState(0x01020304);
	// 0.1 has no exact float, and the stored value widened to double is about 0.1000000015. The
	// listing must still print the short form.
	stored.gravity = 0.1;
	ASSERT_TRUE(WriteSettings(stored));
	{
		// Puts a uint32 under a key that is kept as a bool. The block ends the store's life before
		// the listing reads the file.
		PrefsDB db("BeVELK", B_USER_SETTINGS_DIRECTORY);
		ASSERT_EQ(db.Set("standard", uint32(0)), B_OK);
	}
	Outcome outcome = RunConfig({});
	EXPECT_EQ(outcome.status, 0) << outcome.err;
	EXPECT_EQ(Row(outcome.out, "numfireworks"),
		(std::vector<std::string>{"numfireworks", "16909060", "uint32", "stored"}));
	EXPECT_EQ(Row(outcome.out, "gravity"),
		(std::vector<std::string>{"gravity", "0.1", "float", "stored"}));
	EXPECT_EQ(Row(outcome.out, "color_one"),
		(std::vector<std::string>{"color_one", "4,3,2,1", "rgb_color", "stored"}));
	std::vector<std::string> standard = Row(outcome.out, "standard");
	// Guards the indexing below, as Row() returns an empty vector for a key it does not find.
	ASSERT_GE(standard.size(), 4u);
	// A stored value of the wrong type counts as absent: the row shows the default, and a note in
	// the output gives the reason.
	EXPECT_EQ(standard[1], "true");
	EXPECT_EQ(standard[3], "default");
	EXPECT_NE(outcome.out.find("another type or size"), std::string::npos) << outcome.out;
}

TEST_F(ConfigCommandTest, SetStoresOneCheckedValue)
{
	// `listed` is the value as the listing prints it, which need not be the text given: "007"
	// becomes 7, "1e-3" becomes 0.001, and a colour without a fourth number gets alpha 255.
	struct Case {
		const char* key;
		const char* text;
		const char* listed;
	} cases[] = {
		{"numfireworks", "4294967295", "4294967295"},
		{"numfireworks", "007", "7"},
		{"gravity", "2", "2"},
		{"gravity", "-0.5", "-0.5"},
		{"gravity", "1e-3", "0.001"},
		{"updatespeed", "0", "0"},
		{"standard", "false", "false"},
		{"color_one", "255,128,0", "255,128,0,255"},
		{"color_two", "1,2,3,4", "1,2,3,4"},
		{"color_mode", "255", "255"},
		{"scale", "8", "8"},
		{"scale", "0", "0"},
	};
	// The cases share one file, so a later value for the same key also has to replace the earlier
	// one.
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message() << test.key << " " << test.text);
		Outcome set = RunConfig({"set", test.key, test.text});
		ASSERT_EQ(set.status, 0) << set.err;
		Outcome list = RunConfig({});
		std::vector<std::string> row = Row(list.out, test.key);
		ASSERT_EQ(row.size(), 4u) << list.out;
		EXPECT_EQ(row[1], test.listed);
		EXPECT_EQ(row[3], "stored");
	}
	// Only the key that was set is stored; the others stay defaults.
	std::filesystem::remove(home.SettingsFile());
	// With the file gone, a single set creates it anew.
	ASSERT_EQ(RunConfig({"set", "multi", "false"}).status, 0);
	Settings expected;
	expected.multi = false;
	EXPECT_EQ(ReadSettings(), expected);
	EXPECT_EQ(Row(RunConfig({}).out, "standard")[3], "default");
}

TEST_F(ConfigCommandTest, RefusesBadKeysAndValuesAndLeavesTheFileAlone)
{
	// Several texts sit just past a limit: 4294967296 is one more than a uint32 holds, 1e39 fits a
	// double but not a float, 1e400 fits neither, and 4294967295 is a valid uint32 but too large
	// for scale.
	struct Case {
		const char* key;
		const char* text;
		const char* message;
	} cases[] = {
		{"fireworks", "8", "unknown key 'fireworks'"},
		{"NUMFIREWORKS", "8", "unknown key"},
		{"numfireworks", "-1", "expected a whole number from 0 to 4294967295"},
		{"numfireworks", "4294967296", "expected a whole number"},
		{"numfireworks", "12x", "expected a whole number"},
		{"numfireworks", " 5", "expected a whole number"},
		{"numfireworks", "+5", "expected a whole number"},
		{"numfireworks", "", "expected a whole number"},
		{"numfireworks", "1.5", "expected a whole number"},
		{"gravity", "nan", "expected a finite number"},
		{"gravity", "inf", "expected a finite number"},
		{"gravity", "1e39", "expected a finite number"},
		{"gravity", "1e400", "expected a finite number"},
		{"gravity", "fast", "expected a finite number"},
		{"gravity", "2,0", "expected a finite number"},
		{"standard", "yes", "expected true or false"},
		{"standard", "1", "expected true or false"},
		{"standard", "True", "expected true or false"},
		{"color_one", "256,0,0", "expected R,G,B"},
		{"color_one", "1,2", "expected R,G,B"},
		{"color_one", "1,2,3,4,5", "expected R,G,B"},
		{"color_one", "1,,3", "expected R,G,B"},
		{"color_one", "1,2,3,", "expected R,G,B"},
		{"color_one", "red", "expected R,G,B"},
		{"color_mode", "256", "expected a whole number from 0 to 255"},
		{"color_mode", "-1", "expected a whole number from 0 to 255"},
		{"scale", "9", "expected a whole number from 0 to 8"},
		{"scale", "4294967295", "expected a whole number from 0 to 8"},
		{"scale", "auto", "expected a whole number from 0 to 8"},
	};
	// The first round has a stored file, the second not even a directory, since a refusal must
	// neither change the one nor create the other.
	for (bool present : {true, false}) {
		if (present)
			ASSERT_TRUE(WriteSettings(CounterState(77)));
		else
			std::filesystem::remove_all(home.Directory());
		// Empty in the second round, so the comparison after each case then means that there is
		// still no file.
		std::optional<std::string> before = ConfigHome::Contents(home.SettingsFile());
		for (const Case& test : cases) {
			SCOPED_TRACE(testing::Message()
				<< test.key << " '" << test.text << "'" << (present ? "" : ", no file"));
			Outcome outcome = RunConfig({"set", test.key, test.text});
			EXPECT_EQ(outcome.status, 2);
			EXPECT_NE(outcome.err.find(test.message), std::string::npos) << outcome.err;
			EXPECT_EQ(outcome.out, "");
			EXPECT_EQ(ConfigHome::Contents(home.SettingsFile()), before);
		}
		EXPECT_EQ(std::filesystem::exists(home.Directory()), present);
	}
}

TEST_F(ConfigCommandTest, UsageErrorsAndHelp)
{
	// An empty `out` or `err` here checks nothing, because find("") succeeds on any text; only the
	// strings that are filled in are tested.
	struct Case {
		std::vector<std::string> arguments;
		int status;
		const char* out;
		const char* err;
	} cases[] = {
		{{"--help"}, 0, "bevelk config set KEY VALUE", ""},
		{{"set"}, 2, "", "wrong number of arguments for 'set'"},
		{{"set", "gravity"}, 2, "", "wrong number of arguments"},
		{{"set", "gravity", "1", "2"}, 2, "", "wrong number of arguments"},
		{{"path", "extra"}, 2, "", "wrong number of arguments for 'path'"},
		{{"get"}, 2, "", "unknown argument 'get'"},
		{{"--verbose"}, 2, "", "Try 'bevelk config --help'"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.arguments[0]);
		Outcome outcome = RunConfig(test.arguments);
		EXPECT_EQ(outcome.status, test.status);
		EXPECT_NE(outcome.out.find(test.out), std::string::npos) << outcome.out;
		EXPECT_NE(outcome.err.find(test.err), std::string::npos) << outcome.err;
	}
	// Neither the help nor a usage error may create the settings directory.
	EXPECT_FALSE(std::filesystem::exists(home.Directory()));
}

TEST_F(ConfigCommandTest, PathPrintsWhereTheFileIsAndMakesNothing)
{
	Outcome outcome = RunConfig({"path"});
	EXPECT_EQ(outcome.status, 0);
	// The path and its line break are the whole output, with no label as in the listing.
	EXPECT_EQ(outcome.out, home.SettingsFile() + "\n");
	EXPECT_FALSE(std::filesystem::exists(home.Directory()));
}

TEST_F(ConfigCommandTest, SaysWhenTheFileCannotBeWritten)
{
	// A plain file stands where a parent directory is needed, so the settings directory cannot be
	// created, whatever rights the user has.
	ConfigHome::Write(home.Root() + "/file", "");
	home.SetConfigHome(home.Root() + "/file/config");
	Outcome set = RunConfig({"set", "numfireworks", "3"});
	EXPECT_EQ(set.status, 1);
	EXPECT_NE(set.err.find("cannot store numfireworks in " + home.Root() + "/file/config/BeVELK"),
		std::string::npos)
		<< set.err;
	Outcome list = RunConfig({});
	// The listing still prints its rows, filled with defaults, but the status reports that the
	// file could not be used.
	EXPECT_EQ(list.status, 1);
	EXPECT_NE(list.err.find("these are the defaults"), std::string::npos) << list.err;
	EXPECT_EQ(Row(list.out, "numfireworks")[3], "default");
}

// The same through the installed command, as a user runs it.
TEST_F(ConfigCommandTest, TheCommandListsAndSetsThroughTheExecutable)
{
	// The arguments pass through a shell, which splits them at blanks. Standard error is joined to
	// the pipe, so messages arrive in `out`.
	auto run = [](const std::string& arguments) {
		FILE* pipe =
			popen((std::string(BEVELK_EXECUTABLE) + " config " + arguments + " 2>&1").c_str(), "r");
		std::string output;
		char buffer[4096];
		while (size_t count = fread(buffer, 1, sizeof(buffer), pipe))
			output.append(buffer, count);
		// pclose() returns a wait status, not the exit code, so the code has to be extracted and
		// counts only after a normal exit.
		int status = pclose(pipe);
		return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output, ""};
	};
	Outcome fresh = run("");
	EXPECT_EQ(fresh.status, 0) << fresh.out;
	EXPECT_EQ(Row(fresh.out, "numfireworks"),
		(std::vector<std::string>{"numfireworks", "8", "uint32", "default"}));

	ASSERT_TRUE(WriteSettings(CounterState(12)));
	std::string before = *ConfigHome::Contents(home.SettingsFile());
	Outcome refused = run("set numfireworks 12x");
	EXPECT_EQ(refused.status, 2) << refused.out;
	EXPECT_EQ(ConfigHome::Contents(home.SettingsFile()), before);

	EXPECT_EQ(run("set color_two 10,20,30").status, 0);
	Outcome listed = run("");
	// The value 12 was stored before the refused "12x" and before another key was set, so neither
	// command disturbed it.
	EXPECT_EQ(Row(listed.out, "numfireworks"),
		(std::vector<std::string>{"numfireworks", "12", "uint32", "stored"}));
	EXPECT_EQ(Row(listed.out, "color_two"),
		(std::vector<std::string>{"color_two", "10,20,30,255", "rgb_color", "stored"}));
	EXPECT_EQ(run("path").out, home.SettingsFile() + "\n");
}
