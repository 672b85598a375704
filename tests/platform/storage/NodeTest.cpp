/*
 * Exercises the attributes that a BFile keeps in an ordinary file: writes gather in the open node
 * and reach the file together at Sync, Unset or destruction, with a lock file beside it keeping
 * other writers out. NodeTest gives a test its own settings directory and a recorder of notices;
 * the lock tests use LockHome and SharedNotices, since notices can come from other threads there.
 * Fresh readers, directory listings and raw contents show what reached the disk. Content that
 * cannot be used is kept aside under a stamped name. The two tests whose effects on the process
 * cannot be undone run in a forked child.
 */
#include "ConfigHome.h"
#include "NoticeRecorder.h"

#include <storage/AttributeSet.h>
#include <storage/File.h>
#include <support/TypeConstants.h>

#include <gtest/gtest.h>

#include <storage/StorageNotice.h>
#include <storage/StorageWaits.h>

#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <mutex>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr type_code kRawType = four_cc("RAWT");

class NodeTest : public testing::Test {
protected:
	// Opening a store does not create the directories above it, so this one must exist first.
	void SetUp() override { std::filesystem::create_directories(home.Directory()); }

	std::string Path() const { return home.File("store"); }

	// The file's entries as another reader sees them.
	std::optional<uint32> StoredNumber(const char* name) const
	{
		// A new node for every call sees only what has reached the file, not what another node
		// still holds back.
		BFile reader(Path().c_str(), B_READ_ONLY);
		uint32 value;
		// Anything but the full four bytes, such as the error for an entry that does not exist,
		// counts as no number.
		if (reader.ReadAttr(name, B_UINT32_TYPE, 0, &value, 4) != 4)
			return std::nullopt;
		return value;
	}

	void WriteNumber(BNode* node, const char* name, uint32 value)
	{
		ASSERT_EQ(node->WriteAttr(name, B_UINT32_TYPE, 0, &value, 4), 4);
	}

	std::vector<std::string> Listing() const
	{
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(home.Directory()))
			names.push_back(entry.path().filename().string());
		// A directory is read in no fixed order, so the names are sorted to be compared with a
		// literal list. Names with a leading dot are included.
		std::sort(names.begin(), names.end());
		return names;
	}

	ConfigHome home;
	NoticeRecorder notices;
};

// "<leaf>.<kind>-YYYYMMDD-HHMMSS", with "-N" after it for a second one in the same second.
bool IsAsideName(const std::string& name, const std::string& leaf, const std::string& kind)
{
	std::string prefix = leaf + "." + kind + "-";
	// The stamp is 15 characters long, so after this check neither substr below starts past the
	// end.
	if (!name.starts_with(prefix) || name.size() < prefix.size() + 15)
		return false;
	std::string stamp = name.substr(prefix.size(), 15);
	std::string rest = name.substr(prefix.size() + 15);
	// Index 8 of the stamp is the dash between day and time, and the other fourteen are digits.
	// The cast keeps isdigit defined where char is signed.
	for (size_t i = 0; i < stamp.size(); i++) {
		if (i == 8 ? stamp[i] != '-' : !isdigit(uint8(stamp[i])))
			return false;
	}
	// After the stamp comes nothing, or a dash and at least one digit: "-2" passes, "-" and "-2x"
	// do not.
	return rest.empty()
		|| (rest.size() > 1 && rest[0] == '-'
			&& rest.find_first_not_of("0123456789", 1) == std::string::npos);
}

