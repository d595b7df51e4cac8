/*
 * Keeps a button's sprite in step with its input state. Pointer, hover and enable calls change a
 * few flags, then Refresh asks State for the current look and sets the matching sprite name before
 * the event goes on to Widget.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Time.h"

namespace engine {

void Button::SetStateSprites(std::string normal, std::string hover, std::string pressed, std::string disabled) {
    normalSprite = std::move(normal);
    hoverSprite = std::move(hover);
    pressedSprite = std::move(pressed);
    disabledSprite = std::move(disabled);
    Refresh();
}

void Button::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) down_ = false;
    Refresh();
}

// The order sets the priority: disabled beats pressed, and pressed beats hover.
ButtonState Button::State() const {
    if (!enabled_) return ButtonState::Disabled;
    if (down_ || Time::UnscaledTime() < pressedUntil_) return ButtonState::Pressed;
    if (over_) return ButtonState::Hover;
    return ButtonState::Normal;
}

void Button::Refresh() {
    const std::string* name = &normalSprite;
    switch (State()) {
        case ButtonState::Disabled: name = &disabledSprite; break;
        case ButtonState::Pressed: name = &pressedSprite; break;
        case ButtonState::Hover: name = &hoverSprite; break;
        case ButtonState::Normal: break;
    }
    if (name->empty()) name = &normalSprite;
    // A button set up without state sprites keeps whatever sprite it was given.
    if (!name->empty()) SetSpriteName(*name);
}

void Button::Press() {
    if (!enabled_) return;
    // With the default time, a press at 10.0 s looks pressed until 10.15 s.
    pressedUntil_ = Time::UnscaledTime() + pressedShowTime;
    Refresh();
    Widget::Click();
}

void Button::PointerDown(const UIPointer& p) {
    if (!enabled_) return;
    down_ = true;
    Refresh();
    Widget::PointerDown(p);
}

void Button::PointerUp(const UIPointer& p) {
    // PointerCancel and SetEnabled(false) clear down_, so a release after either one stops here.
    if (!down_) return;
    down_ = false;
    Refresh();
    Widget::PointerUp(p);
}

void Button::PointerCancel() {
    if (!down_) return;
    down_ = false;
    Refresh();
    Widget::PointerCancel();
}

void Button::Click() {
    if (enabled_) Widget::Click();
}

void Button::Hover(bool over) {
    over_ = over;
    Refresh();
    Widget::Hover(over);
}

// No event marks the end of the timed pressed look from Press, so the state is checked again on
// each layout pass.
void Button::PrepareLayout() { Refresh(); }

void Button::Fill(UIDrawContext& dc) { Sprite::Fill(dc); }

}  // namespace engine
