/*
 * Makes a click on its own object's widget call GUIManager::GoBacK.
 */
#include "menus/GUIBackButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Widget.h"
#include "menus/GUIManager.h"

void GUIBackButton::OnCreate() {
    if (auto* w = gameObject()->GetComponent<engine::Widget>()) w->OnClick([] { GUIManager::GoBacK(); });
}
