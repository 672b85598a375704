#pragma once

#include <support/SupportDefs.h>

// System message codes.
enum : uint32 {
	B_QUIT_REQUESTED = 0x5F515251,    // '_QRQ'
	B_MOUSE_DOWN = 0x5F4D444E,        // '_MDN'
	B_MOUSE_UP = 0x5F4D5550,          // '_MUP'
	B_MOUSE_MOVED = 0x5F4D4D56,       // '_MMV'
	B_KEY_DOWN = 0x5F4B5944,          // '_KYD'
	B_KEY_UP = 0x5F4B5955,            // '_KYU'
	B_WINDOW_RESIZED = 0x5F575253,    // '_WRS'
	B_WINDOW_MOVED = 0x5F574D56,      // '_WMV'
	B_WINDOW_ACTIVATED = 0x5F414354,  // '_ACT'
	B_VIEW_RESIZED = 0x5F56525A,      // '_VRZ'
	B_CONTROL_INVOKED = 0x4349564B,   // 'CIVK'
	B_SIMPLE_DATA = 0x44415441,       // 'DATA'
	B_PASTE = 0x50535445,             // 'PSTE'
	B_COPY = 0x434F5059,              // 'COPY'
	B_CUT = 0x43435554,               // 'CCUT'
	B_SELECT_ALL = 0x53414C4C,        // 'SALL'

	// A modifier key alone went down or up: '_MCH'.
	B_MODIFIERS_CHANGED = 0x5F4D4348,
};
