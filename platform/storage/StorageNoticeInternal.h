#pragma once

#include <string>

// Passes `message` to the notice handler, unless a notice about `path` was given before.
void give_storage_notice(const std::string& path, const std::string& message);
// Passes `message` to the notice handler, however often it was given before.
void give_storage_notice(const std::string& message);
