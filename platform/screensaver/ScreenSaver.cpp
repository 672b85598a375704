/*
 * Supplies the defaults a saver module inherits when it doesn't override an operation: starting
 * succeeds, and drawing and configuration do nothing.
 */
#include <screensaver/ScreenSaver.h>

BScreenSaver::BScreenSaver(BMessage*, image_id) {}
BScreenSaver::~BScreenSaver() = default;

status_t BScreenSaver::InitCheck()
{
	return B_OK;
}
status_t BScreenSaver::StartSaver(BView*, bool)
{
	return B_OK;
}
void BScreenSaver::StopSaver() {}
void BScreenSaver::Draw(BView*, int32) {}
void BScreenSaver::DirectConnected(direct_buffer_info*) {}
void BScreenSaver::DirectDraw(int32) {}
void BScreenSaver::StartConfig(BView*) {}
void BScreenSaver::StopConfig() {}
void BScreenSaver::SupplyInfo(BMessage*) const {}
void BScreenSaver::ModulesChanged(const BMessage*) {}
// Unlike InitCheck and StartSaver, the default reports failure, so a saver with no state of its
// own does not claim to have saved any.
status_t BScreenSaver::SaveState(BMessage*) const
{
	return B_ERROR;
}

void BScreenSaver::SetTickSize(bigtime_t size)
{
	tickSize = size;
}

void BScreenSaver::SetLoop(int32 onCount, int32 offCount)
{
	loopOnCount = onCount;
	loopOffCount = offCount;
}

// These empty bodies fill vtable slots after the public virtuals; removing one would shift the
// slots behind it for separately built modules.
void BScreenSaver::_ReservedScreenSaver1() {}
void BScreenSaver::_ReservedScreenSaver2() {}
void BScreenSaver::_ReservedScreenSaver3() {}
void BScreenSaver::_ReservedScreenSaver4() {}
void BScreenSaver::_ReservedScreenSaver5() {}
void BScreenSaver::_ReservedScreenSaver6() {}
void BScreenSaver::_ReservedScreenSaver7() {}
void BScreenSaver::_ReservedScreenSaver8() {}
