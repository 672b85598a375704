#pragma once

#include <support/SupportDefs.h>

class BMessage;
class BView;
struct direct_buffer_info;

// The base of every screen-saver module's saver object, with the virtual operations in the
// order hosts and modules rely on.
class BScreenSaver {
public:
	BScreenSaver(BMessage* archive, image_id thisImage);
	virtual ~BScreenSaver();

	virtual status_t InitCheck();
	virtual status_t StartSaver(BView* view, bool preview);
	virtual void StopSaver();
	virtual void Draw(BView* view, int32 frame);
	virtual void DirectConnected(direct_buffer_info* info);
	virtual void DirectDraw(int32 frame);
	virtual void StartConfig(BView* configView);
	virtual void StopConfig();
	virtual void SupplyInfo(BMessage* info) const;
	virtual void ModulesChanged(const BMessage* info);
	virtual status_t SaveState(BMessage* into) const;

	// The host calls Draw once every tick, in microseconds.
	void SetTickSize(bigtime_t tickSize);
	bigtime_t TickSize() const { return tickSize; }
	void SetLoop(int32 onCount, int32 offCount);
	int32 LoopOnCount() const { return loopOnCount; }
	int32 LoopOffCount() const { return loopOffCount; }

private:
	virtual void _ReservedScreenSaver1();
	virtual void _ReservedScreenSaver2();
	virtual void _ReservedScreenSaver3();
	virtual void _ReservedScreenSaver4();
	virtual void _ReservedScreenSaver5();
	virtual void _ReservedScreenSaver6();
	virtual void _ReservedScreenSaver7();
	virtual void _ReservedScreenSaver8();

	bigtime_t tickSize = 50000;
	int32 loopOnCount = 0;
	int32 loopOffCount = 0;
};

// The module's exports, looked up by the host with these names.
typedef BScreenSaver* (*instantiate_screen_saver_func)(BMessage* message, image_id image);
inline constexpr const char* kInstantiateSymbol = "instantiate_screen_saver";
inline constexpr const char* kVersionSymbol = "saverVersionID";
