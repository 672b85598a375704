// bevelk as the xscreensaver daemon runs it: installed, named in the daemon's programs list, run
// by the daemon as an unprivileged user (it refuses root) on a private Xvfb.
#include "InstalledTree.h"
#include "Program.h"
#include "TemporaryDirectory.h"
#include "XScreen.h"

#include <Xvfb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// What runs as the daemon's user: as root, the user nobody; as anyone else, oneself.
std::vector<std::string> AsDaemonUser(std::vector<std::string> command)
{
	// The words go in front of the command, and the final "--" keeps setpriv from reading the
	// command's own options as its own.
	if (geteuid() == 0)
		command.insert(command.begin(),
			{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
	return command;
}

// The ids of the processes running `executable`.
std::vector<pid_t> Running(const std::string& executable)
{
	std::vector<pid_t> found;
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
		const std::string name = entry.path().filename();
		// Skips entries such as "self", which also keeps stoi to names made of digits.
		if (name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		// A process that has ended meanwhile, or whose link may not be read, gives an empty path
		// and an error code instead of an exception, and so matches nothing.
		if (std::filesystem::read_symlink(entry.path() / "exe", error) == executable)
			found.push_back(pid_t(std::stoi(name)));
	}
	return found;
}

// Tests the condition before the clock, so it is tried at least once. The limit is checked only
// between tries, so a slow condition can overrun it.
template <typename Done> bool WaitUntil(Done done, std::chrono::seconds limit)
{
	const auto end = Clock::now() + limit;
	while (!done()) {
		if (Clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}

// The first block of example text in the README's section `heading`, without its indent.
std::string ReadmeExample(const std::string& heading)
{
	std::ifstream file(README);
	bool inSection = false, inBlock = false;
	std::string text;
	for (std::string line; std::getline(file, line);) {
		if (line.starts_with("## "))
			inSection = line == "## " + heading;
		else if (inSection && line.starts_with("    "))
			inBlock = true, text += line.substr(4) + "\n";
		else if (inBlock)
			break;
	}
	return text;
}

// Settings that keep a run short: no lock, no fades, no cycling to another saver.
const std::string kQuickDaemon =
	"mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
	"timeout: 0:30:00\ncycle: 0:00:00\n";

class UnderXScreenSaver : public testing::Test {
protected:
	// What ~/.xscreensaver holds.
	virtual std::string Configuration() const
	{
		return kQuickDaemon + "programs: " + bevelk + " -root\n";
	}

	void SetUp() override
	{
		if (!xvfb.Available() || !Program::Exists("xscreensaver"))
			GTEST_SKIP() << "Xvfb or the xscreensaver daemon is not installed";
		ASSERT_TRUE(tree.Installed()) << tree.Errors();
		screen = std::make_unique<XScreen>();
		ASSERT_TRUE(screen->IsOpen());

		// The daemon's user owns its home, and reads everything it runs from the tree.
		home = tree.Path("home");
		std::filesystem::create_directory(home);
		std::ofstream(home + "/.xscreensaver") << Configuration();
		if (geteuid() == 0)
			Program::Run({"chown", "-R", "nobody:nogroup", home});

		// `bevelk` is the installed one, as after `cmake --install`.
		environment = {"HOME=" + home, "DISPLAY=" + xvfb.Display(),
			"PATH=" + tree.Path("bin") + ":/usr/bin:/bin"};
		PassOnSanitizerOptions();
		StartDaemon();
	}

	void TearDown() override
	{
		// Also runs after a skipped or failed SetUp, when the pid is still -1; kill would take
		// that as every process it may signal.
		if (daemon > 0) {
			kill(daemon, SIGTERM);
			waitpid(daemon, nullptr, 0);
		}
	}

	int Command(const std::string& what)
	{
		std::vector<std::string> command =
			AsDaemonUser({"env", "-i", "xscreensaver-command", what});
		// Two from the end is the place between "-i" and the program's name, where env expects its
		// assignments. Counting from the end holds with or without the setpriv words in front.
		command.insert(command.end() - 2, environment.begin(), environment.end());
		return Program::Run(command).status;
	}

	std::string Log() const
	{
		std::ifstream file(log);
		std::stringstream text;
		text << file.rdbuf();
		return text.str();
	}

	// Activates the daemon `times` times; each time bevelk draws, and it ends once deactivated.
	void ActivateAndDeactivate(int times)
	{
		for (int activation = 1; activation <= times; activation++) {
			SCOPED_TRACE("activation " + std::to_string(activation));
			// The daemon answers once it has started. While it starts its drawing process over,
			// as after a fade it cut short, it may take an activation and blank nothing: asked
			// again, it runs the saver then.
			ASSERT_TRUE(WaitUntil(
				[&] {
					return Command("-activate") == 0
						&& WaitUntil([&] { return !Running(bevelk).empty(); },
							std::chrono::seconds(4));
				},
				std::chrono::seconds(40)))
				<< Log();
			EXPECT_GT(XScreen::Lit(screen->WaitForNewLitPicture(screen->Root())), 0) << Log();

			ASSERT_EQ(Command("-deactivate"), 0);
			const auto deactivated = Clock::now();
			EXPECT_TRUE(
				WaitUntil([&] { return Running(bevelk).empty(); }, std::chrono::seconds(20)));
			const auto milliseconds =
				std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - deactivated);
			RecordProperty("end_ms_" + std::to_string(activation), int(milliseconds.count()));
			printf("deactivation %d ended bevelk in %d ms\n", activation,
				int(milliseconds.count()));
		}
	}

	Xvfb xvfb;
	InstalledTree tree;
	// A pointer, so that the connection is made only once Xvfb is known to be there.
	std::unique_ptr<XScreen> screen;
	// Initialised from the tree, as is the log's path, so both must be declared after it.
	const std::string bevelk = tree.Path("bin/bevelk");
	std::string home;
	std::string log = tree.Path("daemon.log");
	std::vector<std::string> environment;
	pid_t daemon = -1;

private:
	// A sanitizer build's reports must reach the log, and its suppressions the daemon's user.
	void PassOnSanitizerOptions()
	{
		for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"}) {
			const char* value = getenv(name);
			if (value == nullptr)
				continue;
			std::string options = value;
			const size_t start = options.find("suppressions=");
			if (start != std::string::npos) {
				const size_t from = start + std::string("suppressions=").size();
				const size_t end = options.find(':', from);
				const std::string copy = tree.Path(std::string(name) + ".supp");
				std::filesystem::copy_file(options.substr(from, end - from), copy);
				options.replace(from, end == std::string::npos ? std::string::npos : end - from,
					copy);
			}
			environment.push_back(std::string(name) + "=" + options);
		}
	}

	void StartDaemon()
	{
		std::vector<std::string> command = AsDaemonUser({"env", "-i"});
		command.insert(command.end(), environment.begin(), environment.end());
		command.insert(command.end(), {"xscreensaver", "--no-splash"});
		std::vector<char*> argv;
		// The pointers lead into the strings of the command, which must not change or grow before
		// the exec.
		for (std::string& word : command)
			argv.push_back(word.data());
		argv.push_back(nullptr);
		// setpriv and env each replace themselves with the next program, so this pid stays the one
		// TearDown signals.
		daemon = fork();
		if (daemon == 0) {
			// Opened before setpriv gives up root, so the daemon's user needs no right to write in
			// the tree.
			int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			dup2(open("/dev/null", O_RDONLY), 0);
			dup2(file, 1);
			dup2(file, 2);
			execvp(argv[0], argv.data());
			// Leaves without running the exit handlers or flushing the buffers copied from the
			// test process.
			_exit(127);
		}
	}
};

TEST_F(UnderXScreenSaver, EachActivationDrawsFireworksAndEachDeactivationEndsThem)
{
	ActivateAndDeactivate(3);
	EXPECT_EQ(Log().find("bevelk"), std::string::npos) << Log();
}

// The README's ~/.xscreensaver, word for word, with the daemon's defaults otherwise (fades
// included): bevelk, not one of the daemon's own savers, runs on every activation.
class WithTheReadmesSetUp : public UnderXScreenSaver {
protected:
	std::string Configuration() const override
	{
		const std::string text = ReadmeExample("With xscreensaver");
		EXPECT_NE(text.find("programs:"), std::string::npos) << text;
		return text;
	}
};

TEST_F(WithTheReadmesSetUp, EveryActivationRunsBevelk)
{
	ActivateAndDeactivate(4);
}

}  // namespace
