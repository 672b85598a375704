// bevelk render, through the real command and the real module.
#include "HostProcess.h"
#include "TemporaryDirectory.h"
#include "Unwritable.h"

#include <graphics/Canvas.h>
#include <graphics/PngFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <thread>

namespace {

// Runs the built command as a child process and judges it by its exit status, its error text and
// the pictures it leaves behind. Most tests go through Run, which points the settings folder at
// the test's own temporary directory and keeps the error text for later checks; a picture is then
// compared as raw file bytes, as decoded pixels or as a hash of those pixels. Tests that need a
// different settings folder, a signal or a shell start the process themselves. Settings stored
// with "config set" reach a later render only if both get the same XDG_CONFIG_HOME.
class Render : public testing::Test {
protected:
	// Runs render with settings of this test's own (none: the defaults) and returns the status.
	int Run(std::vector<std::string> arguments)
	{
		// The subcommand has to be the first word. The vector is a copy, so the caller's list
		// stays as it was.
		arguments.insert(arguments.begin(), "render");
		HostProcess bevelk(arguments, {"XDG_CONFIG_HOME=" + directory.Path()});
		int status = bevelk.Wait();
		// Replaced on each run, so a check of errors speaks of the latest Run only. Processes that
		// a test starts directly do not change it.
		errors = bevelk.Errors();
		return status;
	}

	static std::string Bytes(const std::string& path)
	{
		// A file that cannot be opened gives an empty string, not an error, so two missing files
		// compare as equal.
		std::ifstream file(path, std::ios::binary);
		std::stringstream bytes;
		bytes << file.rdbuf();
		return bytes.str();
	}

	// Counts the pixels whose value is not 0, which is black; each comparison adds 1 or 0.
	static int LitPixels(const Canvas& canvas)
	{
		int lit = 0;
		for (int32 y = 0; y < canvas.Height(); y++)
			for (int32 x = 0; x < canvas.Width(); x++)
				lit += canvas.PixelAt(x, y) != 0;
		return lit;
	}

	std::string Output(const std::string& name) const { return directory.File(name); }

