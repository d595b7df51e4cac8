#include "missions/WidgetPause.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Widget.h"
#include "menus/GUIManager.h"
#include "missions/MissionManager.h"
#include "services/TarvikDebug.h"

void WidgetPause::OnCreate() {
    if (auto* exit = engine::FindWidget<engine::Widget>(gameObject(), "btnExit")) exit->OnClick([] { QuitMission(); });
}

void WidgetPause::OnEnable() { Freeze(); }
void WidgetPause::OnDisable() { Thaw(); }
// The back step hides the menu with an animation: the game resumes at once.
void WidgetPause::Back() { Thaw(); }

void WidgetPause::Freeze() {
    // Over the splash screen the start's own clock must keep running.
    if (frozen_ || GUIManager::CurrentSection() == SECTION::SplashScreen) return;
    frozen_ = true;
    scaleBefore_ = engine::Time::Scale();
    engine::Time::SetScale(0);
}

void WidgetPause::Thaw() {
    if (!frozen_) return;
    frozen_ = false;
    engine::Time::SetScale(scaleBefore_);
}

void WidgetPause::QuitMission() {
    GUIManager::GoBacK();
    if (MissionManager* mm = MissionManager::Me) mm->EndMission(END_REASON::ToHangar, END_CAM::FarCamera, 0);
    else TarvikDebug::LogError("Pause: no mission to leave");
}
