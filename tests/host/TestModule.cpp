// A stand-in screen-saver module with one fault, chosen by a definition when it is built, so the
// host's handling of each fault can be seen through the real command.
#include <interface/View.h>
#include <screensaver/ScreenSaver.h>

namespace {

class TestSaver : public BScreenSaver {
public:
	TestSaver(BMessage* archive, image_id image) : BScreenSaver(archive, image) {}

#ifdef TEST_MODULE_INIT_FAILS
	status_t InitCheck() override
	{
		return B_NO_INIT;
	}
#endif
#ifdef TEST_MODULE_START_FAILS
	status_t StartSaver(BView*, bool) override
	{
		return B_ERROR;
	}
#endif

	void Draw(BView* view, int32) override
	{
		view->SetLowColor(0, 0, 0);
		view->FillRect(view->Bounds(), B_SOLID_LOW);
	}
};

}  // namespace

#ifndef TEST_MODULE_NO_EXPORTS
extern "C" {

#ifndef TEST_MODULE_NO_VERSION
__attribute__((visibility("default"))) int32 saverVersionID = 0;
#endif

__attribute__((visibility("default"))) BScreenSaver* instantiate_screen_saver(BMessage* archive,
	image_id image)
{
#ifdef TEST_MODULE_NULL_SAVER
	return nullptr;
#else
	return new TestSaver(archive, image);
#endif
}
}
#endif