	// GoogleTest builds a new fixture for each test, so settings and pictures never carry over
	// from one test to the next. The settings folder and the outputs share this directory.
	TemporaryDirectory directory;
	std::string errors;
};

TEST_F(Render, WritesTheLastFrameAtTheSizeAskedWithFireworksOnIt)
{
	ASSERT_EQ(Run({"--size", "320x240", "--frames", "60", "--seed", "1", "-o", Output("a.png")}), 0)
		<< errors;
	Canvas picture;
	ASSERT_EQ(PngFile::Read(Output("a.png").c_str(), &picture), B_OK);
	EXPECT_EQ(picture.Width(), 320);
	EXPECT_EQ(picture.Height(), 240);
	// A correct size alone would also fit an all-black picture; more than 20 of the 76800 pixels
	// must be lit.
	EXPECT_GT(LitPixels(picture), 20);
}

// Compares whole files, so the encoding has to repeat as well as the frame. Everything but the
// seed is the same in the three runs.
TEST_F(Render, TheSameSeedRepeatsAndAnotherSeedDiffers)
{
	for (const char* name : {"one.png", "again.png"})
		ASSERT_EQ(Run({"--size", "200x150", "--frames", "40", "--seed", "5", "-o", Output(name)}),
			0)
			<< errors;
	ASSERT_EQ(
		Run({"--size", "200x150", "--frames", "40", "--seed", "6", "-o", Output("other.png")}), 0)
		<< errors;
	std::string one = Bytes(Output("one.png"));
	// Without this, two pictures that could not be read would pass as equal.
	EXPECT_FALSE(one.empty());
	EXPECT_EQ(one, Bytes(Output("again.png")));
	EXPECT_NE(one, Bytes(Output("other.png")));
}

// Frames count from 0, so with --every 10 the tenth and twentieth are numbered 9 and 19. The 25th,
// number 24, completes no group of ten and is not written, nor is the plain name.
TEST_F(Render, EveryKWritesTheNumberedFramesThatAPlainRunEndsOn)
{
	ASSERT_EQ(Run({"--size", "64x48", "--frames", "25", "--every", "10", "--seed", "3", "-o",
				  Output("out.png")}),
		0)
		<< errors;
	EXPECT_TRUE(std::filesystem::exists(Output("out-0009.png")));
	EXPECT_TRUE(std::filesystem::exists(Output("out-0019.png")));
	EXPECT_FALSE(std::filesystem::exists(Output("out-0024.png")));
	EXPECT_FALSE(std::filesystem::exists(Output("out.png")));

	ASSERT_EQ(Run({"--size", "64x48", "--frames", "20", "--seed", "3", "-o", Output("plain.png")}),
		0)
		<< errors;
	// A run of 20 frames ends on number 19, so writing pictures along the way must not alter the
	// simulation.
	EXPECT_EQ(Bytes(Output("out-0019.png")), Bytes(Output("plain.png")));
}

// Renders each size twice, once scaled and once at the rounded-up smaller size with the same seed,
// then checks every pixel of the large picture against the one its block comes from.
TEST_F(Render, AtScaleNEachPixelOfTheSmallerFrameIsAnExactBlock)
{
	struct Case {
		const char* size;
		const char* scale;
		const char* logicalSize;
	};
	// Rounding up gives 97x61 at 3 a logical (97 + 2) / 3 = 33 by (61 + 2) / 3 = 21, whose last
	// column and row are one pixel thick. At 5x3 a single block of 8 is larger than the whole
	// picture.
	const Case cases[] = {
		{"320x240", "2", "160x120"},
		{"97x61", "3", "33x21"},  // the last blocks cut by the edges
		{"64x48", "8", "8x6"},
		{"5x3", "8", "1x1"},
	};
	// Many fireworks that leave their tracks, so that even small frames are lit.
	for (const auto& [key, value] : {std::pair{"numfireworks", "30"}, {"clearscreen", "100000"}}) {
		// Stored in the folder that Run uses, so the scaled and the plain render both read these
		// values.
		HostProcess set({"config", "set", key, value}, {"XDG_CONFIG_HOME=" + directory.Path()});
		ASSERT_EQ(set.Wait(), 0) << set.Errors();
	}
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.size) + " at " + c.scale);
		ASSERT_EQ(Run({"--size", c.size, "--scale", c.scale, "--frames", "90", "--seed", "4", "-o",
					  Output("scaled.png")}),
			0)
			<< errors;
		ASSERT_EQ(Run({"--size", c.logicalSize, "--frames", "90", "--seed", "4", "-o",
					  Output("logical.png")}),
			0)
			<< errors;
		Canvas scaled, logical;
		ASSERT_EQ(PngFile::Read(Output("scaled.png").c_str(), &scaled), B_OK);
		ASSERT_EQ(PngFile::Read(Output("logical.png").c_str(), &logical), B_OK);
		const int32 scale = std::stoi(c.scale);
		ASSERT_EQ(scaled.Width(), std::stoi(c.size));
		// Checked before the pixels, since x / scale below must stay inside the logical picture:
		// for x = 96 and scale 3 it is 32, the last of 33 columns.
		ASSERT_EQ(logical.Width(), (scaled.Width() + scale - 1) / scale);
		ASSERT_EQ(logical.Height(), (scaled.Height() + scale - 1) / scale);
		// Mismatches are counted and reported once, where a check per pixel could print thousands
		// of failures.
		int32 wrong = 0;
		for (int32 y = 0; y < scaled.Height(); y++)
			for (int32 x = 0; x < scaled.Width(); x++)
				wrong += scaled.PixelAt(x, y) != logical.PixelAt(x / scale, y / scale);
		EXPECT_EQ(wrong, 0);
		// Two black pictures would match too, so the smaller one must show something. The 1x1 case
		// is exempt, as its one pixel may well be dark.
		if (logical.Width() > 1) {
			EXPECT_GT(LitPixels(logical), 0) << "a frame with fireworks on it";
		}
	}
}

