#pragma once
// A button that opens a popup: clicking it calls ShowPopupMessage with
// CorrespondingPopup (by name in layout files) and its Data. With BackFirst
// the open popup closes first, so the new one replaces it.
#include <string>

#include "engine/scene/Component.h"
#include "menus/MenuTypes.h"

class GUIPopupButton : public engine::Behaviour {
public:
    POPUP CorrespondingPopup = POPUP::None;
    std::string PopupName;  // layout files name the popup
    std::string Data;
    bool BackFirst = false;
    void OnCreate() override;
    void ShowCorrespondingPopup();
};
