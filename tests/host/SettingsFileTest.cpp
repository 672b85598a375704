// The commands against settings directories that other users share, locks that others hold,
// settings paths that are no files and file systems that cannot be written: what each command
// refuses, reports and leaves alone.
#include "HostProcess.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

bool Contains(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

int Occurrences(const std::string& text, const std::string& part)
{
	int count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		count++;
	return count;
}

std::optional<std::string> Bytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return std::nullopt;
	std::stringstream bytes;
	bytes << file.rdbuf();
	return bytes.str();
}

void Write(const std::string& path, const std::string& contents)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

ino_t Inode(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool Exists(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0;
}

struct Outcome {
	int status;
	std::string out;
	std::string err;
};

Outcome RunIn(const std::string& config, const std::vector<std::string>& arguments)
{
	HostProcess bevelk(arguments, {"XDG_CONFIG_HOME=" + config});
	int status = bevelk.Wait();
	return {status, bevelk.Output(), bevelk.Errors()};
}

// A settings directory for one test, inside a temporary directory that holds whatever else the
// test needs beside it.
class SettingsHome {
public:
	SettingsHome() { mkdir(Config().c_str(), 0700); }

	std::string Config() const { return root.File("config"); }
	std::string Settings() const { return Config() + "/BeVELK"; }
	std::string Lock() const { return Config() + "/.BeVELK.lock"; }
	std::string Beside(const std::string& name) const { return root.File(name); }

	// A write, a listing and a saver that reads the file, with the status each should end with
	// when the file cannot be used.
	struct Command {
		std::vector<std::string> arguments;
		int refusedStatus;
		std::string Name() const
		{
			return arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : "");
		}
	};
	std::vector<Command> Commands() const
	{
		return {{{"config", "set", "numfireworks", "3"}, 1}, {{"config"}, 1},
			{{"render", "--size", "16x16", "--frames", "1", "-o", root.File("out.png")}, 0}};
	}

private:
	TemporaryDirectory root;
};

