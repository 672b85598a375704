#pragma once

#include <graphics/Canvas.h>

#include <gtest/gtest.h>

#include <string>

// Compares `canvas` pixel for pixel with expected/<name>.png. On a mismatch it writes the actual
// picture and a diff (differing pixels red, the rest dimmed) under pictures/ in the build tree.
// With BEVELK_RECORD=1 in the environment it writes the expected picture instead, on purpose.
testing::AssertionResult MatchesPicture(const Canvas& canvas, const std::string& name);
