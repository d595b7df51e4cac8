#include "menus/GUIWorlMapBack.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/TextureWidget.h"

void GUIWorlMapBack::OnEnable() {
    offset_ = 0.f;
    Apply();
}

void GUIWorlMapBack::Update() {
    // Kept within one turn so the offset never loses precision over a long showing.
    offset_ = std::fmod(offset_ - Speed * engine::Time::UnscaledDelta(), 1.f);
    Apply();
}

void GUIWorlMapBack::Apply() {
    auto* w = gameObject()->GetComponent<engine::TextureWidget>();
    if (!w) return;
    // The picture may arrive after this became active; it must wrap to run on.
    if (const engine::TexturePtr& t = w->GetTexture(); t && t->wrap != engine::TextureWrap::Repeat) {
        t->wrap = engine::TextureWrap::Repeat;
        t->Touch();
    }
    w->SetUVOffset({offset_, w->UVRect().yMin});
}
