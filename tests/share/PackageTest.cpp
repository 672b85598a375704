// The tree `cmake --install` makes and the Debian package `cpack -G DEB` makes of it: what they
// hold, and that what they hold runs. Nothing is installed onto this machine.
#include "HostProcess.h"
#include "InstalledTree.h"
#include "Program.h"
#include "TemporaryDirectory.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

const std::vector<std::string> kInstalledFiles = {"bin/bevelk", "lib/bevelk/bevelk.so",
	"lib/bevelk/libplatform.so", "lib/bevelk/libplatform-x11.so",
	"lib/bevelk/libplatform-wayland.so", "share/man/man1/bevelk.1.gz",
	"share/applications/bevelk.desktop", "share/xscreensaver/config/bevelk.xml",
	"share/doc/bevelk/copyright", "share/doc/bevelk/changelog.gz"};

// Renders one small picture with `bevelk`, on settings of a home of its own.
Program Render(const std::string& bevelk, const std::string& picture)
{
	TemporaryDirectory home;
	return Program::Run({bevelk, "render", "--size", "64x48", "--frames", "30", "-o", picture},
		{"XDG_CONFIG_HOME=" + home.Path()});
}

TEST(Install, TheTreeRunsFromWhereverItIsMovedAndFindsItsModule)
{
	InstalledTree tree;
	ASSERT_TRUE(tree.Installed()) << tree.Errors();
	for (const std::string& file : kInstalledFiles)
		EXPECT_TRUE(std::filesystem::is_regular_file(tree.Path(file))) << file;

	// Nothing of the build tree is needed any more: its paths are not in the installed files.
	const std::string moved = tree.Path("elsewhere");
	std::filesystem::create_directory(moved);
	for (const char* part : {"bin", "lib"})
		std::filesystem::rename(tree.Path(part), moved + "/" + part);
	TemporaryDirectory out;
	Program render = Render(moved + "/bin/bevelk", out.File("a.png"));
	EXPECT_EQ(render.status, 0) << render.output;
	EXPECT_TRUE(std::filesystem::exists(out.File("a.png")));
	// The display modules are found beside the platform library, wherever it went.
	if (Xvfb xvfb(320, 240); xvfb.Available()) {
		Program monitors = Program::Run({moved + "/bin/bevelk", "--list-monitors"});
		EXPECT_EQ(monitors.status, 0) << monitors.output;
		EXPECT_NE(monitors.output.find("320x240+0+0"), std::string::npos) << monitors.output;
	}

	std::filesystem::remove(moved + "/lib/bevelk/bevelk.so");
	render = Render(moved + "/bin/bevelk", out.File("b.png"));
	EXPECT_EQ(render.status, 1);
	EXPECT_NE(render.output.find(moved + "/lib/bevelk/bevelk.so: No such file"), std::string::npos)
		<< render.output;
}

// Makes the package into `out`, as `cpack -G DEB` in the build does; empty when it cannot.
std::string MakePackage(const TemporaryDirectory& out)
{
	Program cpack = Program::Run({CPACK_COMMAND, "-G", "DEB", "-B", out.Path(), "--config",
		HostProcess::BuildPath("CPackConfig.cmake")});
	EXPECT_EQ(cpack.status, 0) << cpack.output;
	const std::string deb = out.File("bevelk_" BEVELK_VERSION "_amd64.deb");
	EXPECT_TRUE(std::filesystem::exists(deb)) << cpack.output;
	return cpack.status == 0 && std::filesystem::exists(deb) ? deb : std::string();
}

TEST(Package, TheDebHoldsTheTreeAndDependsOnTheLibrariesItLinks)
{
	for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
		if (!Program::Exists(tool))
			GTEST_SKIP() << tool << " is not installed (dpkg-dev)";
	}
	TemporaryDirectory out;
	const std::string deb = MakePackage(out);
	ASSERT_FALSE(deb.empty());

	Program info = Program::Run({"dpkg-deb", "-I", deb});
	ASSERT_EQ(info.status, 0) << info.output;
	for (const char* field : {"Package: bevelk", "Version: " BEVELK_VERSION, "Section: x11",
			 "Maintainer: BeVELK team", "Description: fireworks screen saver", "Depends: "})
		EXPECT_NE(info.output.find(field), std::string::npos) << field << "\n" << info.output;
	const std::string depends = info.output.substr(info.output.find("Depends: "));
	for (const char* library : {"libc6", "libx11-6", "libxext6", "libxrandr2", "libpng16-16",
			 "libfreetype6", "libfontconfig1"})
		EXPECT_NE(depends.find(library), std::string::npos) << library << "\n" << depends;
	// The X backend is built on Xlib alone.
	EXPECT_EQ(depends.find("libsdl2"), std::string::npos) << depends;

	// Every file lies under /usr, where the package puts it and takes it away again (the archive
	// names its root first).
	Program contents = Program::Run({"dpkg-deb", "-c", deb});
	ASSERT_EQ(contents.status, 0) << contents.output;
	std::istringstream lines(contents.output);
	for (std::string line; std::getline(lines, line);) {
		const std::string path = line.substr(line.rfind(' ') + 1);
		EXPECT_TRUE(path == "./" || path.starts_with("./usr/")) << path;
	}

	const std::string unpacked = out.File("unpacked");
	Program extract = Program::Run({"dpkg-deb", "-x", deb, unpacked});
	ASSERT_EQ(extract.status, 0) << extract.output;
	for (const std::string& file : kInstalledFiles)
		EXPECT_TRUE(std::filesystem::is_regular_file(unpacked + "/usr/" + file)) << file;
	Program render = Render(unpacked + "/usr/bin/bevelk", out.File("a.png"));
	EXPECT_EQ(render.status, 0) << render.output;

	// The changelog's latest entry is the package's version.
	Program changelog = Program::Run(
		{"dpkg-parsechangelog", "-l", SHARE_DIR "/debian/changelog", "--show-field", "Version"});
	EXPECT_EQ(changelog.output, BEVELK_VERSION "\n");
}

// Debian's checker has no error or warning for the package, and, in a hardened build, finds every
// binary bound at once with its relocations read-only, and those that call libc functions it can
// check fortified (a module that calls none is reported whatever the flags).
TEST(Package, LintianAcceptsTheDeb)
{
	if (!Program::Exists("lintian") || !Program::Exists("dpkg-shlibdeps"))
		GTEST_SKIP() << "lintian or dpkg-dev is not installed";
	TemporaryDirectory out;
	const std::string deb = MakePackage(out);
	ASSERT_FALSE(deb.empty());
	Program lintian =
		Program::Run({"lintian", "--fail-on", "error,warning", "--display-info", deb});
	EXPECT_EQ(lintian.status, 0) << lintian.output;
	for (const char* tag : {"E: ", "W: "})
		EXPECT_EQ(lintian.output.find(tag), std::string::npos) << lintian.output;
#ifdef BEVELK_HARDENED
	for (const char* tag : {"hardening-no-bindnow", "hardening-no-relro", "hardening-no-pie",
			 "hardening-no-fortify-functions [usr/bin/bevelk]",
			 "hardening-no-fortify-functions [usr/lib/bevelk/libplatform.so]"})
		EXPECT_EQ(lintian.output.find(tag), std::string::npos) << tag << "\n" << lintian.output;
#endif
}

}  // namespace