// For a render to a file, "auto" must come out as 1: both give the same bytes as a run without the
// option.
TEST_F(Render, AutoAndOneAreTheScaleOfAPicture)
{
	for (const char* scale : {"1", "auto"}) {
		SCOPED_TRACE(scale);
		ASSERT_EQ(Run({"--size", "120x90", "--scale", scale, "--frames", "40", "--seed", "8", "-o",
					  Output("scaled.png")}),
			0)
			<< errors;
		ASSERT_EQ(
			Run({"--size", "120x90", "--frames", "40", "--seed", "8", "-o", Output("plain.png")}),
			0)
			<< errors;
		EXPECT_EQ(Bytes(Output("scaled.png")), Bytes(Output("plain.png")));
	}
}

// With one frame and --every 1 the number is always 0000, so only its place varies. A dot in a
// folder name starts no extension, nor does the leading dot of ".png", and of "a.b.png" only the
// last part counts.
TEST_F(Render, NumbersGoBeforeTheExtensionOnly)
{
	std::filesystem::create_directory(Output("v1.d"));
	const std::pair<std::string, std::string> cases[] = {
		{"frame", "frame-0000"},
		{"v1.d/frame", "v1.d/frame-0000"},
		{"v1.d/.png", "v1.d/.png-0000"},
		{"v1.d/a.b.png", "v1.d/a.b-0000.png"},
	};
	for (const auto& [given, written] : cases) {
		SCOPED_TRACE(given);
		ASSERT_EQ(Run({"--size", "8x8", "--frames", "1", "--every", "1", "-o", Output(given)}), 0)
			<< errors;
		EXPECT_TRUE(std::filesystem::exists(Output(written)));
	}
}

// The smallest size must neither fail nor be rounded to another. No seed is given, so nothing is
// said about the pixel's colour.
TEST_F(Render, OnePixelWorks)
{
	ASSERT_EQ(Run({"--size", "1x1", "--frames", "30", "-o", Output("dot.png")}), 0) << errors;
	Canvas picture;
	ASSERT_EQ(PngFile::Read(Output("dot.png").c_str(), &picture), B_OK);
	EXPECT_EQ(picture.Width(), 1);
	EXPECT_EQ(picture.Height(), 1);
}

TEST_F(Render, AnUnwritablePlaceIsReportedBeforeAnyWork)
{
	// A folder at the output's own name: the path exists, yet no picture can go there.
	std::filesystem::create_directory(Output("taken.png"));
	const std::pair<std::string, const char*> cases[] = {
		{Output("missing/a.png"), "missing/"},
		{Output("taken.png"), "it is a directory"},
	};
	for (const auto& [path, named] : cases) {
		SCOPED_TRACE(path);
		EXPECT_EQ(Run({"--size", "8x8", "--frames", "1", "-o", path}), 1);
		// The message has to point at the cause, here the missing folder or the directory in the
		// way, as well as say that writing failed.
		EXPECT_NE(errors.find(named), std::string::npos) << errors;
		EXPECT_NE(errors.find("bevelk: cannot write"), std::string::npos) << errors;
	}
}

