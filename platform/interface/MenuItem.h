#pragma once

#include <graphics/Rect.h>
#include <interface/Invoker.h>

#include <memory>
#include <string>

class BMenu;

// One entry of a menu: a label, a mark, a message. An item may instead hold a submenu, as the
// menu field's own item holds the field's menu.
class BMenuItem : public BInvoker {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// Owns the submenu; the label follows the submenu's name or its marked item.
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return label.c_str(); }
	// In a menu in radio mode, marking an item unmarks the others.
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return marked; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return enabled; }
	char Shortcut(uint32* modifiers = nullptr) const;
	BMenu* Submenu() const { return submenu.get(); }
	// The menu the item was added to.
	BMenu* Menu() const { return menu; }
	// Where the item is drawn while its menu is open, in the coordinates of the menu's window.
	BRect Frame() const;

protected:
	// With no target set, messages go to the window of the view that shows the menu.
	BLooper* DefaultTarget() const override;
	// "source" (this item) and "index" (its place in the menu).
	void AddInvokeFields(BMessage* copy) const override;

private:
	friend class BMenu;
	std::string label;
	char shortcut;
	uint32 modifiers;
	bool marked = false;
	bool enabled = true;
	BMenu* menu = nullptr;
	std::unique_ptr<BMenu> submenu;
};