// `flock FILE sleep 600`, as a user or another program may run it; ends with the test.
class LockHolder {
public:
	explicit LockHolder(const std::string& path)
	{
		posix_spawnattr_t attributes;
		posix_spawnattr_init(&attributes);
		// sleep inherits the lock, so the whole group goes at the end.
		posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
		posix_spawnattr_setpgroup(&attributes, 0);
		const char* argv[] = {"flock", path.c_str(), "sleep", "600", nullptr};
		EXPECT_EQ(
			posix_spawnp(&pid, "flock", nullptr, &attributes, const_cast<char**>(argv), environ),
			0);
		posix_spawnattr_destroy(&attributes);

		int fd = -1;
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (std::chrono::steady_clock::now() < end) {
			if (fd < 0)
				fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
			if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
				break;
			if (fd >= 0)
				flock(fd, LOCK_UN);
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		EXPECT_TRUE(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) << "flock never took the lock";
		if (fd >= 0)
			close(fd);
	}

	~LockHolder()
	{
		kill(-pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}

	pid_t Pid() const { return pid; }

private:
	pid_t pid = -1;
};

}  // namespace

// In a directory that others may write, a link at the settings file or its lock file may have
// been planted to make the user's own commands write elsewhere: no command follows one.
TEST(SettingsFile, LinksThatAnotherUserMayHavePlantedAreNotFollowed)
{
	const group* nogroup = getgrnam("nogroup");
	struct Case {
		const char* what;
		mode_t mode;
		bool needsRoot;  // to give the directory or the links to another user
		bool groupOfOthers;
		bool linksOfOthers;
	} cases[] = {
		{"world-writable directory", 0777, false, false, false},
		{"sticky world-writable directory", 01777, false, false, false},
		{"directory that another group may write", 0770, true, true, false},
		{"links of another user in a private directory", 0700, true, false, true},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		if (test.needsRoot && (geteuid() != 0 || nogroup == nullptr)) {
			GTEST_LOG_(INFO) << "not tried without root: " << test.what;
			continue;
		}
		SettingsHome home;
		const std::string victim = home.Beside("victim");
		const std::string elsewhere = home.Beside("elsewhere");
		Write(victim, "the victim's own\n");
		ASSERT_EQ(symlink(victim.c_str(), home.Settings().c_str()), 0);
		ASSERT_EQ(symlink(elsewhere.c_str(), home.Lock().c_str()), 0);
		ASSERT_EQ(chmod(home.Config().c_str(), test.mode), 0);
		if (test.groupOfOthers) {
			ASSERT_EQ(chown(home.Config().c_str(), 0, nogroup->gr_gid), 0);
		}
		if (test.linksOfOthers) {
			ASSERT_EQ(lchown(home.Settings().c_str(), kNobody, kNobody), 0);
			ASSERT_EQ(lchown(home.Lock().c_str(), kNobody, kNobody), 0);
		}

		for (const SettingsHome::Command& command : home.Commands()) {
			SCOPED_TRACE(command.Name());
			Outcome outcome = RunIn(home.Config(), command.arguments);
			EXPECT_EQ(outcome.status, command.refusedStatus) << outcome.err;
			EXPECT_EQ(Occurrences(outcome.err, "symbolic link"), 1) << outcome.err;
			EXPECT_EQ(Bytes(victim), "the victim's own\n");
			EXPECT_FALSE(Exists(elsewhere)) << "the lock link was followed";
			std::error_code error;
			EXPECT_EQ(std::filesystem::read_symlink(home.Settings(), error), victim);
			EXPECT_EQ(std::filesystem::read_symlink(home.Lock(), error), elsewhere);
		}
	}
}

TEST(SettingsFile, AFileOfAnotherUserIsNeitherReadNorReplaced)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "only root can give a file to another user";
	SettingsHome home;
	ASSERT_EQ(RunIn(home.Config(), {"config", "set", "numfireworks", "21"}).status, 0);
	ASSERT_EQ(chown(home.Settings().c_str(), kNobody, kNobody), 0);
	const std::optional<std::string> before = Bytes(home.Settings());
	for (const SettingsHome::Command& command : home.Commands()) {
		SCOPED_TRACE(command.Name());
		Outcome outcome = RunIn(home.Config(), command.arguments);
		EXPECT_EQ(outcome.status, command.refusedStatus) << outcome.err;
		EXPECT_TRUE(Contains(outcome.err, "owned by another user")) << outcome.err;
		// The listing names the temporary directory, whose random name may hold "21" itself.
		EXPECT_FALSE(Contains(outcome.out, "numfireworks  21 "))
			<< "another user's settings were used";
		EXPECT_EQ(Bytes(home.Settings()), before);
		struct stat info;
		ASSERT_EQ(stat(home.Settings().c_str(), &info), 0);
		EXPECT_EQ(info.st_uid, kNobody);
	}
}

