#include "missions/StrikeScreens.h"

#include "menus/MenuComponents.h"
#include "missions/WidgetPause.h"
#include "missions/WidgetStrike.h"
#include "missions/WidgetStrikeEnded.h"

void RegisterStrikeScreens() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterMenuWidget<WidgetStrike>("WidgetStrike");
    RegisterMenuWidget<WidgetPause>("WidgetPause");
    RegisterMenuWidget<WidgetStrikeEnded>("WidgetStrikeEnded");
}