// An output that is no regular file is refused and stays what it was: a device keeps its node,
// a FIFO is not opened (which would block), a socket is not replaced.
TEST_F(Render, AnOutputThatIsNoFileStaysWhatItWas)
{
	// The makers are held as std::function because each lambda has a type of its own.
	struct Case {
		const char* name;
		std::function<int(const std::string&)> make;
		const char* reason;
		bool needsRoot;  // to make a device node
	} cases[] = {
		{"fulldev",
			[](const std::string& path) {
				return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7));
			},
			"it is a character device, not a regular file", true},
		{"fifo.png", [](const std::string& path) { return mkfifo(path.c_str(), 0600); },
			"it is a FIFO, not a regular file", false},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// Goes on to the next case instead of skipping the test, so the FIFO is still tried
		// without root.
		if (test.needsRoot && geteuid() != 0) {
			GTEST_LOG_(INFO) << "not tried without root: " << test.name;
			continue;
		}
		const std::string path = Output(test.name);
		ASSERT_EQ(test.make(path), 0);
		struct stat before;
		// lstat looks at the name itself and does not follow a link, so a link put in its place
		// would show as a change.
		ASSERT_EQ(lstat(path.c_str(), &before), 0);
		// The second run shows that the first refusal left the path in a state that is refused
		// again.
		for (int run = 0; run < 2; run++) {
			EXPECT_EQ(Run({"--size", "8x8", "--frames", "1", "-o", path}), 1);
			EXPECT_NE(errors.find(test.reason), std::string::npos) << errors;
			struct stat after;
			ASSERT_EQ(lstat(path.c_str(), &after), 0);
			// A new inode would mean the node was replaced, even by one of the same kind; the mode
			// covers type and permissions, and st_rdev the device a node stands for.
			EXPECT_EQ(after.st_ino, before.st_ino);
			EXPECT_EQ(after.st_mode, before.st_mode);
			EXPECT_EQ(after.st_rdev, before.st_rdev);
		}
	}
}

