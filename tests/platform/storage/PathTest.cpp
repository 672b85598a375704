/*
 * Pins down BPath's rules: paths come out absolute and normal, a leaf must be a single name, and a
 * refused leaf leaves the object empty, with the failure kept as its status.
 */
#include <storage/Path.h>

#include <gtest/gtest.h>

#include <filesystem>

TEST(Path, KeepsPathsAbsoluteAndNormal)
{
	// Relative paths are completed with the working directory of the run.
	std::string here = std::filesystem::current_path().string();
	struct Case {
		const char* path;
		const char* leaf;
		std::string expected;
		const char* expectedLeaf;
	} cases[] = {
		{"/a/b", nullptr, "/a/b", "b"},
		{"/a//b/", nullptr, "/a/b", "b"},
		{"/a/./b/../c", nullptr, "/a/c", "c"},
		{"/../..", nullptr, "/", ""},
		{"/", "BeVELK", "/BeVELK", "BeVELK"},
		{"/a", "BeVELK", "/a/BeVELK", "BeVELK"},
		{"x", nullptr, here + "/x", "x"},
		{"/a", "..b", "/a/..b", "..b"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.path);
		// The third argument asks for normalising. A ".." at the root stays at the root, while
		// "..b" is an ordinary name and is kept.
		BPath path(test.path, test.leaf, true);
		ASSERT_EQ(path.InitCheck(), B_OK);
		EXPECT_EQ(path.Path(), test.expected);
		EXPECT_STREQ(path.Leaf(), test.expectedLeaf);
	}
}

// A name from a caller must not reach outside its directory.
TEST(Path, RefusesALeafThatIsNotOneName)
{
	const char* leaves[] = {"", ".", "..", "a/b", "../BeVELK", "/etc/passwd", "a/"};
	for (const char* leaf : leaves) {
		SCOPED_TRACE(leaf);
		// Built anew for each leaf, since a refused Append() drops the path it had.
		BPath path("/home/user/.config");
		EXPECT_EQ(path.Append(leaf, true), B_BAD_VALUE);
		EXPECT_EQ(path.InitCheck(), B_BAD_VALUE);
		EXPECT_EQ(path.Path(), nullptr);
		EXPECT_EQ(BPath("/tmp", leaf).InitCheck(), B_BAD_VALUE);
	}
}

TEST(Path, IsEmptyUntilSetAndAfterAFailure)
{
	BPath path;
	EXPECT_EQ(path.InitCheck(), B_NO_INIT);
	EXPECT_EQ(path.Path(), nullptr);
	EXPECT_EQ(path.Leaf(), nullptr);
	EXPECT_EQ(path.Append("a"), B_NO_INIT);
	EXPECT_EQ(path.SetTo(nullptr), B_BAD_VALUE);
	EXPECT_EQ(path.SetTo(""), B_BAD_VALUE);
	EXPECT_EQ(path.Append(nullptr), B_BAD_VALUE);
	ASSERT_EQ(path.SetTo("/a"), B_OK);
	path.Unset();
	EXPECT_EQ(path.Path(), nullptr);
}
