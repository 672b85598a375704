#pragma once

#include <display/Display.h>
#include <display/DisplayBackend.h>

#include <memory>
#include <string>

// The desktop backends live in modules of their own beside libplatform.so (libplatform-x11.so,
// libplatform-wayland.so), loaded only as a display is opened: a command that opens none loads
// none of their libraries, and every command starts sooner.

// What each module exports as bevelk_open_backend: opens its backend, or returns null with
// `error` set.
using OpenBackendFunction = DisplayBackend* (*)(const DisplayOptions& options, std::string* error);
#define BEVELK_BACKEND_MODULE(open)                                                                \
	extern "C" __attribute__((visibility("default"))) DisplayBackend* bevelk_open_backend(         \
		const DisplayOptions& options, std::string* error)                                         \
	{                                                                                              \
		return open(options, error).release();                                                     \
	}

// Opens the backend of the module `name` ("x11", "wayland"); null with `error` set when it
// cannot be loaded or opened.
std::unique_ptr<DisplayBackend> OpenBackendModule(const char* name, const DisplayOptions& options,
	std::string* error);
