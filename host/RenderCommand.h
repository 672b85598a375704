#pragma once

struct CommandLine;

// `bevelk render`: frames drawn without a display on the kernel's virtual clock, written as PNG.
// Returns the exit status; errors for the user are thrown as std::runtime_error.
int RunRenderCommand(const CommandLine& line);
