#include "engine/ui/TextInput.h"

#include <cmath>

#include "engine/platform/Input.h"
#include "engine/scene/Time.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Utf8.h"

namespace engine {

void TextInput::SetValue(std::string value) {
    if (maxLength > 0 && utf8::Length(value) > maxLength) value = utf8::Prefix(value, maxLength);
    if (value == value_) return;
    value_ = std::move(value);
    if (onChange) onChange(value_);
}

void TextInput::FocusChanged(bool focused) { focused_ = focused; }

void TextInput::KeyboardInput(const IInput& input) {
    std::string v = value_;
    for (char32_t cp : utf8::Decode(input.TypedText())) {
        if (cp < 0x20 || cp == 0x7F) continue;
        if (maxLength > 0 && utf8::Length(v) >= maxLength) break;
        utf8::Append(v, cp);
    }
    if (input.GetKeyDown("backspace")) utf8::PopBack(v);
    SetValue(std::move(v));
    if (input.GetKeyDown("return") || input.GetKeyDown("keypad enter")) {
        if (onSubmit) onSubmit(value_);
        if (Root()) Root()->SetFocus(nullptr);
    }
}

void TextInput::PrepareLayout() {
    std::string shown = displayTransform ? displayTransform(value_) : value_;
    if (focused_ && std::fmod(Time::UnscaledTime(), 1.0) < 0.5) {
        // The caret goes where the text ends as read: the left for right-to-left text.
        bool rtl = HasRightToLeftChars(utf8::Decode(shown));
        shown = rtl ? "|" + shown : shown + "|";
    }
    SetText(value_.empty() && !focused_ ? placeholder : shown);
}

void TextInput::Fill(UIDrawContext& dc) {
    if (value_.empty() && !focused_) {
        Color saved = color;
        color = placeholderColor;
        Label::Fill(dc);
        color = saved;
        return;
    }
    Label::Fill(dc);
}

}  // namespace engine
