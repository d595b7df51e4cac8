#pragma once
// A button that opens a section: clicking it calls GoToSection with
// CorrespondingSection (by name in layout files) and empty data.
#include <string>

#include "engine/scene/Component.h"
#include "menus/MenuTypes.h"

class GUISectionButton : public engine::Behaviour {
public:
    SECTION CorrespondingSection = SECTION::None;
    std::string SectionName;  // layout files name the section
    void OnCreate() override;
    void GoToCorrespondingSection();
};
