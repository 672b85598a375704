/*
 * Checks how BMessage stores typed fields: adding, finding by name and index, replacing, removing
 * and copying, along with the status code for each refusal. A table of types drives the first
 * test, where one callback stores a value made from a small integer and its partner rebuilds that
 * value to compare. The remaining tests fill a message by hand, provoke a failure or a change, and
 * then read the fields back to see what was kept. No state passes from one test to another.
 */
#include <app/Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// One value of each type goes in under "a" and "b" (two values per name) and comes back.
struct TypeCase {
	const char* type;
	// Both callbacks derive the value from the same small integer, so the test passes 1, 2 or 3
	// and needs no table of expected values.
	std::function<status_t(BMessage&, const char*, int)> add;
	std::function<bool(const BMessage&, const char*, int32, int)> findsValue;
};

const TypeCase typeCases[] = {
	{"int8", [](BMessage& m, const char* n, int v) { return m.AddInt8(n, int8(v)); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			// Starts at a value no case expects, since v is at least 1; a find that reports B_OK
			// without writing still fails.
			int8 out = 0;
			return m.FindInt8(n, i, &out) == B_OK && out == int8(v);
		}},
	{"int32", [](BMessage& m, const char* n, int v) { return m.AddInt32(n, -v * 100000); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			// Negative and too wide for 16 bits: v = 3 gives -300000, so a lost sign or a narrowed
			// value shows.
			int32 out = 0;
			return m.FindInt32(n, i, &out) == B_OK && out == -v * 100000;
		}},
	{"int64", [](BMessage& m, const char* n, int v) { return m.AddInt64(n, int64(v) << 40); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			// The set bits lie above the low 32: v = 1 gives 1099511627776, which would become 0
			// if cut to 32 bits.
			int64 out = 0;
			return m.FindInt64(n, i, &out) == B_OK && out == int64(v) << 40;
		}},
	{"uint32", [](BMessage& m, const char* n, int v) { return m.AddUInt32(n, 0xfffffff0u + v); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			// Above the int32 maximum but short of wrapping: v = 3 gives 0xfffffff3.
			uint32 out = 0;
			return m.FindUInt32(n, i, &out) == B_OK && out == 0xfffffff0u + v;
		}},
	{"bool", [](BMessage& m, const char* n, int v) { return m.AddBool(n, v % 2 == 1); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			// Starts as the opposite of the expected value, because either fixed start would match
			// some v by chance.
			bool out = v % 2 == 0;
			return m.FindBool(n, i, &out) == B_OK && out == (v % 2 == 1);
		}},
	{"float", [](BMessage& m, const char* n, int v) { return m.AddFloat(n, v + 0.5f); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			// Halves such as 1.5 are exact in binary, so comparing with == is sound here.
			float out = 0;
			return m.FindFloat(n, i, &out) == B_OK && out == v + 0.5f;
		}},
	{"double", [](BMessage& m, const char* n, int v) { return m.AddDouble(n, v / 3.0); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			// Thirds are inexact, so 1 / 3.0 would no longer compare equal after a trip through
			// float; the same expression on both sides gives the same double.
			double out = 0;
			return m.FindDouble(n, i, &out) == B_OK && out == v / 3.0;
		}},
	{"string",
		[](BMessage& m, const char* n, int v) {
			// The temporary string dies when this statement ends, so the later comparison depends
			// on the message holding its own bytes. Lengths differ with v: "x", "xx", "xxx".
			return m.AddString(n, std::string(v, 'x').c_str());
		},
		[](const BMessage& m, const char* n, int32 i, int v) {
			const char* out = nullptr;
			return m.FindString(n, i, &out) == B_OK && std::string(out) == std::string(v, 'x');
		}},
	{"point", [](BMessage& m, const char* n, int v) { return m.AddPoint(n, BPoint(v, -v)); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			BPoint out;
			return m.FindPoint(n, i, &out) == B_OK && out == BPoint(v, -v);
		}},
	{"rect", [](BMessage& m, const char* n, int v) { return m.AddRect(n, BRect(v, 2, 3, 4)); },
		[](const BMessage& m, const char* n, int32 i, int v) {
			BRect out;
			return m.FindRect(n, i, &out) == B_OK && out == BRect(v, 2, 3, 4);
		}},
	{"pointer",
		[](BMessage& m, const char* n, int v) {
			// An address made from a number, 16 for v = 1; it is only compared, never
			// dereferenced.
			return m.AddPointer(n, reinterpret_cast<const void*>(uintptr_t(v * 16)));
		},
		[](const BMessage& m, const char* n, int32 i, int v) {
			void* out = nullptr;
			return m.FindPointer(n, i, &out) == B_OK
				&& out == reinterpret_cast<void*>(uintptr_t(v * 16));
		}},
	{"message",
		[](BMessage& m, const char* n, int v) {
			// The number goes into both the code and a field, so the nested message must come back
			// with its contents and not just its what.
			BMessage inner{uint32(v)};
			inner.AddInt32("depth", v);
			return m.AddMessage(n, &inner);
		},
		[](const BMessage& m, const char* n, int32 i, int v) {
			BMessage out;
			int32 depth = 0;
			return m.FindMessage(n, i, &out) == B_OK && out.what == uint32(v)
				&& out.FindInt32("depth", &depth) == B_OK && depth == v;
		}},
	{"rgb_color data",
		[](BMessage& m, const char* n, int v) {
			rgb_color color = make_color(uint8(v), 2, 3, 4);
			return m.AddData(n, B_RGB_COLOR_TYPE, &color, sizeof(color));
		},
		[](const BMessage& m, const char* n, int32 i, int v) {
			const void* data = nullptr;
			ssize_t size = 0;
			// The size is checked before the cast, so the comparison never reads a colour from a
			// shorter block.
			return m.FindData(n, B_RGB_COLOR_TYPE, i, &data, &size) == B_OK
				&& size == ssize_t(sizeof(rgb_color))
				&& *static_cast<const rgb_color*>(data) == make_color(uint8(v), 2, 3, 4);
		}},
};

