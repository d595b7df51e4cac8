#pragma once
// A one-line text field: pressing it takes the keyboard focus; typed text (the
// platform's text input, so any keyboard layout, Persian included) is appended
// up to maxLength code points; Backspace removes the last code point (all of
// its UTF-8 bytes); Return submits and drops the focus. The value is kept as
// typed (logical order); what is shown can be passed through displayTransform
// (the right-to-left fix of the localisation), since labels never reorder.
#include <functional>
#include <string>

#include "engine/ui/Label.h"

namespace engine {

class TextInput : public Label {
public:
    TextInput() {
        interactive = true;
        autoSize = false;
        centreVertically = true;
        size = Vec2(300.f, 40.f);
    }
    TextInput(const TextInput&) = default;

    const std::string& Value() const { return value_; }
    void SetValue(std::string value);  // cut to maxLength
    std::size_t maxLength = 0;         // code points; 0 = no limit
    std::string placeholder;
    Color placeholderColor{0.6f, 0.6f, 0.6f, 1.f};
    std::function<std::string(const std::string&)> displayTransform;
    std::function<void(const std::string&)> onChange;
    std::function<void(const std::string&)> onSubmit;
    bool HasFocus() const { return focused_; }

    bool TakesFocus() const override { return true; }
    void FocusChanged(bool focused) override;
    void KeyboardInput(const IInput& input) override;
    void PrepareLayout() override;
    void Fill(UIDrawContext& dc) override;

private:
    std::string value_;
    bool focused_ = false;
    // The value as last shown through displayTransform: the layout runs every frame, the shaping only on change.
    std::string shapedFor_, shaped_;
    bool shapedValid_ = false;
};

}  // namespace engine
