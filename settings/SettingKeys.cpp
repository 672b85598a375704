/*
 * Moves one setting at a time between a Settings struct, an open PrefsDB store and a BMessage.
 * Each function visits the member pointer of a table row, which recovers the member's C++ type,
 * and StoredType then picks the overload, type code and byte size. File and message therefore
 * agree on every key's format, and no state is kept between calls.
 */
#include "settings/SettingKeys.h"

#include "settings/PrefsDB.h"

#include <support/TypeCode.h>

#include <cstring>

namespace {

// The type of a key's value in the file; the double gravity is kept as a float.
template <typename T> struct Stored {
	using Type = T;
};
template <> struct Stored<double> {
	using Type = float;
};

// A member type with no specialisation still compiles and is named "", so a new alternative of
// SettingMember needs its own line here.
template <typename T> constexpr const char* kTypeName = "";
template <> constexpr const char* kTypeName<uint32> = "uint32";
template <> constexpr const char* kTypeName<float> = "float";
template <> constexpr const char* kTypeName<bool> = "bool";
template <> constexpr const char* kTypeName<rgb_color> = "rgb_color";
template <> constexpr const char* kTypeName<uint8> = "uint8";

template <typename T> using StoredType = typename Stored<T>::Type;

}  // namespace

// Matches the whole name, case included; the result points into the static table and is not to be
// freed.
const SettingKey* FindSettingKey(std::string_view name)
{
	for (const SettingKey& key : kSettingKeys) {
		if (name == key.key)
			return &key;
	}
	return nullptr;
}

type_code SettingType(const SettingKey& key)
{
	return std::visit(
		[](auto member) {
			using T = std::remove_reference_t<decltype(Settings().*member)>;
			return kTypeCode<StoredType<T>>;
		},
		key.member);
}

const char* SettingTypeName(const SettingKey& key)
{
	return std::visit(
		[](auto member) {
			using T = std::remove_reference_t<decltype(Settings().*member)>;
			return kTypeName<StoredType<T>>;
		},
		key.member);
}

bool ReadSetting(PrefsDB& store, const SettingKey& key, Settings* settings)
{
	return std::visit(
		[&](auto member) {
			using T = std::remove_reference_t<decltype(settings->*member)>;
			StoredType<T> value{};
			bool read = store.Get(key.key, &value) == B_OK;
			// A failed read overwrites what the member held with its default, unlike FindSetting,
			// which leaves it alone.
			settings->*member = read ? T(value) : Settings().*member;
			return read;
		},
		key.member);
}

status_t WriteSetting(PrefsDB& store, const SettingKey& key, const Settings& settings)
{
	return std::visit(
		[&](auto member) {
			using T = std::remove_cvref_t<decltype(settings.*member)>;
			// The conversion narrows gravity: 0.1 goes out as a float and reads back as about
			// 0.10000000149.
			return store.Set(key.key, StoredType<T>(settings.*member));
		},
		key.member);
}

BMessage SettingsMessage(const std::vector<const SettingKey*>& keys, const Settings& settings)
{
	BMessage message;
	for (const SettingKey* key : keys) {
		std::visit(
			[&](auto member) {
				using T = std::remove_cvref_t<decltype(settings.*member)>;
				const StoredType<T> value(settings.*member);
				message.AddData(key->key, kTypeCode<StoredType<T>>, &value, sizeof(value));
			},
			key->member);
	}
	return message;
}

bool FindSetting(const BMessage& message, const SettingKey& key, Settings* settings)
{
	return std::visit(
		[&](auto member) {
			using T = std::remove_reference_t<decltype(settings->*member)>;
			using Stored = StoredType<T>;
			const void* data;
			ssize_t size;
			// A field of another length is refused whole, whereas a store's Get accepts a longer
			// entry and takes its first bytes.
			if (message.FindData(key.key, kTypeCode<Stored>, &data, &size) != B_OK
				|| size != ssize_t(sizeof(Stored)))
				return false;
			// Any byte but 0 is true, as in the file, so that no sender can make an invalid bool.
			if constexpr (std::is_same_v<T, bool>) {
				settings->*member = *static_cast<const uint8*>(data) != 0;
			} else {
				Stored value;
				// Copying the bytes makes no demand on the alignment of data.
				std::memcpy(&value, data, sizeof(value));
				settings->*member = T(value);
			}
			return true;
		},
		key.member);
}
