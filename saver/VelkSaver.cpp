#include "saver/VelkSaver.h"

#include "config/ConfigView.h"
#include "fireworks/FireWork.h"
#include "fireworks/GetRandom.h"
#include "fireworks/Massive.h"
#include "fireworks/Multi.h"
#include "fireworks/Recycling.h"
#include "fireworks/StandardFireWork.h"
#include "fireworks/Swirlie.h"
#include "settings/Settings.h"

#include <interface/View.h>
#include <kernel/OS.h>

#include <algorithm>
#include <cstdlib>

namespace {

void Blacken(BView* view)
{
	view->SetLowColor(make_color(0, 0, 0, 255));
	view->FillRect(view->Bounds(), B_SOLID_LOW);
}

}  // namespace

VelkSaver::VelkSaver(BMessage* message, image_id image) : BScreenSaver(message, image)
{
	ReadPrefs(message);
	srand(uint32(system_time()));
}

VelkSaver::~VelkSaver()
{
	// A host that forgets StopSaver must not leave the thread running on a freed saver.
	EndRun();
}

status_t VelkSaver::StartSaver(BView* view, bool preview)
{
	// A second run on top of the first would leak its fireworks and race two threads over them.
	if (view == nullptr || updateThread >= 0)
		return B_ERROR;
	if (preview) {
		gravity = 1.0;
		numfireworks = 4;
		standard = swirlie = multi = massive = true;
		clearscreen = 0;
		updatespeed = 50000;
		for (rgb_color* color : {&color_one, &color_two, &color_three})
			color->red = color->green = color->blue = 0;
		color_mode = 0;
	}
	// The run goes on from libc's generator, which the constructor or the host seeded.
	generator.TakeOverLibc();
	{
		RandomGenerator::Use drawing(&generator);
		for (uint32 slot = 0; slot < SlotsInUse(); slot++)
			CreateNewFireWork(slot, view->Bounds());
	}

	fireWorksLock = create_sem(1, "fireworks locker");
	stopSignal = create_sem(0, "fireworks stop");
	quitting = false;
	if (fireWorksLock >= 0 && stopSignal >= 0)
		updateThread = spawn_thread(FireWorkLoop, "FireWorks", B_DISPLAY_PRIORITY, this);
	if (fireWorksLock < 0 || stopSignal < 0 || updateThread < 0
		|| resume_thread(updateThread) != B_OK) {
		beep();
		EndRun();
		return B_ERROR;
	}
	SetTickSize(UpdatePeriod());
	return B_OK;
}

void VelkSaver::StopSaver()
{
	EndRun();
}

void VelkSaver::Draw(BView* view, int32 frame)
{
	if (view == nullptr)
		return;
	if (frame == 0) {
		Blacken(view);
		return;
	}
	if (acquire_sem(fireWorksLock) != B_OK) {
		beep();
		return;
	}
	// Thousands of small shapes: the view's canvas is found once for all of them.
	BView::DrawingScope drawing(view);
	if (clearCounter == clearscreen) {
		clearCounter = 0;
		Blacken(view);
	} else {
		clearCounter++;
	}
	for (uint32 slot = 0; slot < SlotsInUse(); slot++)
		fireWorks[slot]->Draw(view);
	release_sem(fireWorksLock);
}

