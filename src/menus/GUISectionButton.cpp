/*
 * A click resolves the section, with a given name taking precedence over the enum value, and then
 * navigates through GUIManager.
 */
#include "menus/GUISectionButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Widget.h"
#include "menus/GUIManager.h"
#include "services/TarvikDebug.h"

void GUISectionButton::OnCreate() {
    if (auto* w = gameObject()->GetComponent<engine::Widget>()) {
        engine::Handle<GUISectionButton> self(this);
        w->OnClick([self] {
            if (GUISectionButton* b = self.Get()) b->GoToCorrespondingSection();
        });
    }
}

void GUISectionButton::GoToCorrespondingSection() {
    SECTION s = CorrespondingSection;
    if (!SectionName.empty() && !ParseSection(SectionName, s)) {
        TarvikDebug::LogError("GUISectionButton: unknown section '" + SectionName + "'");
        return;
    }
    // Back comes first because it acts on what is current now; after GoToSection that would be the
    // new section.
    if (BackFirst) GUIManager::GoBacK();
    GUIManager::GoToSection(s, Data);
}
