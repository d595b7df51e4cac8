#pragma once
// The results screen (section StrikeEnd, data: the end reason's name): the
// outcome, kills, deaths, score, gold and experience the mission paid (the
// mission manager applies the results before it opens). The game runs at
// normal speed again however the player leaves; the hangar button goes back
// through the loading screen ("Hangar#Career" after a career mission above
// the tutorial, "Hangar#Home" otherwise).
#include <string>

#include "core/EndReason.h"
#include "menus/MenuWidget.h"

class WidgetStrikeEnded : public MenuWidget {
public:
    static WidgetStrikeEnded* Me;
    END_REASON EndReason = END_REASON::Victory;

    void OnCreate() override;
    void OnDestroy() override;
    void OnDisable() override;
    void SetData(const std::string& serializedData) override;
    static void ToHangar();
    // What the hangar button asks the loading screen for.
    static std::string HangarRequest();

private:
    void SetText(const char* label, const std::string& text);
};
