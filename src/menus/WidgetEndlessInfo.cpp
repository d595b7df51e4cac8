/*
 * Presents one endless mission and offers either to start it or to unlock it early. SetData stores
 * the mission number and picture, and UpdateGUIInfo picks the button to show through
 * WidgetEndlessSelectMission::EnoughScore, the same test the start click repeats. Starting spends
 * energy and loads the scene; unlocking hands over to another popup.
 */
#include "menus/WidgetEndlessInfo.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "menus/ScreenArt.h"
#include "engine/ui/Slider.h"
#include "menus/WidgetEndlessSelectMission.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"

using namespace MenuParts;

void WidgetEndlessInfo::OnCreate() {
    Bind<WidgetEndlessInfo>(this, gameObject(), "btnStartMission",
                            [](WidgetEndlessInfo& w) { w.btnStartMission_Clicked(); });
    Bind<WidgetEndlessInfo>(this, gameObject(), "btnUnlockSooner",
                            [](WidgetEndlessInfo& w) { w.btnUnlockSooner_Clicked(); });
}

void WidgetEndlessInfo::Show(float delay, const std::string& serializedData) {
    // The base queue keeps the data of a widget that is already shown; this dialog follows the map's selection.
    if (LastStateIsShow && ShowQueue.empty() && gameObject() && gameObject()->ActiveInHierarchy()) {
        SetData(serializedData);
        UpdateGUIInfo();
        return;
    }
    MenuWidget::Show(delay, serializedData);
}

void WidgetEndlessInfo::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    start_.Arm();
    // The guard was given this button when a start was taken, so a new showing enables it again
    // along with arming the guard.
    MenuParts::SetEnabled(gameObject(), "btnStartMission", true);
    MissionNo = ToInt(Field(0), 0);
    std::vector<std::string> pictures{ScreenArt::EndlessMissionPicture(MissionNo)};
    // The "1" is the same mode mark that the start click puts before the mission number. A scene
    // of 0 or less adds no second picture.
    if (const int scene = ScreenArt::SceneOfRequest("1", std::to_string(MissionNo)); scene > 0)
        pictures.push_back(ScreenArt::LoadingPicture(scene));
    ScreenArt::Show(gameObject(), "texPicture", pictures);
}

// In Persian the stars' caption stands right of its bar, which fills from the right, as the other bars do.
void WidgetEndlessInfo::Mirror() {
    // Runs on each refresh but moves the parts just when the reading direction has changed.
    if (!ReadingDirectionChanged(mirrored_)) return;
    MirrorParts(gameObject(), {"lblStarsCaption", "barPrize", "lblUnlock", "objPrice"});
    if (auto* bar = engine::FindWidget<engine::ProgressBar>(gameObject(), "barPrize")) bar->SetFromRight(mirrored_);
}

void WidgetEndlessInfo::UpdateGUIInfo() {
    Mirror();
    engine::GameObject* go = gameObject();
    if (MissionNo < 0 || MissionNo >= int(CommonDB::EndlessMissions.size())) return;
    const MissionData& m = CommonDB::EndlessMissions[MissionNo];
    const GameClient* c = GameManager::Client.get();
    SetText(go, "lblName", GameDic::db(m.Name));
    // The bar takes a fraction of five stars, so 3 stars fill it to 0.6.
    SetBar(go, "barPrize", m.Stars / 5.f);
    const bool open = WidgetEndlessSelectMission::EnoughScore(MissionNo);
    SetText(go, "lblUnlockText",
            open ? std::string() : GameDic::Format(GameDic::tr(Dic::unlock_sooner), {N0(m.Score)}));
    // Every start spends one energy; the button says so.
    SetText(go, "lblEnergyCost", GameDic::tr("energy_cost"));
    SetText(go, "lblPrice", N0(m.Cost));
    SetColor(go, "lblPrice", c && c->gold >= m.Cost ? EnoughGold : NotEnoughGold);
    // Exactly one of the two buttons is active, as both follow the same flag.
    SetActive(go, "btnStartMission", open);
    SetActive(go, "btnUnlockSooner", !open);
}

void WidgetEndlessInfo::btnStartMission_Clicked() {
    // Also turns away a mission number outside the table, since EnoughScore returns false for it.
    if (!WidgetEndlessSelectMission::EnoughScore(MissionNo)) return;
    // Checked before the guard is taken, so a lack of energy does not use up the start. The dialog
    // closes before the energy popup opens.
    if (CommonDB::EnergyCurrentAmount() <= 0) {
        GUIManager::GoBacK();
        GUIManager::ShowPopupMessage(POPUP::FillEnergy, std::to_string(CommonDB::FillEnergyCost));
        return;
    }
    if (!start_.Take(FindButton(gameObject(), "btnStartMission"))) return;
    PacketManager::MissionStart();
    GUIManager::GoBacK();
    GUIManager::GoToSection(SECTION::LoadScene, "1#" + std::to_string(MissionNo));
}

// No gold is taken here. For mission 4 at a cost of 5000 the popup receives "Mission#5000#4#"
// followed by the offer text; gold equal to the cost is enough.
void WidgetEndlessInfo::btnUnlockSooner_Clicked() {
    if (MissionNo < 0 || MissionNo >= int(CommonDB::EndlessMissions.size())) return;
    const MissionData& m = CommonDB::EndlessMissions[MissionNo];
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    if (c->gold < m.Cost) {
        GUIManager::GoBacK();
        GUIManager::ShowNotEnoughGold(m.Cost);
        return;
    }
    // A large spend: the unlock dialog asks before paying.
    GUIManager::ShowPopupMessage(POPUP::UnlockSooner,
                                 "Mission#" + std::to_string(m.Cost) + "#" + std::to_string(MissionNo) + "#" +
                                     GameDic::Format(GameDic::tr(Dic::unlock_sooner), {N0(m.Score)}));
}
