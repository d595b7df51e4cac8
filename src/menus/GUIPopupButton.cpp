/*
 * A click resolves the popup, with a given name taking precedence over the enum value, and then
 * opens it through GUIManager.
 */
#include "menus/GUIPopupButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Widget.h"
#include "menus/GUIManager.h"
#include "services/TarvikDebug.h"

void GUIPopupButton::OnCreate() {
    if (auto* w = gameObject()->GetComponent<engine::Widget>()) {
        engine::Handle<GUIPopupButton> self(this);
        w->OnClick([self] {
            if (GUIPopupButton* b = self.Get()) b->ShowCorrespondingPopup();
        });
    }
}

void GUIPopupButton::ShowCorrespondingPopup() {
    POPUP p = CorrespondingPopup;
    if (!PopupName.empty() && !ParsePopup(PopupName, p)) {
        TarvikDebug::LogError("GUIPopupButton: unknown popup '" + PopupName + "'");
        return;
    }
    if (p == POPUP::None) return;
    // Going back waits until the name has resolved, so an unknown name leaves the open popup as it
    // is.
    if (BackFirst) GUIManager::GoBacK();
    GUIManager::ShowPopupMessage(p, Data);
}
