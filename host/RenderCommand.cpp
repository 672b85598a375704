#include "RenderCommand.h"

#include "CommandLine.h"
#include "ModuleLoader.h"
#include "PixelScale.h"
#include "SaverRunner.h"
#include "SignalWatcher.h"
#include "settings/SettingKeys.h"

#include <graphics/Canvas.h>
#include <graphics/PngFile.h>
#include <interface/View.h>
#include <kernel/VirtualClock.h>
#include <screensaver/ScreenSaver.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// out.png gives out-0009.png: the frame number goes before the extension.
std::string FramePath(const std::string& path, int32 frame)
{
	char number[16];
	snprintf(number, sizeof(number), "-%04d", int(frame));
	size_t dot = path.rfind('.');
	size_t slash = path.rfind('/');
	// The dot must lie in the last path component and not begin it: "a.b/out" and "dir/.png" get
	// the number at the end.
	if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash + 2))
		return path + number;
	return path.substr(0, dot) + number + path.substr(dot);
}

// "a directory", "a FIFO", ...: what an output that is no regular file is.
std::string NotAFile(const struct stat& info)
{
	if (S_ISDIR(info.st_mode))
		return "it is a directory";
	const char* kind = S_ISCHR(info.st_mode) ? "a character device"
		: S_ISBLK(info.st_mode)              ? "a block device"
		: S_ISFIFO(info.st_mode)             ? "a FIFO"
		: S_ISSOCK(info.st_mode)             ? "a socket"
											 : "not a file";
	return std::string("it is ") + kind + ", not a regular file";
}

// Fails before any frame is drawn rather than after the whole run. Only regular files are
// written: a device or FIFO would take the picture, block, or be replaced by it.
void CheckWritable(const std::string& path)
{
	struct stat info;
	if (stat(path.c_str(), &info) == 0) {
		if (!S_ISREG(info.st_mode))
			throw std::runtime_error("cannot write " + path + ": " + NotAFile(info));
		if (access(path.c_str(), W_OK) != 0)
			throw std::runtime_error("cannot write " + path + ": " + strerror(errno));
		return;
	}
	size_t slash = path.rfind('/');
	std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
	if (access(directory.c_str(), W_OK | X_OK) != 0)
		throw std::runtime_error("cannot write " + path + ": the directory " + directory
			+ " does not exist or is not writable");
}

// Writes the picture to a new file beside `path` and renames it over `path`: a write that fails
// leaves what was there, and nothing that was there is ever removed. A link is written through,
// to the file it leads to.
void WritePicture(const Canvas& picture, const std::string& path, std::string* error)
{
	std::string target = path;
	struct stat info;
	if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
		if (char* resolved = realpath(path.c_str(), nullptr)) {
			target = resolved;
			free(resolved);
		}
	}
	const bool exists = stat(target.c_str(), &info) == 0;
	if (exists && !S_ISREG(info.st_mode)) {
		*error = "cannot write " + path + ": " + NotAFile(info);
		return;
	}
	const size_t slash = target.rfind('/');
	const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
	const std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
	std::string temporary;
	int fd = -1;
	for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
		char suffix[16];
		snprintf(suffix, sizeof(suffix), "%08x", arc4random());
		temporary = directory + "." + leaf + ".tmp-" + suffix;
		// The umask applies, as to any new file; a file written before keeps its mode.
		fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
		if (fd < 0 && errno != EEXIST)
			break;
	}
	if (fd < 0) {
		*error = "cannot write " + path + ": " + strerror(errno);
		return;
	}
	if (exists)
		fchmod(fd, info.st_mode & 07777);
	close(fd);
	if (PngFile::Write(picture, temporary.c_str(), error) == B_OK
		&& rename(temporary.c_str(), target.c_str()) != 0)
		*error = "cannot write " + path + ": " + strerror(errno);
	if (!error->empty()) {
		unlink(temporary.c_str());
		// The picture's own message names the temporary file.
		if (size_t at = error->find(temporary); at != std::string::npos)
			error->replace(at, temporary.size(), path);
	}
}

// StopSaver waits for the update thread, which sleeps on the virtual clock: keep the clock
// moving until the thread has seen the stop.
void StopOnVirtualClock(BScreenSaver& saver, bigtime_t tick)
{
	std::atomic<bool> stopped = false;
	std::thread clock([&] {
		while (!stopped) {
			advance_virtual_clock(tick);
			wait_for_virtual_clock_idle();
		}
	});
	saver.StopSaver();
	stopped = true;
	clock.join();
}

}  // namespace

int RunRenderCommand(const CommandLine& line)
{
	std::atomic<bool> interrupted = false;
	SignalWatcher signals([&] { interrupted = true; });
	CheckWritable(line.every > 0 ? FramePath(line.output, line.every - 1) : line.output);
	ModuleLoader module(line.module, SettingsMessage(line.settingsGiven, line.settings));

	// Before the saver exists: its constructor seeds the generator from the clock.
	use_virtual_clock(0);
	std::unique_ptr<BScreenSaver> saver = module.Instantiate();
	if (line.seed)
		srandom(*line.seed);

	// Pictures are of no monitor: auto is 1.
	const int32 scale = ScaleFor(Monitor(), line.scale.value_or(0));
	Canvas canvas(LogicalExtent(line.width, scale), LogicalExtent(line.height, scale));
	Canvas magnified(scale > 1 ? line.width : 0, scale > 1 ? line.height : 0);
	const Canvas& picture = scale > 1 ? magnified : canvas;
	std::unique_ptr<BView> view(
		SaverRunner::NewView(BRect(0, 0, canvas.Width() - 1, canvas.Height() - 1)));
	view->SetOffscreenCanvas(&canvas);
	if (saver->StartSaver(view.get(), false) != B_OK)
		throw std::runtime_error("the saver of module " + module.Path() + " could not start");

	std::string error;
	int32 frame = 0;
	for (; frame < line.frames && !interrupted && error.empty(); frame++) {
		if (frame > 0)
			advance_virtual_clock(SaverRunner::TickOf(*saver));
		wait_for_virtual_clock_idle();
		saver->Draw(view.get(), frame);
		const bool written =
			line.every > 0 ? (frame + 1) % line.every == 0 : frame == line.frames - 1;
		if (!written)
			continue;
		if (scale > 1)
			magnified.Magnify(canvas, scale);
		WritePicture(picture, line.every > 0 ? FramePath(line.output, frame) : line.output, &error);
	}
	StopOnVirtualClock(*saver, SaverRunner::TickOf(*saver));
	saver.reset();

	if (!error.empty())
		throw std::runtime_error(error);
	if (frame < line.frames) {
		fprintf(stderr, "bevelk: render interrupted after %d of %d frames\n", int(frame),
			int(line.frames));
		return 1;
	}
	return 0;
}
