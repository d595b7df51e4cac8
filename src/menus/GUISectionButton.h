#pragma once
// A button that opens a section: clicking it calls GoToSection with
// CorrespondingSection (by name in layout files) and its Data (empty unless
// the layout gives one, e.g. "0#0#4" for a missile slot). With BackFirst the
// open popup closes first (the operations dialog's buttons).
#include <string>

#include "engine/scene/Component.h"
#include "menus/MenuTypes.h"

class GUISectionButton : public engine::Behaviour {
public:
    SECTION CorrespondingSection = SECTION::None;
    std::string SectionName;  // layout files name the section
    std::string Data;
    bool BackFirst = false;
    void OnCreate() override;
    void GoToCorrespondingSection();
};
