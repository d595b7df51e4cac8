#pragma once
// The language's view of an interface tree: every label, sprite and button
// below a root object (inactive ones too), for GameDic::Localize. A label
// keeps the text its layout gave it ("%key%"), so a second rewrite (another
// language) still finds its key.
#include "database/Localizable.h"

namespace engine {
class GameObject;
}

class UILocalizableScene : public ILocalizableScene {
public:
    explicit UILocalizableScene(engine::GameObject* root) : root_(root) {}
    void ForEachLabel(const std::function<void(ILocalizedLabel&)>& visit) override;
    void ForEachSprite(const std::function<void(ILocalizedSprite&)>& visit) override;
    void ForEachButton(const std::function<void(ILocalizedButton&)>& visit) override;
    bool SetObjectActive(const std::string& objectName, bool active) override;

private:
    engine::GameObject* root_;
};
