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
    // In the order typed: a Backspace struck before a letter must not delete that letter.
    for (const IInput::TextEdit& e : input.TextEdits()) {
        if (e.key == "backspace" && !v.empty()) utf8::PopBack(v);
        for (char32_t cp : utf8::Decode(e.text)) {
            if (cp < 0x20 || cp == 0x7F) continue;
            if (maxLength > 0 && utf8::Length(v) >= maxLength) break;
            utf8::Append(v, cp);
        }
    }
    SetValue(std::move(v));
    if (input.GetKeyDown("return") || input.GetKeyDown("keypad enter")) {
        if (onSubmit) onSubmit(value_);
        if (Root()) Root()->SetFocus(nullptr);
    }
}

void TextInput::PrepareLayout() {
    std::string shown = value_;
    if (displayTransform) {
        if (!shapedValid_ || shapedFor_ != value_) {
            shaped_ = displayTransform(value_);
            shapedFor_ = value_;
            shapedValid_ = true;
        }
        shown = shaped_;
    }
    if (focused_ && std::fmod(Time::UnscaledTime(), 1.0) < 0.5) {
        // The caret goes where the text ends as read: the left for right-to-left text.
        bool rtl = HasRightToLeftChars(utf8::Decode(shown));
        shown = rtl ? "|" + shown : shown + "|";
    }
    if (value_.empty() && !focused_) {
        SetText(placeholder);
        return;
    }
    // Too long for the field: show the end being typed (the left end of right-to-left text).
    std::vector<char32_t> cps = utf8::Decode(shown);
    bool rtl = HasRightToLeftChars(cps);
    SetText(shown);
    std::size_t cut = 0;
    while (size.x > 0 && Layout().width > size.x && cps.size() - cut > 1) {
        // Halve the excess each time rather than dropping one character per layout.
        float over = Layout().width / size.x;
        std::size_t drop = std::max<std::size_t>(1, std::size_t(float(cps.size() - cut) * (1.f - 1.f / over) * 0.5f));
        cut = std::min(cps.size() - 1, cut + drop);
        std::vector<char32_t> part = rtl ? std::vector<char32_t>(cps.begin(), cps.end() - std::ptrdiff_t(cut))
                                         : std::vector<char32_t>(cps.begin() + std::ptrdiff_t(cut), cps.end());
        SetText(utf8::Encode(part));
    }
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
