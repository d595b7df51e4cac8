#include "menus/WidgetSplashScreen.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>

#include "database/CommonDB.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "flow/GameManager.h"
#include "menus/WidgetLoadScene.h"

void WidgetSplashScreen::OnCreate() {
    gameObject()->SetActive(true);
    startTime_ = Now();
    ShowRandomTip(gameObject());
    tipShown_ = !CommonDB::TipOfTheDays.empty();
}

std::string WidgetSplashScreen::LocalIPAddress() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return "0.0.0.0";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return "0.0.0.0";
    std::string out = "0.0.0.0";
    char buf[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr, buf, sizeof buf)) out = buf;
    freeaddrinfo(list);
    return out;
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

void WidgetSplashScreen::Update() {
    Step();
    ShowAddress();
    // The database (and its tips) may arrive after the screen was made.
    if (!tipShown_ && !CommonDB::TipOfTheDays.empty()) {
        ShowRandomTip(gameObject());
        tipShown_ = true;
    }
    if (Now() - startTime_ > FadeStart)
        if (auto* back = engine::FindWidget<engine::Widget>(gameObject(), "Backdrop"))
            back->alpha = std::max(0.f, back->alpha - FadeSpeed * engine::Time::UnscaledDelta());
}
