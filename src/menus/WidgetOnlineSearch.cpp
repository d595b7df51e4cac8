/*
 * Runs the online match search from its dialog: the data picks an operation, the connection and
 * matchmaking start, and the match channel answers through static hooks. Those hooks reach the
 * dialog through the shared Me pointer, so a search can end after the dialog is gone. A found
 * match leads on to the loading screen, a failed one to a toast.
 */
#include "menus/WidgetOnlineSearch.h"

#include "database/GameDic.h"
#include "engine/scene/GameObject.h"
#include "menus/GUIManager.h"
#include "menus/GUIWaiting.h"
#include "menus/MenuParts.h"
#include "net/RealtimeManager.h"
#include "services/TarvikDebug.h"

using namespace MenuParts;

WidgetOnlineSearch* WidgetOnlineSearch::Me = nullptr;

void WidgetOnlineSearch::OnCreate() { Me = this; }

void WidgetOnlineSearch::OnDestroy() {
    // A newer dialog may already have taken Me; its pointer must survive this one's end.
    if (Me == this) Me = nullptr;
}

void WidgetOnlineSearch::Connecting(bool v) {
    if (!Me || !Me->gameObject()) return;
    engine::GameObject* go = Me->gameObject();
    SetActive(go, "lblConnecting", v);
    SetActive(go, "lblSearching", !v);
    if (engine::GameObject* s = go->FindDeep("sprSpinner"))
        if (auto* w = s->GetComponent<GUIWaiting>()) w->Rotating = !v;
}

void WidgetOnlineSearch::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    const int op = ToInt(Field(0), -1);
    // Only operations 2 to 4 go on; missing or non-numeric data becomes -1 and starts no search.
    if (op < 2 || op > 4) {
        TarvikDebug::LogWarning("OnlineSearch: not an online operation: " + Field(0));
        return;
    }
    plane_ = 0;
    ShowPlane();
    RealtimeManager::Connect();
    RealtimeManager::StartMatchMaking(op);
    Connecting(false);
}

void WidgetOnlineSearch::Update() {
    Step();
    if (UpdateOnSecond) {
        // Wraps after the last icon: (7 + 1) % 8 = 0.
        plane_ = (plane_ + 1) % PlaneIcons;
        ShowPlane();
    }
}

void WidgetOnlineSearch::ShowPlane() {
    for (int i = 0; i < PlaneIcons; ++i)
        SetColor(gameObject(), "sprPlane" + std::to_string(i), i == plane_ ? ActiveColor : InactiveColor);
}

void WidgetOnlineSearch::Back() { RealtimeManager::CancelMatch(); }

void WidgetOnlineSearch::WireRealtimeHooks() {
    RealtimeManager::SearchConnecting = [](bool v) { Connecting(v); };
    RealtimeManager::StartMission = [](int operation, int sceneNo) {
        GUIManager::GoBacK();
        // Operation 3 with scene 1 gives "3#1".
        GUIManager::GoToSection(SECTION::LoadScene, std::to_string(operation) + "#" + std::to_string(sceneNo));
    };
    RealtimeManager::SearchFailed = [](const std::string& reason) {
        // Goes back only while the dialog is on screen, or another screen would be left instead.
        if (Me && Me->gameObject() && Me->gameObject()->ActiveInHierarchy()) GUIManager::GoBacK();
        const bool refused = reason == "bad match data" || reason == "bad match offer" || reason == "bad_operation";
        GUIManager::ShowToast(GameDic::tr(refused ? "match_refused" : "match_not_found"), 2.5f);
    };
    RealtimeManager::ShowNoConnection = [] { GUIManager::ShowNoConnection(); };
}