TEST(MessageTest, EveryTypeKeepsSeveralValuesPerNameAndSurvivesACopy)
{
	for (const TypeCase& c : typeCases) {
		SCOPED_TRACE(c.type);
		// A fresh message for each type, since "a" and "b" are reused and a name accepts only one
		// type.
		BMessage message(four_cc("test"));
		ASSERT_EQ(c.add(message, "a", 1), B_OK);
		ASSERT_EQ(c.add(message, "a", 2), B_OK);
		ASSERT_EQ(c.add(message, "b", 3), B_OK);
		BMessage copy(message);
		BMessage assigned;
		assigned = message;
		// Emptied before the copies are read, so a copy that shared the original's storage would
		// lose its values.
		message.MakeEmpty();
		for (const BMessage* m : {&copy, &assigned}) {
			EXPECT_EQ(m->what, uint32(four_cc("test")));
			EXPECT_TRUE(c.findsValue(*m, "a", 0, 1));
			EXPECT_TRUE(c.findsValue(*m, "a", 1, 2));
			EXPECT_TRUE(c.findsValue(*m, "b", 0, 3));
			int32 count = 0;
			EXPECT_EQ(m->GetInfo("a", nullptr, &count), B_OK);
			EXPECT_EQ(count, 2);
		}
	}
}