// A picture that cannot be written whole leaves the file that was there, and nothing else.
TEST_F(Render, AFailedWriteLeavesTheEarlierPicture)
{
	// Tries out what the script needs, a user namespace with the caller as root and a mount
	// namespace, since a system may forbid either.
	if (system("unshare -rm true >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "no mount namespaces here";
	const std::string place = Output("full");
	std::filesystem::create_directory(place);
	const std::string script = Output("full.sh");
	// The script gets the folder as $1 and the command as $2. The earlier picture is written
	// before the filler takes the remaining space, and without set -e the script goes on after cat
	// and render fail. The stream is a temporary, so the file is flushed and closed before the
	// shell reads it.
	std::ofstream(script) << "mount -t tmpfs -o size=64k tmpfs \"$1\"\n"
						  << "printf earlier > \"$1/out.png\"\n"
						  << "cat /dev/zero > \"$1/filler\" 2>/dev/null\n"
						  << "\"$2\" render --size 256x256 --frames 1 -o \"$1/out.png\"\n"
						  << "echo \"status $?\"\nls -a \"$1\"\ncat \"$1/out.png\"\n";
	const std::string output =
		ShellOutput("XDG_CONFIG_HOME='" + directory.Path() + "' unshare -rm sh '" + script + "' '"
			+ place + "' '" + HostProcess::BuildPath("bevelk") + "'");
	EXPECT_NE(output.find("status 1"), std::string::npos) << output;
	EXPECT_NE(output.find("cannot write " + place + "/out.png"), std::string::npos) << output;
	// ls -a lists hidden names too, so a leftover temporary file would appear here.
	EXPECT_EQ(output.find(".tmp-"), std::string::npos) << output;
	// out.png sorts last in the listing, so the file's contents follow it directly: this one
	// search finds both the name and the untouched text.
	EXPECT_NE(output.find("out.png\nearlier"), std::string::npos) << output;
}

TEST_F(Render, AModuleThatCannotRunIsNamedWithTheReason)
{
	std::ofstream(Output("text.so")) << "not a library\n";
	// Each of these modules is built to fail in the one way its name says.
	auto module = [](const char* fault) {
		return std::string(TEST_MODULE_DIR) + "/test-module-" + fault + ".so";
	};
	// Ordered roughly by how far loading gets: no file, no library, no usable export, no saver
	// object, a failed initialisation and last a failed start.
	const std::pair<std::string, const char*> cases[] = {
		{Output("absent.so"), "No such file or directory"},
		// A bare name is a file here, not a library looked up on the system's path.
		{"libc.so.6", "./libc.so.6: No such file or directory"},
		{Output("text.so"), "cannot load module"},
		{directory.Path(), "not a file"},
		{module("no-exports"), "does not export saverVersionID"},
		{module("no-version"), "does not export saverVersionID"},
		{module("null-saver"), "made no saver object"},
		{module("init-fails"), "failed to initialise"},
		{module("start-fails"), "could not start"},
	};
	for (const auto& [path, reason] : cases) {
		SCOPED_TRACE(path);
		EXPECT_EQ(Run({"--module", path, "--size", "8x8", "--frames", "2", "-o", Output("m.png")}),
			1);
		EXPECT_NE(errors.find(reason), std::string::npos) << errors;
		// The first newline must be the last character, so the reason comes as a single line. For
		// empty output both sides would be npos, which is why the reason is looked for first.
		EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
		// Even a module that fails as late as its start must leave no picture.
		EXPECT_FALSE(std::filesystem::exists(Output("m.png")));
	}
}

// Whether the process watches for signals yet: from then on it ends in order on one.
bool WatchesSignals(pid_t pid)
{
	// With an error code, a process that has already gone has no folder to list and counts as not
	// watching, where the plain form would throw.
	std::error_code error;
	for (const auto& entry :
		std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
		// Linux shows a descriptor made by signalfd under this link text.
		if (std::filesystem::read_symlink(entry.path(), error) == "anon_inode:[signalfd]")
			return true;
	}
	return false;
}

// The frame count is far too high to finish, so the run can end only by the signal or by failing.
TEST_F(Render, AnInterruptedRenderStopsTheSaverAndSaysSo)
{
	for (int signal : {SIGINT, SIGTERM}) {
		SCOPED_TRACE(signal);
		HostProcess bevelk(
			{"render", "--size", "64x64", "--frames", "2000000000", "-o", Output("never.png")},
			{"XDG_CONFIG_HOME=" + directory.Path()});
		// A signal sent before the command watches for it would end the process by default action,
		// without the message. Running() keeps the loop from spinning forever if the command fails
		// early.
		while (bevelk.Running() && !WatchesSignals(bevelk.Pid()))
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		bevelk.Signal(signal);
		// The shell's convention for a signal: 130 for SIGINT and 143 for SIGTERM.
		EXPECT_EQ(bevelk.Wait(), 128 + signal);
		EXPECT_NE(bevelk.Errors().find("bevelk: render interrupted after"), std::string::npos)
			<< bevelk.Errors();
		EXPECT_FALSE(std::filesystem::exists(Output("never.png")));
	}
}

// Whether the process's main thread waits in an open, as on a FIFO nobody reads.
bool WaitsInOpen(pid_t pid)
{
	// The file starts with the number of the system call the thread is blocked in. While the
	// thread is running it holds a word instead, so no number is read and the result is false.
	std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
	long number = -1;
	syscall >> number;
	return number == SYS_openat || number == SYS_open;
}

// An output nobody reads (a FIFO) holds up no signal: whether the render waits to open it or
// refuses it, the command is over within a moment of SIGTERM.
TEST_F(Render, ASignalEndsARenderWhoseOutputIsAFifoNobodyReads)
{
	const std::string fifo = Output("pipe.png");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	HostProcess bevelk({"render", "--size", "16x16", "--frames", "1", "-o", fifo},
		{"XDG_CONFIG_HOME=" + directory.Path()});
	// Bounds the wait for either outcome, so a render that neither opens the FIFO nor ends fails
	// the test instead of hanging it.
	const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (
		bevelk.Running() && !WaitsInOpen(bevelk.Pid()) && std::chrono::steady_clock::now() < limit)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	// The command refused the FIFO and ended by itself: there is nothing to signal, but the status
	// must show failure.
	if (!bevelk.Running()) {
		EXPECT_NE(bevelk.Wait(), 0) << "wrote to a FIFO nobody reads";
		return;
	}
	// Tells a real wait in open from a loop that merely ran out of time.
	ASSERT_TRUE(WaitsInOpen(bevelk.Pid()));
	bevelk.Signal(SIGTERM);
	const auto signalled = std::chrono::steady_clock::now();
	EXPECT_EQ(bevelk.Wait(10), 128 + SIGTERM) << bevelk.Errors();
	// Taken from just after the signal, so that a slow start of the command does not count against
	// the two seconds.
	EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
}

// The copy lies outside the build's module folder, so loading cannot depend on where the module
// was built.
TEST_F(Render, AWorkingModuleIsLoadedFromAnyPath)
{
	std::string copy = Output("copy.so");
	std::filesystem::copy_file(std::string(TEST_MODULE_DIR) + "/test-module-clears.so", copy);
	EXPECT_EQ(Run({"--module", copy, "--size", "8x8", "--frames", "2", "-o", Output("c.png")}), 0)
		<< errors;
	EXPECT_TRUE(std::filesystem::exists(Output("c.png")));
}

// A hash of the pixels, not of the file, so that another libpng or zlib cannot change it.
uint64 PixelHash(const Canvas& canvas)
{
	// Each pixel is mixed in by xor and then multiplied, so the same pixels in another order give
	// another hash. Unsigned overflow wraps by definition, which keeps the value the same on every
	// platform.
	uint64 hash = 14695981039346656037ull;
	for (int32 y = 0; y < canvas.Height(); y++)
		for (int32 x = 0; x < canvas.Width(); x++) {
			hash ^= canvas.PixelAt(x, y);
			hash *= 1099511628211ull;
		}
	return hash;
}

// A setting as the command line gives it: its key with - for _, booleans as a flag.
std::vector<std::string> SettingWords(const std::string& key, const std::string& value)
{
	std::string option = "--" + key;
	std::replace(option.begin(), option.end(), '_', '-');
	// A flag stands alone: massive = true becomes the one word --massive, while color_mode = 1
	// becomes the two words --color-mode and 1.
	if (value == "true")
		return {option};
	if (value == "false")
		return {"--no-" + key};
	return {option, value};
}

// Recorded frames: the simulation and its drawing must keep them bit for bit through any rework.
// A mismatch prints the hash the frame has now.
TEST_F(Render, FramesForASeedStayThoseRecorded)
{
	struct Case {
		const char* size;
		const char* frames;
		const char* seed;
		std::vector<std::pair<const char*, const char*>> settings;
		uint64 hash;
	};
	// Between them the cases cover the defaults and different colour modes, gravities, sizes and
	// amounts of fireworks. A deliberate change of the drawing means recording new hashes here.
	const Case cases[] = {
		{"320x240", "120", "7", {}, 0x7dab17bce9b37842ull},
		{"640x480", "90", "11",
			{{"numfireworks", "100"}, {"massive", "true"}, {"multi", "true"}, {"clearscreen", "0"}},
			0x6155e693106dcc4ull},
		{"800x600", "150", "3",
			{{"numfireworks", "40"}, {"gravity", "0.5"}, {"color_mode", "1"}, {"multi", "true"},
				{"color_one", "255,0,0"}},
			0x2728a990063efca0ull},
		{"1024x768", "200", "5",
			{{"numfireworks", "60"}, {"gravity", "2"}, {"color_mode", "3"}, {"massive", "true"},
				{"clearscreen", "1"}},
			0xcb5b3ef164e994d2ull},
		{"97x61", "300", "9", {{"numfireworks", "30"}, {"color_mode", "2"}, {"multi", "true"}},
			0x81a779503382eeeeull},
	};
	int index = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.size);
		// A new folder per case, so the settings of one case cannot leak into the next.
		TemporaryDirectory home;
		for (const auto& [key, value] : c.settings) {
			HostProcess set({"config", "set", key, value}, {"XDG_CONFIG_HOME=" + home.Path()});
			ASSERT_EQ(set.Wait(), 0) << set.Errors();
		}
		std::string out = Output("golden" + std::to_string(index++) + ".png");
		HostProcess bevelk(
			{"render", "--size", c.size, "--frames", c.frames, "--seed", c.seed, "-o", out},
			{"XDG_CONFIG_HOME=" + home.Path()});
		ASSERT_EQ(bevelk.Wait(), 0) << bevelk.Errors();
		Canvas picture;
		ASSERT_EQ(PngFile::Read(out.c_str(), &picture), B_OK);
		// Prints the hash in the form the table uses, ready to be compared or copied.
		EXPECT_EQ(PixelHash(picture), c.hash) << std::hex << "0x" << PixelHash(picture) << "ull";

		// The same settings given for the run instead of stored make the same frame.
		TemporaryDirectory freshHome;
		// Uses the same output path again; the earlier picture is replaced, so the read below sees
		// the frame of this second run.
		std::vector<std::string> arguments = {"render", "--size", c.size, "--frames", c.frames,
			"--seed", c.seed, "-o", out};
		for (const auto& [key, value] : c.settings) {
			std::vector<std::string> words = SettingWords(key, value);
			arguments.insert(arguments.end(), words.begin(), words.end());
		}
		HostProcess given(arguments, {"XDG_CONFIG_HOME=" + freshHome.Path()});
		ASSERT_EQ(given.Wait(), 0) << given.Errors();
		ASSERT_EQ(PngFile::Read(out.c_str(), &picture), B_OK);
		EXPECT_EQ(PixelHash(picture), c.hash) << "given on the command line";
	}
}

