#include "ConfigHome.h"
#include "NoticeRecorder.h"

#include <storage/AttributeSet.h>
#include <storage/File.h>
#include <support/TypeConstants.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class NodeTest : public testing::Test {
protected:
	void SetUp() override { std::filesystem::create_directories(home.Directory()); }

	std::string Path() const { return home.File("store"); }

	// The file's entries as another reader sees them.
	std::optional<uint32> StoredNumber(const char* name) const
	{
		BFile reader(Path().c_str(), B_READ_ONLY);
		uint32 value;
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
	if (!name.starts_with(prefix) || name.size() < prefix.size() + 15)
		return false;
	std::string stamp = name.substr(prefix.size(), 15);
	std::string rest = name.substr(prefix.size() + 15);
	for (size_t i = 0; i < stamp.size(); i++) {
		if (i == 8 ? stamp[i] != '-' : !isdigit(uint8(stamp[i])))
			return false;
	}
	return rest.empty()
		|| (rest.size() > 1 && rest[0] == '-'
			&& rest.find_first_not_of("0123456789", 1) == std::string::npos);
}

mode_t Mode(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

TEST_F(NodeTest, OpensAsAskedOrSaysWhyNot)
{
	mkfifo(home.File("fifo").c_str(), 0600);
	std::filesystem::create_directory(home.File("directory"));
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
		{home.File("directory"), B_READ_ONLY, B_BAD_VALUE},
		// A FIFO would block an ordinary open.
		{home.File("fifo"), B_READ_WRITE, B_BAD_VALUE},
		{"/", B_READ_ONLY, B_BAD_VALUE},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message() << test.path << " mode " << test.mode);
		BFile file(test.path.c_str(), test.mode);
		EXPECT_EQ(file.InitCheck(), test.status);
		uint32 value = 1;
		EXPECT_EQ(file.WriteAttr("a", B_UINT32_TYPE, 0, &value, 4), test.status);
	}
	EXPECT_FALSE(std::filesystem::exists(Path()));
	EXPECT_EQ(BFile(nullptr, B_READ_ONLY).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BFile().InitCheck(), B_NO_INIT);
}

TEST_F(NodeTest, CreatesAnEmptyPrivateFile)
{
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
	EXPECT_EQ(StoredNumber("a"), std::nullopt) << "a write reached the file before the pass ended";

	ASSERT_EQ(node->Sync(), B_OK);
	EXPECT_EQ(StoredNumber("a"), 1u);
	EXPECT_EQ(StoredNumber("b"), 2u);

	WriteNumber(node.get(), "b", 3);
	EXPECT_EQ(node->RemoveAttr("a"), B_OK);
	node->Unset();
	EXPECT_EQ(node->InitCheck(), B_NO_INIT);
	EXPECT_EQ(StoredNumber("a"), std::nullopt);
	EXPECT_EQ(StoredNumber("b"), 3u);

	node = std::make_unique<BFile>(Path().c_str(), B_READ_WRITE);
	WriteNumber(node.get(), "c", 4);
	node.reset();
	EXPECT_EQ(StoredNumber("b"), 3u) << "an earlier entry was lost";
	EXPECT_EQ(StoredNumber("c"), 4u) << "the destructor did not store";
	EXPECT_EQ(Listing(), (std::vector<std::string>{".store.lock", "store"}));
}

TEST_F(NodeTest, ReadOnlyNodesDoNotWrite)
{
	{
		BFile writer(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
		WriteNumber(&writer, "a", 1);
	}
	std::optional<std::string> before = ConfigHome::Contents(Path());
	BFile reader(Path().c_str(), B_READ_ONLY);
	uint32 value = 2;
	EXPECT_EQ(reader.WriteAttr("a", B_UINT32_TYPE, 0, &value, 4), B_NOT_ALLOWED);
	EXPECT_EQ(reader.RemoveAttr("a"), B_NOT_ALLOWED);
	EXPECT_EQ(reader.Sync(), B_OK);
	reader.Unset();
	EXPECT_EQ(ConfigHome::Contents(Path()), before);
}

TEST_F(NodeTest, WriteRefusesAnOffset)
{
	BFile file(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
	uint32 value = 1;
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
	std::filesystem::create_symlink("real", Path());
	{
		BFile file(Path().c_str(), B_READ_WRITE);
		WriteNumber(&file, "a", 7);
	}
	EXPECT_TRUE(std::filesystem::is_symlink(Path())) << "the link was replaced by a file";
	EXPECT_EQ(Mode(target), 0640u);
	EXPECT_EQ(StoredNumber("a"), 7u);
}

// A pass killed while it wrote leaves its temporary file; the next writer clears it away.
TEST_F(NodeTest, ClearsTemporaryFilesOfKilledPasses)
{
	ConfigHome::Write(home.File(".store.tmp-AbC123"), "half a file");
	ConfigHome::Write(home.File(".other.tmp-AbC123"), "not ours");
	BFile file(Path().c_str(), B_READ_WRITE | B_CREATE_FILE);
	EXPECT_EQ(Listing(), (std::vector<std::string>{".other.tmp-AbC123", ".store.lock", "store"}));
}

TEST_F(NodeTest, KeepsFilesThatAreNotOursAsideBeforeReplacingThem)
{
	AttributeSet set;
	set.Write("a", B_UINT32_TYPE, "\1\0\0\0", 4);
	std::vector<uint8> valid = set.Serialize();
	std::string truncated(valid.begin(), valid.end() - 3);
	std::string flipped(valid.begin(), valid.end());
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
		ConfigHome each;
		std::filesystem::create_directories(each.Directory());
		std::string path = each.File("store");
		ConfigHome::Write(path, test.contents);
		NoticeRecorder recorder;

		for (uint32 mode : {B_READ_ONLY, B_READ_WRITE}) {
			BFile file(path.c_str(), mode);
			ASSERT_EQ(file.InitCheck(), B_OK);
			attr_info info;
			EXPECT_EQ(file.GetAttrInfo("a", &info), B_ENTRY_NOT_FOUND);
		}
		EXPECT_EQ(ConfigHome::Contents(path), test.contents) << "changed without a write";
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
		EXPECT_EQ(recorder.Notices().size(), 1u);
	}
}