mode_t Mode(const std::string& path)
{
	// lstat looks at a link itself and not at what it leads to. A path that does not exist gives
	// 0, which differs from every mode the tests expect.
	struct stat info;
	return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

TEST_F(NodeTest, OpensAsAskedOrSaysWhyNot)
{
	mkfifo(home.File("fifo").c_str(), 0600);
	std::filesystem::create_directory(home.File("directory"));
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	snprintf(address.sun_path, sizeof(address.sun_path), "%s", home.File("socket").c_str());
	int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
	ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	// The entry that bind made in the directory outlives the descriptor, and the entry is what the
	// test needs.
	close(socketFd);
	struct Case {
		std::string path;
		uint32 mode;
		status_t status;
	} cases[] = {
		{Path(), B_READ_WRITE, B_ENTRY_NOT_FOUND},
		{Path(), B_READ_ONLY, B_ENTRY_NOT_FOUND},
		{home.File("missing/store"), B_READ_WRITE | B_CREATE_FILE, B_ENTRY_NOT_FOUND},
		{Path(), 3, B_BAD_VALUE},
		{Path(), B_READ_WRITE | 0x400, B_BAD_VALUE},
		{home.File("directory"), B_READ_ONLY, B_BAD_TYPE},
		// A FIFO would block an ordinary open.
		{home.File("fifo"), B_READ_WRITE, B_BAD_TYPE},
		{home.File("socket"), B_READ_ONLY | B_CREATE_FILE, B_BAD_TYPE},
		{"/", B_READ_ONLY, B_BAD_VALUE},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message() << test.path << " mode " << test.mode);
		BFile file(test.path.c_str(), test.mode);
		EXPECT_EQ(file.InitCheck(), test.status);
		uint32 value = 1;
		// A node that failed to open answers later calls with the status of the opening.
		EXPECT_EQ(file.WriteAttr("a", B_UINT32_TYPE, 0, &value, 4), test.status);
	}
	// A refused opening must not leave an empty store behind.
	EXPECT_FALSE(std::filesystem::exists(Path()));
	// Told once about each thing that is no file.
	EXPECT_EQ(notices.Notices().size(), 3u);
	EXPECT_EQ(BFile(nullptr, B_READ_ONLY).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BFile().InitCheck(), B_NO_INIT);
}

