/*
 * Checks a typed key-value store kept in a settings file: what each typed Set stores, what Get
 * gives back or refuses, and which files and directories opening creates. The fixture tests share
 * one store slot and one ConfigHome. Entries are written, the store is closed, and a new one is
 * opened, so that the values compared come from the file and not from memory. Entries of a size
 * that the typed Set calls do not produce are planted first as raw bytes.
 */
#include "ConfigHome.h"

#include "settings/PrefsDB.h"

#include <storage/File.h>
#include <support/TypeConstants.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

class PrefsDBTest : public testing::Test {
protected:
	// The fixture keeps ownership, so the returned pointer holds only until the next Open, Reopen
	// or WriteRaw. A failed InitCheck is recorded, but the pointer is still returned.
	PrefsDB* Open()
	{
		store = std::make_unique<PrefsDB>("BeVELK", B_USER_SETTINGS_DIRECTORY);
		EXPECT_EQ(store->InitCheck(), B_OK);
		return store.get();
	}

	// Closes the store, so that what follows reads the file.
	PrefsDB* Reopen()
	{
		// Open builds the new store before its assignment destroys the old one, so without this
		// reset both would be open on the same file for a moment.
		store.reset();
		return Open();
	}

	// Plants an entry with any type code and any length, then closes the store, so the next Open
	// finds the entry in the file.
	void WriteRaw(const char* name, type_code type, const std::string& bytes)
	{
		ASSERT_EQ(Open()->WriteAttr(name, type, 0, bytes.data(), bytes.size()),
			ssize_t(bytes.size()));
		store.reset();
	}

	ConfigHome home;
	std::unique_ptr<PrefsDB> store;
};

// Compares bytes because == takes -0.0f and 0.0f as equal and would miss a lost sign. It suits
// only types without padding, whose bytes could differ between equal values.
template <typename T> bool SameBits(const T& a, const T& b)
{
	return memcmp(&a, &b, sizeof(T)) == 0;
}

// One typed Set, with the type code and size it stores.
template <typename T> void ExpectStored(PrefsDB* store, const char* name, T value, type_code type)
{
	SCOPED_TRACE(name);
	ASSERT_EQ(store->Set(name, value), B_OK);
	attr_info info;
	ASSERT_EQ(store->GetAttrInfo(name, &info), B_OK);
	EXPECT_EQ(info.type, type);
	EXPECT_EQ(info.size, off_t(sizeof(T)));
}

