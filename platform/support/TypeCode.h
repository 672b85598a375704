#pragma once

#include <support/TypeConstants.h>

class BPoint;
class BRect;
struct rgb_color;

// The type code a value of type T is kept under, in messages and in attributes alike; 0 for a
// type that has none.
template <typename T> inline constexpr type_code kTypeCode = 0;
template <> inline constexpr type_code kTypeCode<bool> = B_BOOL_TYPE;
template <> inline constexpr type_code kTypeCode<int8> = B_INT8_TYPE;
template <> inline constexpr type_code kTypeCode<uint8> = B_UINT8_TYPE;
template <> inline constexpr type_code kTypeCode<int32> = B_INT32_TYPE;
template <> inline constexpr type_code kTypeCode<uint32> = B_UINT32_TYPE;
template <> inline constexpr type_code kTypeCode<int64> = B_INT64_TYPE;
template <> inline constexpr type_code kTypeCode<float> = B_FLOAT_TYPE;
template <> inline constexpr type_code kTypeCode<double> = B_DOUBLE_TYPE;
template <> inline constexpr type_code kTypeCode<BPoint> = B_POINT_TYPE;
template <> inline constexpr type_code kTypeCode<BRect> = B_RECT_TYPE;
template <> inline constexpr type_code kTypeCode<rgb_color> = B_RGB_COLOR_TYPE;
template <> inline constexpr type_code kTypeCode<const void*> = B_POINTER_TYPE;
