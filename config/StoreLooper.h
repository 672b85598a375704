#pragma once

#include "settings/Settings.h"

#include <app/Looper.h>
#include <app/Messenger.h>

#include <optional>

// Stores the panel's settings on a thread of its own, so that a window whose panel waits for
// another program's lock still draws and takes input. Each store answers `target` with a
// kStored message (see Outcome).
class StoreLooper : public BLooper {
public:
	static constexpr uint32 kStored = four_cc("fwsd");

	struct Outcome {
		status_t status;
		Settings stored;  // what the file holds after a store that worked
	};

	explicit StoreLooper(BMessenger target);

	// As StoreSettings(settings, base), and answers when done.
	void Store(const Settings& settings, const std::optional<Settings>& base);
	// The outcome a kStored message carries.
	static Outcome OutcomeOf(const BMessage* message);

	void MessageReceived(BMessage* message) override;

private:
	BMessenger target;
};