template <typename T> void ExpectReadBack(PrefsDB* store, const char* name, T value)
{
	SCOPED_TRACE(name);
	T read{};
	ASSERT_EQ(store->Get(name, &read), B_OK);
	EXPECT_TRUE(SameBits(read, value));
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. A path
// that cannot be examined gives 0, which fails a comparison with 0700 or 0600.
mode_t Mode(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

TEST_F(PrefsDBTest, EveryTypeComesBackBitForBit)
{
	const rgb_color color = {1, 2, 3, 4};
	const int32 signedNumber = -123456789;
	const uint8 byte = 200;
	const uint32 number = 0xDEADBEEF;
	const BPoint point(3.5f, -2.0f);
	const float single = 0.1f;
	// 0.1 has no exact binary form, so a double that passed through a float on its way would come
	// back with other bits.
	const double precise = 0.1;
	const float negativeZero = -0.0f;

	PrefsDB* db = Open();
	ExpectStored(db, "color", color, B_RGB_COLOR_TYPE);
	ExpectStored(db, "int32", signedNumber, B_INT32_TYPE);
	ExpectStored(db, "uint8", byte, B_UINT8_TYPE);
	ExpectStored(db, "uint32", number, B_UINT32_TYPE);
	ExpectStored(db, "point", point, B_POINT_TYPE);
	ExpectStored(db, "float", single, B_FLOAT_TYPE);
	ExpectStored(db, "negative zero", negativeZero, B_FLOAT_TYPE);
	ExpectStored(db, "double", precise, B_DOUBLE_TYPE);
	ExpectStored(db, "true", true, B_BOOL_TYPE);
	ExpectStored(db, "false", false, B_BOOL_TYPE);
	ASSERT_EQ(db->Set("string", "fireworks"), B_OK);

	db = Reopen();
	ExpectReadBack(db, "color", color);
	ExpectReadBack(db, "int32", signedNumber);
	ExpectReadBack(db, "uint8", byte);
	ExpectReadBack(db, "uint32", number);
	ExpectReadBack(db, "point", point);
	ExpectReadBack(db, "float", single);
	ExpectReadBack(db, "negative zero", negativeZero);
	ExpectReadBack(db, "double", precise);
	ExpectReadBack(db, "true", true);
	ExpectReadBack(db, "false", false);
	char text[16];
	ASSERT_EQ(db->Get("string", text, sizeof(text)), B_OK);
	EXPECT_STREQ(text, "fireworks");
	attr_info info;
	ASSERT_EQ(db->GetAttrInfo("string", &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	EXPECT_EQ(info.size, 10) << "stored with its NUL";
}

TEST_F(PrefsDBTest, FailedGetsLeaveTheValueAsItWas)
{
	WriteRaw("short double", B_DOUBLE_TYPE, "\1\2\3\4");
	// The length is given because the literal begins with a NUL, where the plain constructor would
	// stop and make an empty string.
	WriteRaw("float", B_FLOAT_TYPE, std::string("\0\0\x80\x3f", 4));
	// The size of a std::string leaves out its terminator, so exactly three bytes are stored and
	// none of them is a NUL.
	WriteRaw("unterminated", B_STRING_TYPE, "abc");
	PrefsDB* db = Open();

	// The starting values here are not zero or false, so a Get that cleared its output before
	// failing would be caught.
	double precise = 7.0;
	EXPECT_EQ(db->Get("short double", &precise), B_ERROR) << "4 bytes are no double";
	EXPECT_EQ(db->Get("missing", &precise), B_ERROR);
	// Both failed calls above were given this variable, so one check covers them.
	EXPECT_EQ(precise, 7.0);
	uint32 number = 9;
	EXPECT_EQ(db->Get("float", &number), B_ERROR) << "read across types";
	EXPECT_EQ(number, 9u);
	BPoint point(1, 1);
	EXPECT_EQ(db->Get("missing", &point), B_ERROR);
	EXPECT_EQ(point, BPoint(1, 1));
	bool flag = true;
	EXPECT_EQ(db->Get("missing", &flag), B_ERROR);
	EXPECT_TRUE(flag);

	char text[8] = "keep";
	EXPECT_EQ(db->Get("unterminated", text, sizeof(text)), B_ERROR);
	ASSERT_EQ(db->Set("long", "fireworks"), B_OK);
	EXPECT_EQ(db->Get("long", text, 9), B_ERROR) << "a string without room for its NUL";
	EXPECT_EQ(db->Get("missing", text, sizeof(text)), B_ERROR);
	EXPECT_STREQ(text, "keep");
	EXPECT_EQ(db->Get("long", static_cast<char*>(nullptr), 16), B_ERROR);
}

// A longer entry gives its first bytes; a bool is any first byte but 0.
TEST_F(PrefsDBTest, LongEntriesGiveTheirFirstBytes)
{
	WriteRaw("bool one", B_BOOL_TYPE, std::string("\1\0\0\0", 4));
	// Read as a little-endian 32-bit number this would be 256 and so true; by its first byte alone
	// it is false.
	WriteRaw("bool second byte", B_BOOL_TYPE, std::string("\0\1\0\0", 4));
	WriteRaw("bool two", B_BOOL_TYPE, "\2");
	WriteRaw("uint8", B_UINT8_TYPE, "\x2a\x01\x02\x03");
	PrefsDB* db = Open();

	bool flag = false;
	ASSERT_EQ(db->Get("bool one", &flag), B_OK);
	EXPECT_TRUE(flag);
	// The flag is still true from the call before, so false here shows that Get wrote it. The
	// three reads alternate for this reason.
	ASSERT_EQ(db->Get("bool second byte", &flag), B_OK);
	EXPECT_FALSE(flag);
	ASSERT_EQ(db->Get("bool two", &flag), B_OK);
	EXPECT_TRUE(flag);
	uint8 byte = 0;
	ASSERT_EQ(db->Get("uint8", &byte), B_OK);
	EXPECT_EQ(byte, 0x2a);
}

TEST_F(PrefsDBTest, GenericEntriesTakeExactSizes)
{
	PrefsDB* db = Open();
	uint32 word = 0x01020304;
	// No size is passed, so the four bytes to store must follow from the type code.
	ASSERT_EQ(db->SetDBEntry("word", B_UINT32_TYPE, &word), B_OK);
	EXPECT_EQ(db->SetDBEntry("nothing", B_UINT32_TYPE, nullptr), B_ERROR);

	void* buffer = db->GetDBEntry("word", attr_info{B_UINT32_TYPE, 4});
	ASSERT_NE(buffer, nullptr);
	EXPECT_EQ(memcmp(buffer, &word, 4), 0);
	// The buffer belongs to the caller, who releases it with free, not delete.
	free(buffer);
	buffer = db->GetDBEntry("word", attr_info{B_UINT32_TYPE, 2});
	ASSERT_NE(buffer, nullptr) << "a longer entry gives its first bytes";
	EXPECT_EQ(memcmp(buffer, &word, 2), 0);
	free(buffer);
	// Too few stored bytes give null, not a padded buffer: 8 are asked for and 4 are there.
	EXPECT_EQ(db->GetDBEntry("word", attr_info{B_UINT32_TYPE, 8}), nullptr);
	EXPECT_EQ(db->GetDBEntry("word", attr_info{B_FLOAT_TYPE, 4}), nullptr);
	// Converted to size_t, -1 would become a huge length, so it has to be refused before anything
	// is allocated or copied.
	EXPECT_EQ(db->GetDBEntry("word", attr_info{B_UINT32_TYPE, -1}), nullptr);
	EXPECT_EQ(db->GetDBEntry("missing", attr_info{B_UINT32_TYPE, 4}), nullptr);

	EXPECT_TRUE(db->HasAttr("word"));
	EXPECT_FALSE(db->HasAttr("missing"));
}

TEST_F(PrefsDBTest, TheDirectoryConstructorCreatesWhatIsMissing)
{
	// Under this mask the usual creation modes would give 0755 and 0644, so finding 0700 and 0600
	// below shows that the store asks for them itself. The mask belongs to the whole process and
	// is put back before an assertion can leave the test.
	mode_t oldMask = umask(022);
	PrefsDB db("BeVELK", B_USER_SETTINGS_DIRECTORY);
	umask(oldMask);
	ASSERT_EQ(db.InitCheck(), B_OK);
	EXPECT_EQ(Mode(home.Directory()), 0700u);
	EXPECT_EQ(Mode(home.SettingsFile()), 0600u);
	EXPECT_EQ(std::filesystem::file_size(home.SettingsFile()), 0u);
	uint32 value = 3;
	EXPECT_EQ(db.Get("numfireworks", &value), B_ERROR);
	EXPECT_EQ(value, 3u);
}

TEST_F(PrefsDBTest, ThePathConstructorCreatesNoDirectory)
{
	std::string path = home.SettingsFile();
	PrefsDB missing(path.c_str());
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_FALSE(std::filesystem::exists(home.Directory()));

	std::filesystem::create_directory(home.Directory());
	{
		// The inner scope closes this store, so the one opened below has to find the entry in the
		// file.
		PrefsDB db(path.c_str());
		ASSERT_EQ(db.InitCheck(), B_OK);
		db.Set("kept", uint32(5));
	}
	PrefsDB db(path.c_str());
	uint32 value = 0;
	EXPECT_EQ(db.Get("kept", &value), B_OK) << "opening again lost an entry";
	EXPECT_EQ(value, 5u);
}

TEST_F(PrefsDBTest, ANameMustStayInItsDirectory)
{
	for (const char* name : {"../BeVELK", "sub/BeVELK", "..", ""}) {
		SCOPED_TRACE(name);
		PrefsDB db(name, B_USER_SETTINGS_DIRECTORY);
		EXPECT_EQ(db.InitCheck(), B_BAD_VALUE);
		// A store that failed to open can still be called, and answers with an error.
		EXPECT_EQ(db.Set("a", uint32(1)), B_ERROR);
	}
	EXPECT_FALSE(std::filesystem::exists(home.Root() + "/BeVELK"));
}