TEST_F(NodeTest, CreatesAnEmptyPrivateFile)
{
	// With the mask cleared, 0600 can only come from the mode that the store asks for, not from
	// the settings of whoever runs the test.
	mode_t oldMask = umask(0);
	BFile file(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
	umask(oldMask);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_EQ(std::filesystem::file_size(Path()), 0u);
	EXPECT_EQ(Mode(Path()), 0600u);
	EXPECT_EQ(Mode(home.File(".store.lock")), 0600u);
	attr_info info;
	EXPECT_EQ(file.GetAttrInfo("a", &info), B_ENTRY_NOT_FOUND);
	file.Unset();
	EXPECT_EQ(std::filesystem::file_size(Path()), 0u) << "a pass without writes rewrote the file";
	EXPECT_EQ(notices.Notices().size(), 0u);
}

TEST_F(NodeTest, StoresAPassWhenItEnds)
{
	auto node = std::make_unique<BFile>(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
	WriteNumber(node.get(), "a", 1);
	WriteNumber(node.get(), "b", 2);
	uint32 value = 0;
	EXPECT_EQ(node->ReadAttr("a", B_UINT32_TYPE, 0, &value, 4), 4) << "own writes not seen";
	EXPECT_EQ(value, 1u);
	// The second reader finds nothing yet, although the node itself already reads its own write.
	EXPECT_EQ(StoredNumber("a"), std::nullopt) << "a write reached the file before the pass ended";

	ASSERT_EQ(node->Sync(), B_OK);
	EXPECT_EQ(StoredNumber("a"), 1u);
	EXPECT_EQ(StoredNumber("b"), 2u);

	// The node stays usable after Sync. What follows is a second pass, whose change and removal
	// are stored together by Unset.
	WriteNumber(node.get(), "b", 3);
	EXPECT_EQ(node->RemoveAttr("a"), B_OK);
	node->Unset();
	EXPECT_EQ(node->InitCheck(), B_NO_INIT);
	EXPECT_EQ(StoredNumber("a"), std::nullopt);
	EXPECT_EQ(StoredNumber("b"), 3u);

	node = std::make_unique<BFile>(Path().c_str(), B_READ_WRITE);
	// This pass writes only c, so b survives only if the pass begins with the entries already in
	// the file.
	WriteNumber(node.get(), "c", 4);
	node.reset();
	EXPECT_EQ(StoredNumber("b"), 3u) << "an earlier entry was lost";
	EXPECT_EQ(StoredNumber("c"), 4u) << "the destructor did not store";
	// The lock file stays between passes, while a temporary file left behind would show up here.
	EXPECT_EQ(Listing(), (std::vector<std::string>{".store.lock", "store"}));
}

TEST_F(NodeTest, ReadOnlyNodesDoNotWrite)
{
	{
		BFile writer(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
		WriteNumber(&writer, "a", 1);
	}
	// The raw bytes are compared, so a change that still left the entry readable would be noticed
	// too.
	std::optional<std::string> before = ConfigHome::Contents(Path());
	BFile reader(Path().c_str(), B_READ_ONLY);
	uint32 value = 2;
	EXPECT_EQ(reader.WriteAttr("a", B_UINT32_TYPE, 0, &value, 4), B_NOT_ALLOWED);
	EXPECT_EQ(reader.RemoveAttr("a"), B_NOT_ALLOWED);
	// A read-only node has nothing to store, so Sync succeeds even after the refused calls.
	EXPECT_EQ(reader.Sync(), B_OK);
	reader.Unset();
	EXPECT_EQ(ConfigHome::Contents(Path()), before);
}

TEST_F(NodeTest, WriteRefusesAnOffset)
{
	BFile file(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
	uint32 value = 1;
	// Only a write from offset 0 is taken, so a value is replaced whole. The refusal must not
	// leave a partial entry, which the lookup below checks.
	EXPECT_EQ(file.WriteAttr("a", B_UINT32_TYPE, 2, &value, 4), B_BAD_VALUE);
	attr_info info;
	EXPECT_EQ(file.GetAttrInfo("a", &info), B_ENTRY_NOT_FOUND);
}

TEST_F(NodeTest, ReplacingKeepsTheFilesModeAndLinks)
{
	std::string target = home.File("real");
	{
		BFile file(target.c_str(), B_READ_WRITE | B_CREATE_FILE);
	}
	chmod(target.c_str(), 0640);
	// The target is relative and so resolved from the link's own directory, whatever the current
	// directory is.
	std::filesystem::create_symlink("real", Path());
	{
		BFile file(Path().c_str(), B_READ_WRITE);
		WriteNumber(&file, "a", 7);
	}
	EXPECT_TRUE(std::filesystem::is_symlink(Path())) << "the link was replaced by a file";
	// A new file would get 0600, so 0640 shows that the mode was taken from the file that was
	// replaced.
	EXPECT_EQ(Mode(target), 0640u);
	EXPECT_EQ(StoredNumber("a"), 7u);
}

// Nobody but the owner may write the replacement, and nothing runs it; the owner's access is
// never widened.
TEST_F(NodeTest, AReplacementIsNeverWritableByOthers)
{
	const mode_t oldMask = umask(0);
	{
		BFile file(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
		WriteNumber(&file, "a", 1);
	}
	EXPECT_EQ(Mode(Path()), 0600u) << "a new file";
	umask(oldMask);
	// Mode before and after. The result is the old mode masked with 0644: 0777 becomes 0644 and
	// 0620 becomes 0600, while 0400 stays and gains no write bit.
	const std::pair<mode_t, mode_t> cases[] = {{0666, 0644}, {0777, 0644}, {0620, 0600},
		{0400, 0400}, {0640, 0640}};
	for (const auto& [before, after] : cases) {
		SCOPED_TRACE(testing::Message() << std::oct << before);
		ASSERT_EQ(chmod(Path().c_str(), before), 0);
		{
			BFile file(Path().c_str(), B_READ_WRITE);
			// The mode serves as the value, so every round stores another number and one left from
			// an earlier round cannot pass for it.
			WriteNumber(&file, "a", before);
		}
		EXPECT_EQ(Mode(Path()), after);
		EXPECT_EQ(StoredNumber("a"), uint32(before));
	}
}

// A pass killed while it wrote leaves its temporary file; the next writer clears it away.
TEST_F(NodeTest, ClearsTemporaryFilesOfKilledPasses)
{
	// The name of the store is part of the temporary name, so the pass can tell its own leftovers
	// from those of another store in the same directory, which must stay.
	ConfigHome::Write(home.File(".store.tmp-AbC123"), "half a file");
	ConfigHome::Write(home.File(".other.tmp-AbC123"), "not ours");
	BFile file(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
	// The node is still open and nothing was written: opening for writing is enough to clear the
	// leftovers.
	EXPECT_EQ(Listing(), (std::vector<std::string>{".other.tmp-AbC123", ".store.lock", "store"}));
}

TEST_F(NodeTest, KeepsFilesThatAreNotOursAsideBeforeReplacingThem)
{
	AttributeSet set;
	set.Write("a", B_UINT32_TYPE, "\1\0\0\0", 4);
	std::vector<uint8> valid = set.Serialize();
	// Only the end is cut off, so the file is still recognised as a store and called damaged, not
	// foreign.
	std::string truncated(valid.begin(), valid.end() - 3);
	std::string flipped(valid.begin(), valid.end());
	// A single changed bit must be noticed, and must not turn the file into a foreign one.
	flipped[18] ^= 1;
	struct Case {
		const char* what;
		std::string contents;
		const char* kind;
	} cases[] = {
		{"text", "numfireworks = 8\n", "foreign"},
		{"truncated", truncated, "damaged"},
		{"a flipped bit", flipped, "damaged"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		// Every case gets a directory and a recorder of its own, so the counts of files and
		// notices below belong to it alone.
		ConfigHome each;
		std::filesystem::create_directories(each.Directory());
		std::string path = each.File("store");
		ConfigHome::Write(path, test.contents);
		NoticeRecorder recorder;

		for (uint32 mode : {B_READ_ONLY, B_READ_WRITE}) {
			BFile file(path.c_str(), mode);
			ASSERT_EQ(file.InitCheck(), B_OK);
			attr_info info;
			// Content that cannot be used reads as a store without entries. The opening itself
			// succeeds in both modes.
			EXPECT_EQ(file.GetAttrInfo("a", &info), B_ENTRY_NOT_FOUND);
		}
		EXPECT_EQ(ConfigHome::Contents(path), test.contents) << "changed without a write";
		// The file was opened twice by now, but the user is told about it once.
		ASSERT_EQ(recorder.Notices().size(), 1u) << "told more than once, or never";
		EXPECT_NE(recorder.Notices()[0].find(path + " is " + test.kind), std::string::npos)
			<< recorder.Notices()[0];

		// Twice, so that the second file set aside must not take the first one's name.
		for (uint32 value : {5u, 6u}) {
			BFile file(path.c_str(), B_READ_WRITE);
			uint32 bytes = value;
			file.WriteAttr("b", B_UINT32_TYPE, 0, &bytes, 4);
			ASSERT_EQ(file.Sync(), B_OK);
			file.Unset();
			BFile reader(path.c_str(), B_READ_ONLY);
			EXPECT_EQ(reader.ReadAttr("b", B_UINT32_TYPE, 0, &bytes, 4), 4);
			EXPECT_EQ(bytes, value);
			// Puts the unusable content back after the first round, so the second has something to
			// set aside again, probably within the same second.
			if (value == 5)
				ConfigHome::Write(path, test.contents);
		}
		int aside = 0;
		for (const auto& entry : std::filesystem::directory_iterator(each.Directory())) {
			if (IsAsideName(entry.path().filename().string(), "store", test.kind)) {
				aside++;
				EXPECT_EQ(ConfigHome::Contents(entry.path().string()), test.contents);
			}
		}
		EXPECT_EQ(aside, 2);
		// Setting the file aside and meeting the same content again add no further notice.
		EXPECT_EQ(recorder.Notices().size(), 1u);
	}
}

namespace {

// Holds the lock of a file through an open file of its own, as another program would.
class HeldLock {
public:
	explicit HeldLock(const std::string& path)
		: fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
	{
		// An flock lock belongs to the open file and not to the process, so this one stands in the
		// way of a BFile in the same process. A classic fcntl record lock would not.
		if (fd < 0 || flock(fd, LOCK_EX) != 0)
			throw std::runtime_error("cannot hold the lock " + path);
	}
	~HeldLock() { Release(); }
	// Closing the descriptor gives up the lock. The -1 makes a second call do nothing, as when the
	// destructor runs after an explicit release.
	void Release()
	{
		if (fd >= 0)
			close(fd);
		fd = -1;
	}

private:
	int fd;
};

// Notices from any thread, and a wait for one.
class SharedNotices {
public:
	// Starts with an empty list, since the list is shared by all instances and may hold notices of
	// an earlier test. The former handler is kept and put back by the destructor.
	SharedNotices()
	{
		std::lock_guard guard(lock);
		notices.clear();
		previous = set_storage_notice_handler(Record);
	}
	~SharedNotices() { set_storage_notice_handler(previous); }

	bool WaitFor(const std::string& part)
	{
		std::unique_lock guard(lock);
		// The condition is checked before the first wait, so a notice that came before this call
		// is found as well. After 60 seconds without a match the result is false.
		return changed.wait_for(guard, std::chrono::seconds(60), [&] { return Find(part); });
	}

	bool Has(const std::string& part)
	{
		std::lock_guard guard(lock);
		return Find(part);
	}

private:
	// Runs on whichever thread raised the notice, hence the lock and the wake-up for WaitFor.
	static void Record(const char* message)
	{
		std::lock_guard guard(lock);
		notices.push_back(message);
		changed.notify_all();
	}

	// The caller must hold the lock. Taking it here would deadlock, because std::mutex is not
	// recursive.
	static bool Find(const std::string& part)
	{
		for (const std::string& notice : notices) {
			if (notice.find(part) != std::string::npos)
				return true;
		}
		return false;
	}

	// The handler is a plain function without an object, so what it fills has to be static. Two
	// instances alive at once would therefore share one list.
	static inline std::mutex lock;
	static inline std::condition_variable changed;
	static inline std::vector<std::string> notices;
	storage_notice_handler previous = nullptr;
};

std::optional<uint32> ReadNumber(const std::string& path, const char* name)
{
	BFile reader(path.c_str(), B_READ_ONLY);
	uint32 value;
	if (reader.ReadAttr(name, B_UINT32_TYPE, 0, &value, 4) != 4)
		return std::nullopt;
	return value;
}

// One whole pass. Sync is called explicitly because the destructor has no way to report a failure.
status_t WriteNumber(const std::string& path, const char* name, uint32 value)
{
	BFile writer(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
	ssize_t written = writer.WriteAttr(name, B_UINT32_TYPE, 0, &value, 4);
	status_t synced = writer.Sync();
	// A negative count is an error code, and the refused write takes precedence over what Sync
	// says.
	return written < 0 ? status_t(written) : synced;
}

// A private settings directory with a store of {"a": 1} in it.
struct LockHome {
	LockHome()
	{
		std::filesystem::create_directories(home.Directory());
		EXPECT_EQ(WriteNumber(path, "a", 1), B_OK);
	}
	// Must stay first: path and lock are built from it, and members are initialised in the order
	// of their declaration.
	ConfigHome home;
	std::string path = home.File("store");
	std::string lock = home.File(".store.lock");
};

}  // namespace

// The file is only ever replaced whole, so a reader needs no lock; a writer waits a while for
// another program's lock, says who holds it, and then gives up without changing anything.
TEST(NodeLock, ReadersTakeNoLockAndAWriterGivesUpOnAHeldOne)
{
	LockHome files;
	HeldLock held(files.lock);
	SharedNotices notices;
	EXPECT_EQ(ReadNumber(files.path, "a"), 1u);
	EXPECT_FALSE(notices.Has("waiting")) << "a reader waited";

	BFile writer(files.path.c_str(), B_READ_WRITE);
	ASSERT_EQ(writer.InitCheck(), B_OK) << "a writer without the lock cannot even read";
	uint32 value = 0;
	EXPECT_EQ(writer.ReadAttr("a", B_UINT32_TYPE, 0, &value, 4), 4);
	EXPECT_EQ(value, 1u);
	value = 2;
	EXPECT_EQ(writer.WriteAttr("a", B_UINT32_TYPE, 0, &value, 4), B_TIMED_OUT);
	// The refusal is not forgotten: the node must not report success for a change that it never
	// took.
	EXPECT_EQ(writer.Sync(), B_TIMED_OUT);
	writer.Unset();
	EXPECT_EQ(ReadNumber(files.path, "a"), 1u);
	// The lock is held by this very process through HeldLock, so the notice must give the test's
	// own id and the name that the kernel keeps for it.
	std::string name;
	std::getline(std::ifstream("/proc/self/comm"), name);
	EXPECT_TRUE(notices.Has("waiting for process " + std::to_string(getpid()) + " (" + name
		+ "), which holds the lock " + files.lock));

	held.Release();
	// Giving up concerned that one node. A new pass takes the free lock and stores.
	EXPECT_EQ(WriteNumber(files.path, "a", 3), B_OK);
	EXPECT_EQ(ReadNumber(files.path, "a"), 3u);
}

TEST(NodeLock, AWriterGoesOnOnceTheHolderLetsGo)
{
	LockHome files;
	HeldLock held(files.lock);
	SharedNotices notices;
	status_t result = B_ERROR;
	// The write needs a thread of its own, because it blocks until this one releases the lock.
	std::thread writer([&] { result = WriteNumber(files.path, "a", 2); });
	// The notice shows that the writer has met the held lock. Releasing it earlier could let the
	// writer find it free and test no wait at all.
	EXPECT_TRUE(notices.WaitFor("waiting for"));
	held.Release();
	// The join also makes the plain variable result readable here.
	writer.join();
	EXPECT_EQ(result, B_OK);
	EXPECT_EQ(ReadNumber(files.path, "a"), 2u);
}

// A program that reads its signals through a signalfd ends the waits this way. It holds for the
// rest of the process, so it is tried in a child.
TEST(NodeLock, AnInterruptionEndsTheWaitsOfTheProcess)
{
	LockHome files;
	pid_t child = fork();
	ASSERT_GE(child, 0);
	// A failed expectation in the child would be lost to the parent, so the child reports by exit
	// code. It leaves through _exit, which runs no destructors of objects copied from the parent
	// and none of the remaining tests.
	if (child == 0) {
		auto hold = std::make_unique<HeldLock>(files.lock);
		SharedNotices notices;
		status_t waited = B_ERROR;
		std::thread waiter([&] { waited = WriteNumber(files.path, "a", 2); });
		if (!notices.WaitFor("waiting for"))
			_exit(2);
		interrupt_storage_waits();
		waiter.join();
		if (waited != B_INTERRUPTED)
			_exit(3);
		// The interruption stays in force: a wait that begins after it ends in the same way.
		if (WriteNumber(files.path, "a", 3) != B_INTERRUPTED)
			_exit(4);
		// A free lock needs no wait.
		hold.reset();
		if (WriteNumber(files.path, "a", 4) != B_OK || ReadNumber(files.path, "a") != 4u)
			_exit(5);
		_exit(0);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status)) << status;
	EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no wait, 3: the wait went on, 4: a later wait went "
										 "on, 5: a free lock was refused";
}

// A link the user made in a private directory leads to the file, which a pass then replaces in
// its own directory; a link that leads into a directory that others may write is refused.
TEST_F(NodeTest, LinksAreFollowedOnlyWhereTheUserCouldHaveMadeThem)
{
	const std::string dotfiles = home.Root() + "/dotfiles";
	const std::string shared = home.Root() + "/shared";
	std::filesystem::create_directory(dotfiles);
	std::filesystem::create_directory(shared);
	chmod(dotfiles.c_str(), 0700);
	// Anyone may create files here, as in /tmp. The sticky bit does not make the directory
	// acceptable.
	chmod(shared.c_str(), 01777);
	struct Case {
		const char* what;
		std::vector<std::pair<std::string, std::string>> links;  // name in the directory, target
		status_t status;
		std::string file;  // where the entries end up
	} cases[] = {
		{"a relative link", {{"store", "../dotfiles/real"}}, B_OK, dotfiles + "/real"},
		{"two links", {{"store", "middle"}, {"middle", dotfiles + "/second"}}, B_OK,
			dotfiles + "/second"},
		{"a link into a directory that others may write", {{"store", shared + "/real"}},
			B_NOT_ALLOWED, ""},
		{"a link to a directory", {{"store", "../dotfiles/"}}, B_BAD_TYPE, ""},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		for (const auto& [name, target] : test.links) {
			// Removes the link and not the file behind it. Every case sets "store" anew, so none
			// inherits the link of the one before.
			std::filesystem::remove(home.File(name));
			std::filesystem::create_symlink(target, home.File(name));
		}
		{
			BFile file(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
			ASSERT_EQ(file.InitCheck(), test.status);
			if (test.status == B_OK)
				WriteNumber(&file, "a", 7);
		}
		// Neither a stored pass nor a refusal may put a file in the place of the link.
		EXPECT_TRUE(std::filesystem::is_symlink(Path()));
		EXPECT_TRUE(std::filesystem::is_empty(shared)) << "a file was made where others may write";
		if (test.status != B_OK)
			continue;
		// Read once by its real name and once through the link, which must lead to the same
		// entries.
		EXPECT_EQ(ReadNumber(test.file, "a"), 7u);
		EXPECT_EQ(StoredNumber("a"), 7u);
		// The lock is where the file is written, beside the target, and so is shared by every
		// name that leads there; no temporary file is left.
		const std::filesystem::path target(test.file);
		// For dotfiles/real this is dotfiles/.real.lock, and no lock appears beside the link.
		EXPECT_TRUE(std::filesystem::exists(
			target.parent_path() / ("." + target.filename().string() + ".lock")));
		EXPECT_FALSE(std::filesystem::exists(home.File(".store.lock")));
		for (const auto& entry : std::filesystem::directory_iterator(dotfiles))
			EXPECT_FALSE(entry.path().filename().string().find(".tmp-") != std::string::npos)
				<< entry.path();
		std::filesystem::remove(
			target.parent_path() / ("." + target.filename().string() + ".lock"));
	}
}

TEST_F(NodeTest, ALockFileThatIsALinkStopsWritesButNotReads)
{
	// The :: is needed because the fixture's member of the same name, which takes a node, hides
	// the free function.
	ASSERT_EQ(::WriteNumber(Path(), "a", 1), B_OK);
	const std::string elsewhere = home.Root() + "/elsewhere";
	std::filesystem::remove(home.File(".store.lock"));
	// The link leads to nothing yet, so an opening that followed it would create the file
	// elsewhere.
	std::filesystem::create_symlink(elsewhere, home.File(".store.lock"));
	BFile file(Path().c_str(), B_READ_WRITE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	uint32 value = 0;
	EXPECT_EQ(file.ReadAttr("a", B_UINT32_TYPE, 0, &value, 4), 4);
	value = 2;
	EXPECT_EQ(file.WriteAttr("a", B_UINT32_TYPE, 0, &value, 4), B_NOT_ALLOWED);
	EXPECT_EQ(file.Sync(), B_NOT_ALLOWED);
	file.Unset();
	// symlink_status does not follow links, so even a dangling one at this path would count as
	// something created.
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere)));
	EXPECT_EQ(StoredNumber("a"), 1u);
	// Both the write and the Sync were refused, but there is one notice.
	ASSERT_EQ(notices.Notices().size(), 1u);
	EXPECT_NE(notices.Notices()[0].find(".store.lock is a symbolic link"), std::string::npos);
}

// A file exactly at the size limit is ours and reads as such; a pass that must grow it keeps it
// aside and leaves out its largest entries rather than refuse every write from then on.
TEST_F(NodeTest, AFileAtTheSizeLimitTakesNewEntries)
{
	AttributeSet set;
	set.Write("keep", B_UINT32_TYPE, "\1\0\0\0", 4);
	// What remains of the limit after the entries so far and the 10 + 6 bytes that the new entry
	// adds besides its value. The assertion on the full size checks this sum.
	const size_t fillerSize = AttributeSet::kMaxFileSize - set.Serialize().size() - 10 - 6;
	std::vector<uint8> filler(fillerSize, 'f');
	set.Write("filler", kRawType, filler.data(), filler.size());
	const std::vector<uint8> full = set.Serialize();
	ASSERT_EQ(full.size(), AttributeSet::kMaxFileSize);
	const std::string fullBytes(full.begin(), full.end());

	// What fits is written as usual.
	ConfigHome::Write(Path(), fullBytes);
	{
		BFile file(Path().c_str(), B_READ_WRITE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		// Four bytes less than the value it replaces, so the file ends four bytes below the limit
		// and nothing has to go.
		EXPECT_EQ(file.WriteAttr("filler", kRawType, 0, filler.data(), filler.size() - 4),
			ssize_t(filler.size() - 4));
		ASSERT_EQ(file.Sync(), B_OK);
	}
	EXPECT_EQ(StoredNumber("keep"), 1u);
	EXPECT_EQ(Listing(), (std::vector<std::string>{".store.lock", "store"}));
	EXPECT_TRUE(notices.Notices().empty());

	// What does not fit makes room.
	ConfigHome::Write(Path(), fullBytes);
	// A file of exactly the largest size is still valid and is read like any other.
	EXPECT_EQ(StoredNumber("keep"), 1u);
	{
		BFile file(Path().c_str(), B_READ_WRITE);
		// The file is full to the last byte, so one more entry does not fit. The filler is the
		// largest and goes, while the small "keep" stays.
		WriteNumber(&file, "new", 2);
		// A value that fits in no file changes nothing.
		std::vector<uint8> huge(AttributeSet::kMaxFileSize);
		// The value alone is as large as a whole file may be. It is refused at once, and the pass
		// goes on to store "new".
		EXPECT_EQ(file.WriteAttr("huge", kRawType, 0, huge.data(), huge.size()), B_DEVICE_FULL);
		ASSERT_EQ(file.Sync(), B_OK);
	}
	EXPECT_EQ(StoredNumber("keep"), 1u);
	EXPECT_EQ(StoredNumber("new"), 2u);
	BFile reader(Path().c_str(), B_READ_ONLY);
	attr_info info;
	EXPECT_EQ(reader.GetAttrInfo("filler", &info), B_ENTRY_NOT_FOUND);
	int aside = 0;
	for (const auto& entry : std::filesystem::directory_iterator(home.Directory())) {
		if (IsAsideName(entry.path().filename().string(), "store", "full")) {
			aside++;
			// The file set aside is the complete old one, so the entry that was left out can still
			// be found there.
			EXPECT_EQ(ConfigHome::Contents(entry.path().string()), fullBytes);
		}
	}
	EXPECT_EQ(aside, 1);
	ASSERT_EQ(notices.Notices().size(), 1u);
	EXPECT_NE(notices.Notices()[0].find(Path() + " is full"), std::string::npos);
}

// Where the file system has no hard links (FAT), a file that is not ours is renamed aside
// instead, so it still never blocks the writes that replace it. The failure of link() is made
// by a seccomp filter in a child.
TEST_F(NodeTest, KeepsAFileAsideByRenamingWhereHardLinksFail)
{
	ConfigHome::Write(Path(), "not ours");
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
#if defined(__x86_64__)
		constexpr uint32 kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
		constexpr uint32 kArchitecture = AUDIT_ARCH_AARCH64;
#endif
		// The architecture is checked first, since call numbers differ between architectures.
		// After that link and linkat fail with EPERM and all else is allowed. A jump count is the
		// number of instructions to skip: a match on link skips two, the linkat test and the
		// allowing return, and lands on the error. Where there is no link call, linkat is tested
		// twice, which keeps the counts valid.
		sock_filter filter[] = {
			BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
			BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_link
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 2, 0),
#else
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 2, 0),
#endif
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 1, 0),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
		};
		sock_fprog program = {sizeof(filter) / sizeof(filter[0]), filter};
		// The kernel lets an unprivileged process install a filter only after it has given up
		// gaining new privileges.
		if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
			|| prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
			_exit(2);
		// Proves that the filter works before the write relies on it. EPERM is also what link()
		// reports on a file system without hard links.
		if (link(Path().c_str(), (Path() + ".try").c_str()) == 0 || errno != EPERM)
			_exit(3);
		_exit(::WriteNumber(Path(), "b", 5) == B_OK ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	ASSERT_EQ(WEXITSTATUS(status), 0) << "1: the write failed, 2: no seccomp, 3: link() works";
	// The filter binds only the child, so the parent inspects the result without restrictions.
	EXPECT_EQ(StoredNumber("b"), 5u);
	int aside = 0;
	for (const auto& entry : std::filesystem::directory_iterator(home.Directory())) {
		if (IsAsideName(entry.path().filename().string(), "store", "foreign")) {
			aside++;
			EXPECT_EQ(ConfigHome::Contents(entry.path().string()), "not ours");
		}
	}
	EXPECT_EQ(aside, 1);
}

// The kit does not know which program it serves, so its own notices carry no program name.
TEST(StorageNotice, TheDefaultHandlerPrintsTheMessageAlone)
{
	ConfigHome home;
	std::filesystem::create_directories(home.Directory());
	const std::string path = home.File("store");
	ConfigHome::Write(path, "not ours");
	// A null handler brings back the built-in one, which writes to stderr.
	storage_notice_handler previous = set_storage_notice_handler(nullptr);
	fflush(stderr);
	FILE* caught = tmpfile();
	// The descriptor is redirected, not the stream, so the copy is needed to put the real stderr
	// back. The flush before it keeps earlier text out of the caught file.
	int savedError = dup(STDERR_FILENO);
	dup2(fileno(caught), STDERR_FILENO);
	BFile(path.c_str(), B_READ_ONLY).Unset();
	// Must come before the descriptor is restored, or text still buffered would go to the real
	// stderr.
	fflush(stderr);
	dup2(savedError, STDERR_FILENO);
	close(savedError);
	set_storage_notice_handler(previous);
	rewind(caught);
	// Zeroed and read one byte short, so the text is terminated however much was written.
	char text[4096] = {};
	EXPECT_GT(fread(text, 1, sizeof(text) - 1, caught), 0u);
	fclose(caught);
	// Searching backwards from position 0 can match only at the very start, so nothing may stand
	// before the path.
	EXPECT_EQ(std::string(text).rfind(path + " is foreign (", 0), 0u) << text;
	EXPECT_EQ(std::string(text).back(), '\n');
}