void VelkSaver::StartConfig(BView* view)
{
	if (view == nullptr)
		return;
	configView = new ConfigView(view->Bounds(), "ConfigView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	configView->SetColor(1, color_one);
	configView->SetColor(2, color_two);
	configView->SetColor(3, color_three);
	configView->SetNumFireWorks(numfireworks);
	configView->gravity = gravity;
	configView->updatespeed = updatespeed;
	configView->clearscreen = clearscreen;
	configView->standard = standard;
	configView->massive = massive;
	configView->multi = multi;
	configView->swirlie = swirlie;
	configView->SetColorMode(color_mode);
	// From here on the panel belongs to the host's view.
	view->AddChild(configView);
}

void VelkSaver::StopConfig() {}

void VelkSaver::ReadPrefs(const BMessage* given)
{
	const Settings stored = ReadSettings(given);
	numfireworks = stored.numfireworks;
	gravity = stored.gravity;
	updatespeed = stored.updatespeed;
	clearscreen = stored.clearscreen;
	standard = stored.standard;
	swirlie = stored.swirlie;
	massive = stored.massive;
	multi = stored.multi;
	color_one = stored.color_one;
	color_two = stored.color_two;
	color_three = stored.color_three;
	color_mode = stored.color_mode;
}

template <class Kind> void VelkSaver::Launch(uint32 slot, BRect bounds, uint32 trailSize)
{
	fireWorks[slot] =
		new Kind(bounds, trailSize, gravity, color_one, color_two, color_three, color_mode);
}

void VelkSaver::CreateNewFireWork(uint32 slot, BRect bounds)
{
	// A settings file may enable no kind at all; then every kind may be launched.
	const bool anyKind = !(standard || swirlie || multi || massive);
	uint32 kind = GetRandom(1, 4);
	for (;;) {
		switch (kind) {
		case 1:
			if (standard || anyKind)
				return Launch<StandardFireWork>(slot, bounds, 0);
			kind = GetRandom(2, 4);
			break;
		case 2:
			if (swirlie || anyKind)
				return Launch<Swirlie>(slot, bounds, 2);
			kind = GetRandom(1, 4);
			break;
		case 3:
			if (multi || anyKind)
				return Launch<Multi>(slot, bounds, 1);
			kind = GetRandom(1, 4);
			break;
		case 4:
			if (massive || anyKind)
				return Launch<Massive>(slot, bounds, 2);
			kind = GetRandom(1, 3);
			break;
		}
	}
}

int32 VelkSaver::FireWorkLoop(void* data)
{
	auto* saver = static_cast<VelkSaver*>(data);
	RandomGenerator::Use drawing(&saver->generator);
	const bigtime_t period = saver->UpdatePeriod();
	while (!saver->quitting) {
		// Taken before the lock, so that waiting for a frame to finish counts against the period.
		const bigtime_t deadline = system_time() + period;
		if (acquire_sem(saver->fireWorksLock) != B_OK) {
			// The lock goes away when the run ends; only a lock lost while running is a fault.
			if (saver->quitting)
				return 0;
			beep();
			return -1;
		}
		if (saver->quitting)
			return 0;
		saver->UpdateFireWorks();
		release_sem(saver->fireWorksLock);
		// A late pass is followed at once by the next; lost time is not made up.
		const bigtime_t remaining = deadline - system_time();
		if (remaining > 0)
			acquire_sem_etc(saver->stopSignal, 1, B_RELATIVE_TIMEOUT, remaining);
	}
	return 0;
}

void VelkSaver::UpdateFireWorks()
{
	for (uint32 slot = 0; slot < SlotsInUse(); slot++) {
		FireWork* fireWork = fireWorks[slot];
		if (fireWork->alive) {
			fireWork->Update();
		} else if (GetRandom(1, 10) == 1) {
			// The new firework is built for the old one's bounds, not the view's current ones.
			const BRect bounds = fireWork->bounds;
			delete fireWork;
			CreateNewFireWork(slot, bounds);
		}
	}
}

uint32 VelkSaver::SlotsInUse() const
{
	// A settings file may ask for more slots than there are; the panel still sees the stored value.
	return std::min(numfireworks, kMaxFireWorks);
}

bigtime_t VelkSaver::UpdatePeriod() const
{
	// Below a millisecond the thread would spin and starve the frames of the lock.
	return std::max<bigtime_t>(updatespeed, 1000);
}

void VelkSaver::EndRun()
{
	quitting = true;
	delete_sem(fireWorksLock);
	delete_sem(stopSignal);
	if (updateThread >= 0)
		wait_for_thread(updateThread, nullptr);
	updateThread = fireWorksLock = stopSignal = -1;
	for (FireWork*& fireWork : fireWorks) {
		delete fireWork;
		fireWork = nullptr;
	}
	Recycling::Release();
}