// Settings given for a run stand in for those keys only, and the user's file is neither written
// nor touched, nor is anything left behind.
TEST_F(Render, SettingsGivenForARunLeaveTheFileAsItWas)
{
	// The user's folder holds the base settings, the expected one the same with the two overrides
	// stored, and the third stands in for TMPDIR.
	TemporaryDirectory user, expected, temporary;
	for (const TemporaryDirectory* home : {&user, &expected}) {
		for (const auto& [key, value] : {std::pair{"numfireworks", "3"}, {"gravity", "2"},
				 {"massive", "false"}, {"color_mode", "1"}}) {
			HostProcess set({"config", "set", key, value}, {"XDG_CONFIG_HOME=" + home->Path()});
			ASSERT_EQ(set.Wait(), 0) << set.Errors();
		}
	}
	// Stores over the base values what the run below is given as options, so both routes should
	// end in the same settings: 50 fireworks, massive on, gravity 2 and colour mode 1.
	for (const auto& [key, value] : {std::pair{"numfireworks", "50"}, {"massive", "true"}}) {
		HostProcess set({"config", "set", key, value}, {"XDG_CONFIG_HOME=" + expected.Path()});
		ASSERT_EQ(set.Wait(), 0) << set.Errors();
	}
	const std::string file = user.File("BeVELK");
	const std::string before = Bytes(file);
	// Equal bytes would not reveal a file rewritten with the same contents; its time does.
	const auto modified = std::filesystem::last_write_time(file);

	const std::vector<std::string> render = {"render", "--size", "200x150", "--frames", "60",
		"--seed", "4"};
	// Puts the shared words in front and the output behind, so the runs differ only in their
	// folder, options and file name.
	auto run = [&](const TemporaryDirectory& home, std::vector<std::string> arguments,
				   const std::string& out) {
		arguments.insert(arguments.begin(), render.begin(), render.end());
		arguments.insert(arguments.end(), {"-o", out});
		HostProcess bevelk(arguments,
			{"XDG_CONFIG_HOME=" + home.Path(), "TMPDIR=" + temporary.Path()});
		EXPECT_EQ(bevelk.Wait(), 0) << bevelk.Errors();
		EXPECT_EQ(bevelk.Errors(), "");
		return Bytes(out);
	};
	const std::string given = run(user, {"--numfireworks", "50", "--massive"}, Output("g.png"));
	EXPECT_EQ(given, run(expected, {}, Output("e.png")));
	// Shows that the options change the picture at all; without that the match above would prove
	// nothing.
	EXPECT_NE(given, run(user, {}, Output("u.png")));

	EXPECT_EQ(Bytes(file), before);
	EXPECT_EQ(std::filesystem::last_write_time(file), modified);
	EXPECT_TRUE(std::filesystem::is_empty(temporary.Path())) << "the run's settings are gone";
}

