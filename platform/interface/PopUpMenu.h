#pragma once

#include <interface/Menu.h>

// A menu meant for a menu field: in radio mode and showing the marked item's label unless
// told otherwise.
class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;
};
