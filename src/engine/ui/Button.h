#pragma once
// A button: a sprite whose name follows the state (normal, hover, pressed,
// disabled; an empty state name falls back to the normal one). A press and a
// release on it fire the click once; dragging off it cancels; a disabled
// button takes presses but fires nothing. Press() clicks from code (the
// confirm key) and shows the pressed sprite for a moment.
#include <string>

#include "engine/ui/Sprite.h"

namespace engine {

enum class ButtonState { Normal, Hover, Pressed, Disabled };

class Button : public Sprite {
public:
    Button() { interactive = true; }
    Button(const Button&) = default;

    std::string normalSprite, hoverSprite, pressedSprite, disabledSprite;
    void SetStateSprites(std::string normal, std::string hover, std::string pressed, std::string disabled);

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on);
    ButtonState State() const;
    // Clicks as if tapped (when enabled): the pressed look for pressedShowTime seconds of real time.
    void Press();
    float pressedShowTime = 0.15f;

    void PointerDown(const UIPointer& p) override;
    void PointerUp(const UIPointer& p) override;
    void PointerCancel() override;
    void Click() override;
    void Hover(bool over) override;
    void Fill(UIDrawContext& dc) override;
    void PrepareLayout() override;

private:
    void Refresh();
    bool enabled_ = true;
    bool down_ = false;
    bool over_ = false;
    double pressedUntil_ = -1.0;
};

}  // namespace engine
