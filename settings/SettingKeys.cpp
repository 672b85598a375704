/*
 * Carries values between a Settings object and an open store by way of the key table. Each table
 * entry holds a member pointer in a variant, and std::visit hands it to a generic lambda, where
 * the member's type decides the stored type, its type code and its printed name. A member of a new
 * type therefore needs a kTypeName specialization as well.
 */
#include "settings/SettingKeys.h"

#include "settings/PrefsDB.h"

#include <support/TypeCode.h>

namespace {

// The type of a key's value in the file; the double gravity is kept as a float.
template <typename T> struct Stored {
	using Type = T;
};
template <> struct Stored<double> {
	using Type = float;
};

template <typename T> constexpr const char* kTypeName = "";
template <> constexpr const char* kTypeName<uint32> = "uint32";
template <> constexpr const char* kTypeName<float> = "float";
template <> constexpr const char* kTypeName<bool> = "bool";
template <> constexpr const char* kTypeName<rgb_color> = "rgb_color";
template <> constexpr const char* kTypeName<uint8> = "uint8";

template <typename T> using StoredType = typename Stored<T>::Type;

}  // namespace

// Compares whole names, case included. The result points into the static table, so it stays valid
// and is not freed.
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
			// A failed read puts in the default from a fresh Settings, not what `settings` held
			// before.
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
			// T must have lost its const: Stored<const double> would miss the specialization, and
			// gravity would be written as a double that the float read does not accept.
			return store.Set(key.key, StoredType<T>(settings.*member));
		},
		key.member);
}