// Settings given for a run need no place to write: not the settings folder, read-only here and
// left as it was, nor a temporary directory, whatever TMPDIR holds. The keys not given come from
// the file, or take their defaults when there is none.
TEST_F(Render, SettingsGivenForARunNeedNoWritablePlace)
{
	TemporaryDirectory expected, stored, empty;
	// GoogleTest's ASSERT macros return from the function they are in, so this lambda returns
	// nothing, and a failure leaves the lambda, not the test.
	auto set = [](const TemporaryDirectory& home, const char* key, const char* value) {
		HostProcess config({"config", "set", key, value}, {"XDG_CONFIG_HOME=" + home.Path()});
		ASSERT_EQ(config.Wait(), 0) << config.Errors();
	};
	set(expected, "numfireworks", "20");
	set(expected, "gravity", "2");
	set(stored, "numfireworks", "3");
	set(stored, "gravity", "2");
	// Writes into the fixture's own directory, which stays writable while the settings folder is
	// made read-only.
	auto render = [&](const TemporaryDirectory& home, std::vector<std::string> given,
					  const std::string& temporary) {
		std::vector<std::string> arguments = {"render", "--size", "200x150", "--frames", "60",
			"--seed", "4", "-o", Output("frame.png")};
		arguments.insert(arguments.end(), given.begin(), given.end());
		HostProcess bevelk(arguments, {"XDG_CONFIG_HOME=" + home.Path(), temporary});
		EXPECT_EQ(bevelk.Wait(), 0) << bevelk.Errors();
		EXPECT_EQ(bevelk.Errors(), "");
		return Bytes(Output("frame.png"));
	};
	// The reference frame, from 20 fireworks and gravity 2 stored in a file.
	const std::string frame = render(expected, {}, "TMPDIR");
	// The stored 3 fireworks must give another frame, or the cases below could match with their
	// option ignored.
	ASSERT_NE(render(stored, {}, "TMPDIR"), frame);

	struct Case {
		const TemporaryDirectory* home;
		std::vector<std::string> given;
		std::string temporary;  // TMPDIR, as HostProcess takes it
	};
	// With a file only the number of fireworks is given and gravity 2 comes from the file. The
	// empty folder has none, so gravity must be given too or its default would be used.
	const Case cases[] = {
		{&stored, {"--numfireworks", "20"}, "TMPDIR"},
		{&stored, {"--numfireworks", "20"}, "TMPDIR="},
		{&stored, {"--numfireworks", "20"}, "TMPDIR=/nonexistent/bevelk"},
		{&stored, {"--numfireworks", "20"}, "TMPDIR=relative"},
		{&empty, {"--numfireworks", "20", "--gravity", "2"}, "TMPDIR"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE((c.home == &empty ? "no file, " : "") + c.temporary);
		// Held for the rest of the pass, so the render runs while the folder cannot be written.
		Unwritable readOnly(c.home->Path());
		if (!readOnly.Applied())
			GTEST_SKIP() << "cannot take write access to a directory away here";
		// Taken after write access is gone, so that taking it away does not itself count as a
		// change.
		const std::string before = c.home->State();
		EXPECT_EQ(render(*c.home, c.given, c.temporary), frame);
		EXPECT_EQ(c.home->State(), before);
	}
}

}  // namespace