// Dotfile managers link the settings file to a file of their own: reading goes through the link
// and writing replaces the file it points to, so the link stays a link.
TEST(SettingsFile, ALinkTheUserMadeInAPrivateDirectoryKeepsWorking)
{
	struct Case {
		const char* what;
		mode_t mode;
		bool ownGroup;  // group-writable, but the group is the user's own
	} cases[] = {
		{"private directory", 0700, false},
		{"directory of the user's own group", 0770, true},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		// Root's group "root" holds only root, as a user's private group holds only the user.
		if (test.ownGroup && geteuid() != 0) {
			GTEST_LOG_(INFO) << "not tried without root: " << test.what;
			continue;
		}
		SettingsHome home;
		const std::string dotfiles = home.Beside("dotfiles");
		ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
		ASSERT_EQ(chmod(home.Config().c_str(), test.mode), 0);
		ASSERT_EQ(symlink("../dotfiles/BeVELK", home.Settings().c_str()), 0);

		Outcome set = RunIn(home.Config(), {"config", "set", "numfireworks", "12"});
		ASSERT_EQ(set.status, 0) << set.err;
		EXPECT_TRUE(std::filesystem::is_symlink(home.Settings()));
		EXPECT_TRUE(std::filesystem::is_regular_file(dotfiles + "/BeVELK"));
		Outcome list = RunIn(home.Config(), {"config"});
		EXPECT_EQ(list.status, 0) << list.err;
		EXPECT_TRUE(Contains(list.out, "numfireworks  12 ")) << list.out;
		Outcome render = RunIn(home.Config(), home.Commands()[2].arguments);
		EXPECT_EQ(render.status, 0);
		EXPECT_EQ(render.err, "");

		// The lock is beside the target, where the file is written; nothing else is left there.
		EXPECT_FALSE(Exists(home.Lock()));
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(dotfiles))
			names.push_back(entry.path().filename().string());
		std::sort(names.begin(), names.end());
		EXPECT_EQ(names, (std::vector<std::string>{".BeVELK.lock", "BeVELK"}));
	}
}

// Readers need no lock, since the file is only ever replaced whole; a writer waits a while,
// says for whom, and gives up or ends on a signal.
TEST(SettingsFile, AHeldLockHoldsUpNoReaderAndWritersEndClearly)
{
	SettingsHome home;
	ASSERT_EQ(RunIn(home.Config(), {"config", "set", "numfireworks", "5"}).status, 0);
	const std::optional<std::string> stored = Bytes(home.Settings());
	LockHolder holder(home.Lock());
	const std::string holderName = "process " + std::to_string(holder.Pid()) + " (flock)";

	Outcome render = RunIn(home.Config(), home.Commands()[2].arguments);
	EXPECT_EQ(render.status, 0) << render.err;
	EXPECT_EQ(render.err, "");
	Outcome list = RunIn(home.Config(), {"config"});
	EXPECT_EQ(list.status, 0) << list.err;
	EXPECT_EQ(list.err, "");
	EXPECT_TRUE(Contains(list.out, "numfireworks  5 ")) << list.out;

	Outcome set = RunIn(home.Config(), {"config", "set", "numfireworks", "6"});
	EXPECT_EQ(set.status, 1);
	EXPECT_TRUE(Contains(set.err, "waiting for " + holderName)) << set.err;
	EXPECT_TRUE(Contains(set.err, "cannot store numfireworks")) << set.err;
	EXPECT_TRUE(Contains(set.err, "lock")) << set.err;
	EXPECT_EQ(Bytes(home.Settings()), stored);

	for (int signal : {SIGINT, SIGTERM}) {
		SCOPED_TRACE(strsignal(signal));
		HostProcess writer({"config", "set", "numfireworks", "7"},
			{"XDG_CONFIG_HOME=" + home.Config()});
		auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (!Contains(writer.Errors(), "waiting for") && writer.Running()
			&& std::chrono::steady_clock::now() < end)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		ASSERT_TRUE(Contains(writer.Errors(), "waiting for")) << writer.Errors();
		writer.Signal(signal);
		EXPECT_EQ(writer.Wait(), 128 + signal);
		// The wait ended on the signal, not at its limit.
		EXPECT_TRUE(Contains(writer.Errors(), "interrupted")) << writer.Errors();
		EXPECT_EQ(Bytes(home.Settings()), stored);
	}
}

