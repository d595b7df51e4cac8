/*
 * Keeps one display model per missile kind, builds it on first demand and then only switches it on
 * or off. UID holds the kind last asked for.
 */
#include "aircraft/HangarMissile.h"

#include "aircraft/UnitModels.h"
#include "engine/scene/GameObject.h"

void HangarMissile::HideAll() {
    for (engine::GameObject* m : Missiles)
        if (m && m->ActiveSelf()) m->SetActive(false);
}

void HangarMissile::ShowMissile(int uid) {
    UID = uid;
    HideAll();
    if (uid < 0 || uid >= MissileKindCount()) return;
    // The list grows before the reference below is taken, since resizing can move its elements.
    if (static_cast<int>(Missiles.size()) <= uid) Missiles.resize(static_cast<std::size_t>(uid) + 1, nullptr);
    engine::GameObject*& model = Missiles[static_cast<std::size_t>(uid)];
    if (!model) model = BuildMissileDisplay(uid, transform());
    model->SetActive(true);
}

void HangarMissile::Hide(float reloadDur) {
    HideAll();
    engine::Handle<HangarMissile> self(this);
    Invoke(
        [self] {
            // UID is read when the timer fires, so a kind chosen during the reload is the one that
            // appears.
            HangarMissile* m = self.Get();
            if (m && m->UID >= 0 && m->UID < static_cast<int>(m->Missiles.size()) && m->Missiles[std::size_t(m->UID)])
                m->Missiles[std::size_t(m->UID)]->SetActive(true);
        },
        reloadDur > 0 ? reloadDur : 0.0);
}

engine::GameObject* HangarMissile::Shown() const {
    if (UID < 0 || UID >= static_cast<int>(Missiles.size())) return nullptr;
    engine::GameObject* m = Missiles[static_cast<std::size_t>(UID)];
    return m && m->ActiveSelf() ? m : nullptr;
}
