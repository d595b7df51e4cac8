/*
 * Lets the localizer rewrite an interface tree without knowing the engine's widget classes. Each
 * ForEach method collects one kind of widget under the root, wraps each in a small view and passes
 * it to the visitor; with a null root nothing is visited. The views hold references and live on
 * the stack for one visit, so a visitor must not keep them.
 */
#include "menus/UILocalizable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

namespace {
// The text a label's layout wrote, kept beside it.
class LabelSceneText : public engine::Component {
public:
    // Stored as a component on the label's own object, so it outlasts the short-lived view and any
    // single scene wrapper.
    std::string text;
};

class LabelView : public ILocalizedLabel {
public:
    LabelView(engine::Label& l, LabelSceneText& k) : l_(l), k_(k) {}
    std::string FontName() const override { return l_.FontName(); }
    void SetFontName(const std::string& f) override { l_.SetFont(f); }
    std::string SceneText() const override { return k_.text; }
    void SetText(const std::string& t) override { l_.SetText(t); }
    void SetAlignment(LabelAlign a) override {
        // Any alignment other than Right is applied as Left.
        l_.SetAlignment(a == LabelAlign::Right ? engine::TextAlign::Right : engine::TextAlign::Left);
    }

private:
    engine::Label& l_;
    LabelSceneText& k_;
};

class SpriteView : public ILocalizedSprite {
public:
    explicit SpriteView(engine::Sprite& s) : s_(s) {}
    std::string SpriteName() const override { return s_.SpriteName(); }
    void SetSpriteName(const std::string& n) override { s_.SetSpriteName(n); }

private:
    engine::Sprite& s_;
};

class ButtonView : public ILocalizedButton {
public:
    explicit ButtonView(engine::Button& b) : b_(b) {}
    std::string StateSprite(ButtonSprite s) const override { return *Slot(s); }
    void SetStateSprite(ButtonSprite s, const std::string& n) override {
        *Slot(s) = n;
        // Slot writes straight into the button's fields, so all four names are handed back through
        // the setter for the button to take up the change.
        b_.SetStateSprites(b_.normalSprite, b_.hoverSprite, b_.pressedSprite, b_.disabledSprite);
    }

private:
    // Returns a pointer into the button itself, which serves both reading and writing; states
    // without a case use the normal sprite.
    std::string* Slot(ButtonSprite s) const {
        switch (s) {
            case ButtonSprite::Hover: return &b_.hoverSprite;
            case ButtonSprite::Pressed: return &b_.pressedSprite;
            case ButtonSprite::Disabled: return &b_.disabledSprite;
            default: return &b_.normalSprite;
        }
    }
    engine::Button& b_;
};
}  // namespace

void UILocalizableScene::ForEachLabel(const std::function<void(ILocalizedLabel&)>& visit) {
    if (!root_) return;
    for (engine::Label* l : root_->GetComponentsInChildren<engine::Label>(true)) {
        auto* key = l->gameObject()->GetComponent<LabelSceneText>();
        // The text is captured on the first visit only. If the layout wrote "%play%" and a visit
        // changed it to "Play", the next visit still gets "%play%". That first visit must
        // therefore come before other code replaces the text.
        if (!key) {
            key = l->gameObject()->AddComponent<LabelSceneText>();
            key->text = l->Text();
        }
        LabelView v(*l, *key);
        visit(v);
    }
}

void UILocalizableScene::ForEachSprite(const std::function<void(ILocalizedSprite&)>& visit) {
    if (!root_) return;
    for (engine::Sprite* s : root_->GetComponentsInChildren<engine::Sprite>(true)) {
        // Buttons are sprites too, and ForEachButton handles them with their four state names, so
        // they are left out here.
        if (dynamic_cast<engine::Button*>(s)) continue;
        SpriteView v(*s);
        visit(v);
    }
}

void UILocalizableScene::ForEachButton(const std::function<void(ILocalizedButton&)>& visit) {
    if (!root_) return;
    for (engine::Button* b : root_->GetComponentsInChildren<engine::Button>(true)) {
        ButtonView v(*b);
        visit(v);
    }
}

bool UILocalizableScene::SetObjectActive(const std::string& objectName, bool active) {
    engine::GameObject* go = root_ ? root_->FindDeep(objectName) : nullptr;
    if (!go) return false;
    go->SetActive(active);
    return true;
}
