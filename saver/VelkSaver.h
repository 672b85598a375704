#pragma once

#include "fireworks/RandomGenerator.h"

#include <graphics/GraphicsDefs.h>
#include <graphics/Rect.h>
#include <screensaver/ScreenSaver.h>

#include <atomic>

class ConfigView;
class FireWork;

inline constexpr uint32 kMaxFireWorks = 100;

// The fireworks saver. Its update thread advances one firework per slot; the host's Draw shows
// them. The two share the slots under one lock, held for a whole pass or a whole frame.
class VelkSaver : public BScreenSaver {
public:
	// `message` may hold settings for this run (see SettingsMessage).
	VelkSaver(BMessage* message, image_id image);
	~VelkSaver() override;

	status_t StartSaver(BView* view, bool preview) override;
	void StopSaver() override;
	void Draw(BView* view, int32 frame) override;
	void StartConfig(BView* view) override;
	void StopConfig() override;

	// The settings `given` holds, and the settings file's for every key it lacks.
	void ReadPrefs(const BMessage* given);
	// Builds a firework of a kind the settings allow, for `bounds`, into `slot`.
	void CreateNewFireWork(uint32 slot, BRect bounds);
	static int32 FireWorkLoop(void* data);

private:
	template <class Kind> void Launch(uint32 slot, BRect bounds, uint32 trailSize);
	void UpdateFireWorks();
	uint32 SlotsInUse() const;
	bigtime_t UpdatePeriod() const;
	// Stops the update thread if one runs, and frees the lock and the fireworks.
	void EndRun();

	FireWork* fireWorks[kMaxFireWorks] = {};
	ConfigView* configView = nullptr;
	thread_id updateThread = -1;
	sem_id fireWorksLock = -1;
	std::atomic<bool> quitting = false;
	uint32 clearCounter = 0;
	// The settings, filled by ReadPrefs.
	uint32 clearscreen = 0;
	uint32 updatespeed = 0;
	uint32 numfireworks = 0;
	rgb_color color_one = {};
	rgb_color color_two = {};
	rgb_color color_three = {};
	uint8 color_mode = 0;
	double gravity = 0;
	bool standard = false;
	bool multi = false;
	bool swirlie = false;
	bool massive = false;
	// Never released: deleting it wakes the update thread from its sleep when the run ends.
	sem_id stopSignal = -1;
	// This saver's random numbers, drawn only on the thread in StartSaver and then on the update
	// thread, so that another saver in the process neither races with it nor changes its sequence.
	RandomGenerator generator;
};
