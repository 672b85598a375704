#include <display/BackendModule.h>

#include <dlfcn.h>

namespace {

// Where libplatform.so lies, which its modules lie beside, installed or in a build tree.
std::string OwnDirectory()
{
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&OpenBackendModule), &info) == 0
		|| info.dli_fname == nullptr)
		return ".";
	const std::string path = info.dli_fname;
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<DisplayBackend> OpenBackendModule(const char* name, const DisplayOptions& options,
	std::string* error)
{
	const std::string path = OwnDirectory() + "/libplatform-" + name + ".so";
	// Kept for the rest of the process, as the backend is; bound lazily, as the command itself is,
	// since the backends' libraries are called little.
	void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
	if (module == nullptr) {
		*error = std::string("cannot load the display module: ") + dlerror();
		return nullptr;
	}
	auto open = reinterpret_cast<OpenBackendFunction>(dlsym(module, "bevelk_open_backend"));
	if (open == nullptr) {
		*error = "cannot load the display module " + path + ": it opens no display";
		return nullptr;
	}
	return std::unique_ptr<DisplayBackend>(open(options, error));
}
