#pragma once

#include <app/Messenger.h>
#include <graphics/Point.h>
#include <graphics/Rect.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class BHandler;
class BLooper;
class BMenuItem;
class BView;

enum menu_layout { B_ITEMS_IN_ROW, B_ITEMS_IN_COLUMN, B_ITEMS_IN_MATRIX };

// A list of items that owns them. A menu is shown as a pop-up: its own borderless window with
// the items in a column (every layout is shown so), where the user chooses with the mouse
// (click, or press, drag and release) or the keyboard (Up/Down, Enter; Esc closes). The window
// holds a copy of the items taken when it opens, so it never touches the menu from its thread.
class BMenu {
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BMenu();  // closes the menu's window and deletes the items
	BMenu(const BMenu&) = delete;
	BMenu& operator=(const BMenu&) = delete;

	const char* Name() const { return name.c_str(); }
	menu_layout Layout() const { return layout; }

	// Takes ownership. Fails for nullptr, an item already in a menu, or an index outside
	// 0..CountItems().
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	BMenuItem* ItemAt(int32 index) const;
	int32 CountItems() const { return int32(items.size()); }
	int32 IndexOf(const BMenuItem* item) const;
	BMenuItem* FindMarked() const;

	// In radio mode at most one item is marked, and choosing an item marks it.
	virtual void SetRadioMode(bool radioMode);
	bool IsRadioMode() const { return radioMode; }
	// The menu's superitem shows the marked item's label (or the menu's name when none is).
	virtual void SetLabelFromMarked(bool labelFromMarked);
	bool IsLabelFromMarked() const { return labelFromMarked; }
	virtual status_t SetTargetForItems(BHandler* handler);
	// The item whose submenu this is.
	BMenuItem* Superitem() const { return superitem; }

private:
	friend class BMenuItem;
	friend class BMenuField;
	class MenuWindow;
	class MenuView;

	// For the view that shows the menu (a menu field): opens the window below `anchor` (in
	// screen coordinates), or above it where the screen ends below, at least as wide as it;
	// when it closes, `reply` gets a message of code kMenuClosed with "index" (the chosen
	// item, or -1).
	static constexpr uint32 kMenuClosed = 0x5F4D4E43;  // '_MNC'
	void Open(BRect anchor, const BMessenger& reply);
	void Close();
	// A press that opened the menu ended at `screenWhere`: on an item that chooses it.
	void Release(BPoint screenWhere);
	// Marks the item in radio mode and invokes it.
	void Choose(int32 index);
	// In radio mode, unmarks every item but `item`.
	void ItemMarked(BMenuItem* item);
	// After a change of marks or labels: the superitem's label follows, the owner redraws.
	void Changed();
	BRect ItemFrame(int32 index) const;

	std::string name;
	menu_layout layout;
	std::vector<BMenuItem*> items;
	bool radioMode = false;
	bool labelFromMarked = false;
	BMenuItem* superitem = nullptr;
	BView* owner = nullptr;
	BMessenger window;
	std::atomic<float> width = 0;
};
