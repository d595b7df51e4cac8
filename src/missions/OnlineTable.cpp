/*
 * Turns the match's participants into rows for drawing, with each name cleaned on the way in Row.
 * OnlineTable copies them in order up to a limit, while OnlineLineUp sorts them into two fixed
 * sides around the own player.
 */
#include "missions/OnlineTable.h"

#include "menus/HangarRules.h"

namespace {
OnlineRow Row(const MissionManager::OnlinePlayer& p, const std::string& myId) {
    // An empty own id marks nobody, even if a participant's id is empty too.
    return {OnlineDisplayName(p.sharedData.name), p.sharedData.team, p.Kills, p.Deaths,
            !myId.empty() && p.sharedData.id == myId};
}
}  // namespace

std::string OnlineDisplayName(const std::string& raw) {
    std::string name = HangarRules::SanitizeName(raw, OnlineNameChars);
    return name.empty() ? "-" : name;
}

std::vector<OnlineRow> OnlineTable(const std::vector<MissionManager::OnlinePlayer>& players, const std::string& myId) {
    std::vector<OnlineRow> rows;
    for (const auto& p : players) {
        if (rows.size() == OnlineTableRows) break;
        rows.push_back(Row(p, myId));
    }
    return rows;
}

std::array<std::optional<OnlineRow>, 2 * LineUpSide> OnlineLineUp(
    const std::vector<MissionManager::OnlinePlayer>& players, const std::string& myId) {
    std::array<std::optional<OnlineRow>, 2 * LineUpSide> slots;
    const MissionManager::OnlinePlayer* me = nullptr;
    for (const auto& p : players)
        if (!myId.empty() && p.sharedData.id == myId) me = &p;
    // Each side has its own counter. If the own player is not found there is no own team, so
    // everyone counts as other and the left side stays empty.
    std::size_t allies = 0, others = 0;
    if (me) slots[allies++] = Row(*me, myId);
    for (const auto& p : players) {
        if (&p == me) continue;
        const bool ally = me && p.sharedData.team == me->sharedData.team;
        std::size_t& n = ally ? allies : others;
        // The second opponent has n = 1 and lands in slot 4 + 1 = 5. A full side skips its extra
        // players while the other can still fill.
        if (n < LineUpSide) slots[(ally ? 0 : LineUpSide) + n++] = Row(p, myId);
    }
    return slots;
}