// A settings path that holds no regular file: the listing and a writer say why they cannot use
// it, a saver says so once and takes the defaults, and none of them waits on a FIFO.
TEST(SettingsFile, APathThatIsNoFileIsReported)
{
	struct Case {
		const char* what;
		std::function<void(const std::string&)> make;
		const char* reason;
	} cases[] = {
		{"FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }, "not a regular file"},
		{"directory", [](const std::string& path) { mkdir(path.c_str(), 0700); },
			"not a regular file"},
		{"socket",
			[](const std::string& path) {
				sockaddr_un address{};
				address.sun_family = AF_UNIX;
				snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
				int fd = socket(AF_UNIX, SOCK_STREAM, 0);
				bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
				close(fd);
			},
			"not a regular file"},
		{"unreadable file",
			[](const std::string& path) {
				Write(path, "x");
				chmod(path.c_str(), 0);
			},
			"permission denied"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		if (geteuid() == 0 && std::string(test.what) == "unreadable file") {
			GTEST_LOG_(INFO) << "not tried as root, who reads every file";
			continue;
		}
		SettingsHome home;
		test.make(home.Settings());
		struct stat before;
		ASSERT_EQ(lstat(home.Settings().c_str(), &before), 0);
		for (const SettingsHome::Command& command : home.Commands()) {
			SCOPED_TRACE(command.Name());
			Outcome outcome = RunIn(home.Config(), command.arguments);
			EXPECT_EQ(outcome.status, command.refusedStatus) << outcome.err;
			EXPECT_TRUE(Contains(outcome.err, test.reason)) << outcome.err;
			if (command.arguments[0] == "render") {
				EXPECT_EQ(Occurrences(outcome.err, home.Settings()), 1) << outcome.err;
			}
			struct stat after;
			ASSERT_EQ(lstat(home.Settings().c_str(), &after), 0);
			EXPECT_EQ(after.st_ino, before.st_ino);
			EXPECT_EQ(after.st_mode, before.st_mode);
		}
	}
}

// On a file system mounted read-only, with the file present, the writer names the cause.
TEST(SettingsFile, OnAReadOnlyFileSystemTheWriterSaysSo)
{
	if (system("unshare -rm true >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "no mount namespaces here";
	SettingsHome home;
	const std::string script = home.Beside("read-only.sh");
	Write(script,
		"set -e\n"
		"mount -t tmpfs tmpfs \"$XDG_CONFIG_HOME\"\n"
		"\"$1\" config set numfireworks 3\n"
		"mount -o remount,ro \"$XDG_CONFIG_HOME\"\n"
		"\"$1\" config\n"
		"status=0\n"
		"\"$1\" config set numfireworks 4 || status=$?\n"
		"echo \"status $status\"\n");
	const std::string output = ShellOutput("XDG_CONFIG_HOME='" + home.Config()
		+ "' unshare -rm sh '" + script + "' '" + HostProcess::BuildPath("bevelk") + "'");
	EXPECT_TRUE(Contains(output, "numfireworks  3 ")) << output;
	EXPECT_TRUE(Contains(output, "cannot store numfireworks")) << output;
	EXPECT_TRUE(Contains(output, "read-only file system")) << output;
	EXPECT_TRUE(Contains(output, "status 1")) << output;
}

namespace {

// Runs `script` with sh, its output and errors together; "status N" ends the output.
std::string Shell(const std::string& script)
{
	return ShellOutput("(" + script + "); echo \"status $?\"");
}

std::string Quoted(const std::string& text)
{
	return "'" + text + "'";
}

// The command line that runs `command` as user `user` of group `group`, with no other groups.
std::string As(uid_t user, gid_t group, const std::string& command)
{
	return "setpriv --reuid=" + std::to_string(user) + " --regid=" + std::to_string(group)
		+ " --clear-groups " + command;
}

std::string Bevelk(const std::string& config, const std::string& arguments)
{
	return "env XDG_CONFIG_HOME=" + Quoted(config) + " " + Quoted(HostProcess::BuildPath("bevelk"))
		+ " " + arguments;
}

mode_t Mode(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

// Two settings homes whose files are links to one file, as two desktops' homes may be: their
// writers take turns on the one file, so every write is stored and none undoes another.
TEST(SettingsFile, TwoNamesOfOneFileLoseNothing)
{
	SettingsHome home;
	const std::string shared = home.Beside("shared");
	const std::string other = home.Beside("other");
	ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
	ASSERT_EQ(symlink("../shared/BeVELK", home.Settings().c_str()), 0);
	ASSERT_EQ(symlink("../shared/BeVELK", (other + "/BeVELK").c_str()), 0);

	struct Writer {
		std::string config;
		std::string key;
		std::vector<std::string> failures;
	} writers[] = {{home.Config(), "numfireworks", {}}, {other, "clearscreen", {}}};
	constexpr int kWrites = 60;
	std::vector<std::thread> threads;
	for (Writer& writer : writers) {
		threads.emplace_back([&writer] {
			for (int value = 1; value <= kWrites; value++) {
				const std::string text = std::to_string(value);
				Outcome set = RunIn(writer.config, {"config", "set", writer.key, text});
				if (set.status != 0)
					writer.failures.push_back("set " + text + ": " + set.err);
				// Nobody else writes this key: it holds what was just stored.
				Outcome list = RunIn(writer.config, {"config"});
				const std::string line =
					writer.key + std::string(14 - writer.key.size(), ' ') + text;
				if (set.status == 0 && !Contains(list.out, line + " "))
					writer.failures.push_back("after " + text + " the file holds another value");
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (const Writer& writer : writers) {
		SCOPED_TRACE(writer.key);
		EXPECT_EQ(writer.failures, std::vector<std::string>{});
	}
	Outcome list = RunIn(other, {"config"});
	EXPECT_TRUE(Contains(list.out, "numfireworks  " + std::to_string(kWrites) + " ")) << list.out;
	EXPECT_TRUE(Contains(list.out, "clearscreen   " + std::to_string(kWrites) + " ")) << list.out;
}

// What another user can plant in a directory they may write, as they would do it: the victim's
// next write must refuse, say why, and change no file of the victim's. Both run as users of
// their own, which takes root to set up.
TEST(SettingsFile, PlantsOfAnotherUserChangeNoVictim)
{
	if (geteuid() != 0 || system("setpriv --help >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "only root can run commands as two other users";
	constexpr uid_t kVictim = 4101, kAttacker = 4102;
	// A build in a private folder (root's home, say) is out of the other users' reach.
	if (!Contains(
			Shell(As(kVictim, kVictim, "test -x " + Quoted(HostProcess::BuildPath("bevelk")))),
			"status 0"))
		GTEST_SKIP() << "another user cannot run this build's bevelk";
	// A mount namespace of their own, which a chroot, for one, cannot give.
	const bool namespaces =
		Contains(Shell("unshare -m --propagation private true 2>/dev/null"), "status 0");
	struct Case {
		const char* what;
		bool primaryGroup;  // the attacker's primary group is the victim's private group
		mode_t mode;
		std::string plant;  // run as the attacker in the settings directory
		const char* reason;
	} cases[] = {
		{"a hard link to a file of the victim's that everybody may write", false, 0777,
			"ln ../victim/notes BeVELK", "hard links"},
		{"a link of the victim's moved in by a user of the victim's group", true, 0770,
			"mv keys BeVELK", "directory that other users may write"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		if (test.primaryGroup && !namespaces) {
			GTEST_LOG_(INFO) << "not tried: no mount namespace of its own can be had here";
			continue;
		}
		SettingsHome home;
		const std::string victim = home.Beside("victim");
		const std::string notes = victim + "/notes";
		ASSERT_EQ(chmod(home.Beside("").c_str(), 0755), 0);
		ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
		Write(notes, "the victim's own\n");
		ASSERT_EQ(chmod(notes.c_str(), 0666), 0);
		ASSERT_EQ(symlink("../victim/notes", (home.Config() + "/keys").c_str()), 0);
		for (const std::string& path : {victim, notes, home.Config() + "/keys"})
			ASSERT_EQ(lchown(path.c_str(), kVictim, kVictim), 0);
		ASSERT_EQ(chown(home.Config().c_str(), test.primaryGroup ? kVictim : 0, kVictim), 0);
		ASSERT_EQ(chmod(home.Config().c_str(), test.mode), 0);

		const std::string script = home.Beside("plant.sh");
		std::string lines = "set -e\ncd " + Quoted(home.Config()) + "\n";
		if (test.primaryGroup) {
			// The users exist only in this mount namespace's passwd and group files.
			const std::string passwd = home.Beside("passwd"), groups = home.Beside("group");
			Write(passwd,
				*Bytes("/etc/passwd") + "victim:x:4101:4101::/nonexistent:/bin/sh\n"
					+ "other:x:4102:4101::/nonexistent:/bin/sh\n");
			Write(groups, *Bytes("/etc/group") + "victim:x:4101:\n");
			lines +=
				"mount --bind " + passwd + " /etc/passwd\nmount --bind " + groups + " /etc/group\n";
		}
		lines += As(kAttacker, test.primaryGroup ? kVictim : kAttacker, test.plant) + "\n"
			+ As(kVictim, kVictim, Bevelk(home.Config(), "config set numfireworks 3")) + "\n";
		Write(script, lines);
		const std::string output =
			Shell((test.primaryGroup ? "unshare -m --propagation private sh " : "sh ") + script);
		EXPECT_TRUE(Contains(output, "status 1")) << output;
		EXPECT_TRUE(Contains(output, test.reason)) << output;
		EXPECT_EQ(Bytes(notes), "the victim's own\n");
		EXPECT_EQ(Mode(notes), 0666u);
		for (const auto& entry : std::filesystem::directory_iterator(home.Config())) {
			struct stat info;
			ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
			EXPECT_TRUE(
				S_ISLNK(info.st_mode) || info.st_ino == Inode(notes) || (info.st_mode & 022) == 0)
				<< entry.path() << " may be written by others";
		}
	}
}

// A link of the user's own that leads to a file that is no settings file is most likely a
// mistake: the file reads as the defaults, and no write replaces it.
TEST(SettingsFile, AForeignFileBehindALinkIsNeverReplaced)
{
	SettingsHome home;
	const std::string hostname = home.Beside("hostname");
	Write(hostname, "a machine\n");
	ASSERT_EQ(symlink("../hostname", home.Settings().c_str()), 0);

	Outcome list = RunIn(home.Config(), {"config"});
	EXPECT_TRUE(Contains(list.out, "numfireworks  8 ")) << list.out;
	EXPECT_TRUE(Contains(list.err, "not a settings file")) << list.err;
	Outcome set = RunIn(home.Config(), {"config", "set", "numfireworks", "3"});
	EXPECT_EQ(set.status, 1);
	EXPECT_TRUE(Contains(set.err, home.Settings() + " is a symbolic link to " + hostname))
		<< set.err;
	EXPECT_EQ(Bytes(hostname), "a machine\n");
	EXPECT_TRUE(std::filesystem::is_symlink(home.Settings()));
	for (const auto& entry : std::filesystem::directory_iterator(home.Beside("")))
		EXPECT_FALSE(Contains(entry.path().filename().string(), "foreign")) << entry.path();
}

// Each way the lock cannot be had is told with the lock file's path and the reason.
TEST(SettingsFile, ALockThatCannotBeHadIsNamed)
{
	struct Case {
		const char* what;
		mode_t directoryMode;
		std::function<void(const std::string&)> make;
		const char* reason;
		bool needsRoot;
	} cases[] = {
		{"a directory", 0700, [](const std::string& lock) { mkdir(lock.c_str(), 0700); },
			" is a directory, not a regular file", false},
		{"a link of another user in a sticky directory", 01777,
			[](const std::string& lock) {
				symlink("/nonexistent", lock.c_str());
				lchown(lock.c_str(), kNobody, kNobody);
			},
			" is a symbolic link", true},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		if (test.needsRoot && geteuid() != 0) {
			GTEST_LOG_(INFO) << "not tried without root: " << test.what;
			continue;
		}
		SettingsHome home;
		ASSERT_EQ(RunIn(home.Config(), {"config", "set", "numfireworks", "5"}).status, 0);
		std::filesystem::remove(home.Lock());
		test.make(home.Lock());
		ASSERT_EQ(chmod(home.Config().c_str(), test.directoryMode), 0);
		Outcome set = RunIn(home.Config(), {"config", "set", "numfireworks", "6"});
		EXPECT_EQ(set.status, 1);
		EXPECT_TRUE(Contains(set.err, home.Lock() + test.reason)) << set.err;
		EXPECT_TRUE(Contains(RunIn(home.Config(), {"config"}).out, "numfireworks  5 "));
	}
}

// A lock belongs to the open file, which the locker's children share: once the locker has gone,
// the process that still holds the lock is the one named.
TEST(SettingsFile, TheHolderNamedIsTheOneThatHoldsTheLockNow)
{
	SettingsHome home;
	ASSERT_EQ(RunIn(home.Config(), {"config", "set", "numfireworks", "5"}).status, 0);
	LockHolder holder(home.Lock());
	// flock's child, sleep, keeps the lock once flock has gone.
	pid_t sleeper = -1;
	for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
		std::string stat;
		std::getline(std::ifstream(entry.path() / "stat"), stat);
		std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 1)));
		std::string state;
		pid_t parent = 0;
		fields >> state >> parent;
		if (parent == holder.Pid())
			sleeper = std::stoi(entry.path().filename().string());
	}
	ASSERT_GT(sleeper, 0);
	kill(holder.Pid(), SIGKILL);
	waitpid(holder.Pid(), nullptr, 0);

	Outcome set = RunIn(home.Config(), {"config", "set", "numfireworks", "6"});
	EXPECT_EQ(set.status, 1);
	EXPECT_TRUE(Contains(set.err, "waiting for process " + std::to_string(sleeper) + " (sleep)"))
		<< set.err;
}

// In a mount namespace of its own: a file mounted over the settings file, and a damaged file
// whose replacing keeps failing for want of space.
TEST(SettingsFile, MountedAndFullFilesAreToldOnce)
{
	if (system("unshare -rm true >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "no mount namespaces here";
	SettingsHome home;
	const std::string bevelk = Quoted(HostProcess::BuildPath("bevelk"));
	const std::string other = home.Beside("other");
	Write(other, "");
	const std::string mounted = Shell("unshare -rm sh -ec "
		+ Quoted("export XDG_CONFIG_HOME=" + home.Config() + "; " + bevelk
			+ " config set numfireworks 3; " + "mount --bind " + other + " " + home.Settings()
			+ "; " + bevelk + " config set numfireworks 4"));
	EXPECT_TRUE(Contains(mounted, home.Settings() + " is a mount point")) << mounted;
	EXPECT_TRUE(Contains(mounted, "status 1")) << mounted;

	// A tmpfs whose blocks are all taken still has names to spare: the damaged file is kept
	// aside by a second name, and the replacing then fails, every time.
	const std::string full = Shell("unshare -rm sh -ec "
		+ Quoted("export XDG_CONFIG_HOME=" + home.Config()
			+ "; mount -t tmpfs -o size=64k,mode=0700 tmpfs " + home.Config()
			+ "; printf damaged > " + home.Settings() + "; cat /dev/zero > " + home.Config()
			+ "/filler 2>/dev/null || true; " + "for i in 1 2 3; do " + bevelk
			+ " config set numfireworks $i || true; sleep 1.1; " + "done; ls -a " + home.Config()));
	EXPECT_EQ(Occurrences(full, "BeVELK.foreign-2"), 1) << full;
	EXPECT_EQ(Occurrences(full, "cannot store numfireworks"), 3) << full;
}
