#pragma once
// What a language needs from the interface to rewrite it in place. The UI
// toolkit implements these over its widgets; GameLang only sees this view.
#include <functional>
#include <string>

enum class LabelAlign { Left, Right };

class ILocalizedLabel {
public:
    virtual ~ILocalizedLabel() = default;
    virtual std::string FontName() const = 0;
    virtual void SetFontName(const std::string& font) = 0;
    // The text as the layout wrote it ("%key%", "%key%$DIR", or plain text),
    // kept by the label so a second rewrite still finds its key.
    virtual std::string SceneText() const = 0;
    // A display-order text: the label draws it as it is.
    virtual void SetText(const std::string& text) = 0;
    virtual void SetAlignment(LabelAlign align) = 0;
};

class ILocalizedSprite {
public:
    virtual ~ILocalizedSprite() = default;
    virtual std::string SpriteName() const = 0;
    virtual void SetSpriteName(const std::string& name) = 0;
};

enum class ButtonSprite { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };
inline constexpr int ButtonSpriteCount = 4;

class ILocalizedButton {
public:
    virtual ~ILocalizedButton() = default;
    virtual std::string StateSprite(ButtonSprite state) const = 0;
    virtual void SetStateSprite(ButtonSprite state, const std::string& name) = 0;
};

// Every label, sprite and button of an interface, active or not, and its
// objects by name (for the language's and the store's exclusive objects).
class ILocalizableScene {
public:
    virtual ~ILocalizableScene() = default;
    virtual void ForEachLabel(const std::function<void(ILocalizedLabel&)>& visit) = 0;
    virtual void ForEachSprite(const std::function<void(ILocalizedSprite&)>& visit) = 0;
    virtual void ForEachButton(const std::function<void(ILocalizedButton&)>& visit) = 0;
    // False when no object of that name exists.
    virtual bool SetObjectActive(const std::string& objectName, bool active) = 0;
};
