#include "menus/WidgetSplashScreen.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/ScreenArt.h"
#include "menus/WidgetLoadScene.h"
#include "net/ServerManager.h"
#include "profile/GameClient.h"

void WidgetSplashScreen::OnCreate() {
    gameObject()->SetActive(true);
    startTime_ = Now();
    ShowRandomTip(gameObject());
    tipShown_ = !CommonDB::TipOfTheDays.empty();
    ScreenArt::Show(gameObject(), "texArt", {ScreenArt::HangarPicture()});
}

std::string WidgetSplashScreen::LocalIPAddress() {
    engine::IDevice* device = engine::Kernel().device;
    std::string address = device ? device->LocalIPv4() : std::string();
    return address.empty() ? "0.0.0.0" : address;
}

void WidgetSplashScreen::ShowAddress() {
    // Decided once the game manager exists (it is created after the menus).
    if (addressDone_ || !GameManager::Me) return;
    addressDone_ = true;
    engine::GameObject* ip = gameObject()->FindDeep("lblIP");
    if (!ip) return;
    if (GameManager::Me->DebugMode == DebugMODE::NoDebug) {
        ip->SetActive(false);
        return;
    }
    if (auto* label = ip->GetComponent<engine::Label>()) label->SetText("IP Address: " + LocalIPAddress());
}

void WidgetSplashScreen::SetPercent(float percent) {
    percent_ = std::clamp(percent, 0.01f, 100.f);
    if (auto* bar = engine::FindWidget<engine::ProgressBar>(gameObject(), "barLoading"))
        bar->SetValue(std::min(percent_, 1.f));
}

void WidgetSplashScreen::ShowStartStage() {
    // Compared with what the label holds, so a language rewrite of the
    // layout's texts during a stage is undone on the next frame; after the
    // last stage the layout's own text comes back.
    if (auto* label = engine::FindWidget<engine::Label>(gameObject(), "lblLoading")) {
        const std::string& key = ServerManager::LoadingKey();
        if (!key.empty()) {
            const std::string text = GameDic::tr(std::string_view(key));
            if (label->Text() != text) label->SetText(text);
            stageShown_ = true;
        } else if (stageShown_) {
            stageShown_ = false;
            GUIManager::Localize(label->gameObject());
        }
    }
    if (auto* label = engine::FindWidget<engine::Label>(gameObject(), "lblUserId")) {
        const std::string id = GameClient::MainId();
        const std::string text = id == "-" ? std::string() : GameClient::Masked(id);
        if (label->Text() != text) label->SetText(text);
    }
}

void WidgetSplashScreen::Update() {
    Step();
    ShowAddress();
    ShowStartStage();
    // The database (and its tips) may arrive after the screen was made.
    if (!tipShown_ && !CommonDB::TipOfTheDays.empty()) {
        ShowRandomTip(gameObject());
        tipShown_ = true;
    }
    // While the start runs, the menus' pictures are decoded one a frame, so no menu waits for
    // them at its first tap; a run without a window never shows them.
    if (!engine::Kernel().headless && !picturesPreloaded_)
        picturesPreloaded_ = !ScreenArt::PreloadStep() && !CommonDB::CareerMissions.empty();
    if (Now() - startTime_ > FadeStart)
        if (auto* back = engine::FindWidget<engine::Widget>(gameObject(), "Backdrop"))
            back->alpha = std::max(0.f, back->alpha - FadeSpeed * engine::Time::UnscaledDelta());
}
