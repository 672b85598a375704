#pragma once

#include "fireworks/Massive.h"
#include "fireworks/Multi.h"
#include "fireworks/StandardFireWork.h"
#include "fireworks/Swirlie.h"

#include <memory>
#include <type_traits>

inline constexpr BRect kViewBounds(0, 0, 1023, 767);
inline constexpr rgb_color kRed = make_color(255, 0, 0);
inline constexpr rgb_color kGreen = make_color(0, 255, 0);
inline constexpr rgb_color kBlue = make_color(0, 0, 255);

// The trail size the saver's launcher gives each kind.
template <class Kind> constexpr uint32 TrailSizeOf()
{
	if constexpr (std::is_same_v<Kind, StandardFireWork>)
		return 0;
	else if constexpr (std::is_same_v<Kind, Multi>)
		return 1;
	else
		return 2;
}

// A kind as the saver builds it, in single-colour mode unless asked otherwise.
template <class Kind> std::unique_ptr<Kind> Build(double gravity = 1.0, BRect bounds = kViewBounds,
	uint8 colorMode = 2, rgb_color one = kRed, rgb_color two = kGreen, rgb_color three = kBlue)
{
	return std::make_unique<Kind>(bounds, TrailSizeOf<Kind>(), gravity, one, two, three, colorMode);
}
