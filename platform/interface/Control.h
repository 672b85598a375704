#pragma once

#include <interface/Invoker.h>
#include <interface/View.h>

#include <atomic>
#include <string>

enum : int32 { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

// A view with a label, a value and a message that it sends to its target when the user acts
// on it. A control takes its parent's view colour when it is attached.
class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	~BControl() override;

	void AttachedToWindow() override;
	void MakeFocus(bool focus = true) override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return label.c_str(); }
	// Where the label is drawn, in the control's coordinates.
	virtual BRect LabelFrame() const;
	// The size to draw the label at, for like labels that are seen together (see
	// ControlLook::SharedLabelSize); 0, the default, is the view's font size. A label that does
	// not fit its frame at that size is drawn smaller.
	void SetLabelSize(float size);
	float LabelSize() const { return labelSize; }
	// The font the label is drawn in.
	BFont LabelFont() const;
	// Redraws when the value changes.
	virtual void SetValue(int32 value);
	// Safe from any thread.
	int32 Value() const { return value.load(std::memory_order_relaxed); }
	// A disabled control takes no input and is skipped by keyboard navigation.
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return enabled; }

	using BInvoker::Invoke;

protected:
	// The label in LabelFrame(), in LabelFont().
	void DrawLabel(alignment align = B_ALIGN_LEFT);
	// With no target set, messages go to the control's window.
	BLooper* DefaultTarget() const override;
	// "source" (this control) and "be:value" (its value).
	void AddInvokeFields(BMessage* copy) const override;

private:
	std::string label;
	float labelSize = 0;
	std::atomic<int32> value = 0;
	bool enabled = true;
	bool navigable = false;
};
