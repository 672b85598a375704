// The module's only two exports; the linker's version script hides everything else.
#include "saver/VelkSaver.h"

extern "C" {

__attribute__((visibility("default"))) BScreenSaver* instantiate_screen_saver(BMessage* message,
	image_id image)
{
	return new VelkSaver(message, image);
}

__attribute__((visibility("default"))) int32 saverVersionID = 0;

}  // extern "C"
