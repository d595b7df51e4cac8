/*
 * Ties each strike widget class to the name that layouts use for it.
 */
#include "missions/StrikeScreens.h"

#include "menus/MenuComponents.h"
#include "missions/WidgetPause.h"
#include "missions/WidgetStrike.h"
#include "missions/WidgetStrikeBegin.h"
#include "missions/WidgetStrikeEnded.h"
#include "missions/WidgetWaiting4Spawn.h"

void RegisterStrikeScreens() {
    static bool done = false;
    if (done) return;
    // Set before registering, so later calls return at once. The flag is a plain static without
    // locking.
    done = true;
    RegisterMenuWidget<WidgetStrike>("WidgetStrike");
    RegisterMenuWidget<WidgetPause>("WidgetPause");
    RegisterMenuWidget<WidgetStrikeEnded>("WidgetStrikeEnded");
    RegisterMenuWidget<WidgetStrikeBegin>("WidgetStrikeBegin");
    RegisterMenuWidget<WidgetWaiting4Spawn>("WidgetWaiting4Spawn");
}
