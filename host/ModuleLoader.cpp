#include "ModuleLoader.h"

#include <screensaver/ScreenSaver.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The host loads one image; its id is what the module's constructor is told.
constexpr image_id kModuleImage = 1;

// Beside the executable in a build tree; where the install puts it otherwise.
std::string DefaultPath()
{
	char exe[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	if (length <= 0)
		throw std::runtime_error("cannot find the executable's directory to load bevelk.so; "
								 "use --module PATH");
	const std::filesystem::path directory =
		std::filesystem::path(std::string(exe, size_t(length))).parent_path();
	const std::filesystem::path beside = directory / "bevelk.so";
	if (std::filesystem::exists(beside))
		return beside;
	return directory.parent_path() / "lib/bevelk/bevelk.so";
}

}  // namespace

ModuleLoader::ModuleLoader(const std::string& modulePath, const BMessage& settings)
	: path(modulePath.empty() ? DefaultPath() : modulePath), settings(settings)
{
	// Without a slash dlopen would search the library path instead of opening this file.
	if (path.find('/') == std::string::npos)
		path = "./" + path;
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		throw std::runtime_error("cannot load module " + path + ": " + strerror(errno));
	if (!S_ISREG(info.st_mode))
		throw std::runtime_error("cannot load module " + path + ": not a file");
	// The module stays mapped until the process ends: a window thread may still be deleting the
	// module's panel views after the command's scope is left.
	handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
	if (handle == nullptr) {
		std::string reason = dlerror();
		if (reason.starts_with(path + ": "))
			reason.erase(0, path.size() + 2);
		throw std::runtime_error("cannot load module " + path + ": " + reason);
	}
	try {
		Symbol(kVersionSymbol);
		Symbol(kInstantiateSymbol);
	} catch (...) {
		dlclose(handle);
		throw;
	}
}

ModuleLoader::~ModuleLoader()
{
	dlclose(handle);
}

std::unique_ptr<BScreenSaver> ModuleLoader::Instantiate()
{
	auto instantiate = reinterpret_cast<instantiate_screen_saver_func>(Symbol(kInstantiateSymbol));
	// A copy each, so that a module that changes its message changes no other saver's.
	BMessage message(settings);
	std::unique_ptr<BScreenSaver> saver(instantiate(&message, kModuleImage));
	if (!saver)
		throw std::runtime_error("module " + path + " made no saver object");
	if (status_t status = saver->InitCheck(); status != B_OK)
		throw std::runtime_error("the saver of module " + path + " failed to initialise (status "
			+ std::to_string(status) + ")");
	return saver;
}

void* ModuleLoader::Symbol(const char* name) const
{
	void* symbol = dlsym(handle, name);
	if (symbol == nullptr)
		throw std::runtime_error(
			path + " is not a screen-saver module: it does not export " + name);
	return symbol;
}
