/*
 * Carries settings to a looper thread as raw bytes in a message, stores them there and sends the
 * result back the same way. Store only posts the request, MessageReceived does the blocking work
 * one request at a time, and OutcomeOf unpacks the answer for the receiver.
 */
#include "config/StoreLooper.h"

#include <app/Message.h>

#include <cstring>

namespace {

constexpr uint32 kStore = four_cc("fwst");
// A Settings, byte for byte: it only ever goes between threads of one process.
constexpr type_code kSettingsType = four_cc("fwSe");

void AddSettings(BMessage* message, const char* name, const Settings& settings)
{
	message->AddData(name, kSettingsType, &settings, sizeof(settings));
}

std::optional<Settings> FindSettings(const BMessage* message, const char* name)
{
	const void* data = nullptr;
	ssize_t size = 0;
	// The copy below reads a whole Settings, so a field of another size counts as absent.
	if (message->FindData(name, kSettingsType, &data, &size) != B_OK
		|| size != ssize_t(sizeof(Settings)))
		return std::nullopt;
	Settings settings;
	memcpy(&settings, data, sizeof(settings));
	return settings;
}

}  // namespace

StoreLooper::StoreLooper(BMessenger target) : BLooper("settings store"), target(target) {}

void StoreLooper::Store(const Settings& settings, const std::optional<Settings>& base)
{
	BMessage message(kStore);
	AddSettings(&message, "settings", settings);
	// A base left out here reaches StoreSettings as a null pointer.
	if (base)
		AddSettings(&message, "base", *base);
	PostMessage(&message);
}

StoreLooper::Outcome StoreLooper::OutcomeOf(const BMessage* message)
{
	Outcome outcome{B_ERROR, {}};
	message->FindInt32("status", &outcome.status);
	outcome.stored = FindSettings(message, "stored").value_or(Settings());
	return outcome;
}

void StoreLooper::MessageReceived(BMessage* message)
{
	if (message->what != kStore) {
		BLooper::MessageReceived(message);
		return;
	}
	const std::optional<Settings> settings = FindSettings(message, "settings");
	const std::optional<Settings> base = FindSettings(message, "base");
	Settings stored;
	BMessage answer(kStored);
	answer.AddInt32("status",
		settings ? StoreSettings(*settings, base ? &*base : nullptr, &stored) : B_BAD_VALUE);
	// Added whatever the status: a request without settings answers B_BAD_VALUE with a default
	// Settings, so the status must be checked first.
	AddSettings(&answer, "stored", stored);
	target.SendMessage(&answer);
}
