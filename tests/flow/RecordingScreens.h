#pragma once
// The screens the game manager opens, recorded instead of drawn: the game flow
// is tested without the menus above it.
#include <string>
#include <utility>
#include <vector>

#include "flow/GameScreens.h"

namespace testsupport {

class RecordingScreens final : public IGameScreens {
public:
    SECTION section = SECTION::None;
    std::vector<std::pair<SECTION, std::string>> sections;
    std::vector<POPUP> popups;
    float splashBar = -1, loadBar = -1;

    SECTION CurrentSection() override { return section; }
    void GoToSection(SECTION s, const std::string& data) override {
        section = s;
        sections.emplace_back(s, data);
    }
    void ShowPopupMessage(POPUP popup, const std::string&) override { popups.push_back(popup); }
    void SetSplashBar(float value) override { splashBar = value; }
    void SetLoadBar(float value) override { loadBar = value; }
    void SetTopBarActive(bool) override {}
    void FillPlayerInfo() override {}
};

}  // namespace testsupport