TEST(MessageTest, FindFailuresSayWhyAndLeaveTheOutputAlone)
{
	BMessage message;
	message.AddInt32("number", 7);
	message.AddString("text", "hello");
	struct Case {
		const char* what;
		std::function<status_t(int32*)> find;
		status_t expected;
	};
	// Each lookup breaks one condition; the message holds a single "number", so index 1 is already
	// past the end.
	const Case cases[] = {
		{"missing name", [&](int32* out) { return message.FindInt32("none", out); },
			B_NAME_NOT_FOUND},
		{"other type", [&](int32* out) { return message.FindInt32("text", out); }, B_BAD_TYPE},
		{"index past the end", [&](int32* out) { return message.FindInt32("number", 1, out); },
			B_BAD_INDEX},
		{"negative index", [&](int32* out) { return message.FindInt32("number", -1, out); },
			B_BAD_INDEX},
		{"null name", [&](int32* out) { return message.FindInt32(nullptr, out); },
			B_NAME_NOT_FOUND},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Differs from the stored 7, so any write to the output on failure is noticed.
		int32 out = 1234;
		EXPECT_EQ(c.find(&out), c.expected);
		EXPECT_EQ(out, 1234);
	}
	// 7 would fit in an int8, but the lookup goes by the stored type and does not convert.
	int8 small = 5;
	EXPECT_EQ(message.FindInt8("number", &small), B_BAD_TYPE);
	EXPECT_EQ(small, 5);
}

TEST(MessageTest, AddingAnotherTypeUnderAUsedNameFailsAndKeepsTheField)
{
	BMessage message;
	ASSERT_EQ(message.AddInt8("colornum", 1), B_OK);
	EXPECT_EQ(message.AddInt32("colornum", 2), B_BAD_TYPE);
	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(message.GetInfo("colornum", &type, &count), B_OK);
	EXPECT_EQ(type, B_INT8_TYPE);
	EXPECT_EQ(count, 1);
}

TEST(MessageTest, ReplaceChangesTheFirstValueOnlyWhenNameAndTypeMatch)
{
	BMessage message;
	message.AddInt32("value", 1);
	message.AddInt32("value", 2);
	message.AddString("label", "old");
	EXPECT_EQ(message.ReplaceInt32("value", 10), B_OK);
	// The new text has 18 characters against 3, so the field has to grow in place of the old
	// value.
	EXPECT_EQ(message.ReplaceString("label", "a longer new label"), B_OK);
	EXPECT_EQ(message.ReplaceInt32("missing", 1), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.ReplaceFloat("value", 1), B_BAD_TYPE);
	// Read after the refused replacements too, so these values also show that those calls changed
	// nothing.
	int32 first = 0, second = 0;
	const char* label = nullptr;
	message.FindInt32("value", 0, &first);
	message.FindInt32("value", 1, &second);
	message.FindString("label", &label);
	EXPECT_EQ(first, 10);
	EXPECT_EQ(second, 2);
	EXPECT_STREQ(label, "a longer new label");
}

TEST(MessageTest, BadArgumentsAreRefused)
{
	BMessage message;
	EXPECT_EQ(message.AddString("text", nullptr), B_BAD_VALUE);
	EXPECT_EQ(message.AddMessage("inner", nullptr), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("data", four_cc("RAWT"), nullptr, 4), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("data", four_cc("RAWT"), "abcd", -1), B_BAD_VALUE);
	// A null name is a bad value when adding, whereas finding by a null name reports
	// B_NAME_NOT_FOUND.
	EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
	// Holds only if none of the refused calls left an empty field behind.
	EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageTest, RemoveNameAndDropPoint)
{
	BMessage message(B_PASTE);
	message.AddInt32("keep", 1);
	message.AddInt32("drop", 2);
	EXPECT_FALSE(message.WasDropped());
	EXPECT_EQ(message.RemoveName("drop"), B_OK);
	EXPECT_EQ(message.RemoveName("drop"), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.CountNames(), 1);
	// An ordinary point field under this name is all it takes for the message to count as dropped.
	message.AddPoint("_drop_point_", BPoint(300, 40));
	EXPECT_TRUE(message.WasDropped());
	EXPECT_EQ(message.DropPoint(), BPoint(300, 40));
	// Dropped again, as a drag message may be: the new point stands alone.
	message.SetDropPoint(BPoint(5, 6));
	EXPECT_EQ(message.DropPoint(), BPoint(5, 6));
	type_code type;
	int32 count = 0;
	EXPECT_EQ(message.GetInfo("_drop_point_", &type, &count), B_OK);
	// Had SetDropPoint appended, the count would be 2.
	EXPECT_EQ(count, 1);
	EXPECT_EQ(message.CountNames(), 2);
}

}  // namespace
