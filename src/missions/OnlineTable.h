#pragma once
// What the online screens show of a match's participants: the in-flight table
// (at most OnlineTableRows rows, kills and deaths, the own row marked) and the
// intro's line-up (the own team on the left, the others on the right). Names
// come from other players, so they are cleaned here, before any display fix.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "missions/MissionManager.h"

struct OnlineRow {
    std::string name;  // cleaned, at most OnlineNameChars code points, never empty
    int team = 0;
    int kills = 0, deaths = 0;
    bool mine = false;
};

constexpr std::size_t OnlineTableRows = 10;
constexpr std::size_t OnlineNameChars = 20;
constexpr std::size_t LineUpSide = 4;  // slots per side of the intro's line-up

// A peer's name made safe to draw: no control or bidirectional characters, no
// markup, capped length; "-" when nothing is left.
std::string OnlineDisplayName(const std::string& raw);

// The first OnlineTableRows participants in the mission's order.
std::vector<OnlineRow> OnlineTable(const std::vector<MissionManager::OnlinePlayer>& players, const std::string& myId);

// Slots 0..3 hold the own team (the player first), slots 4..7 everyone else,
// each side in the mission's order; what does not fit is left out.
std::array<std::optional<OnlineRow>, 2 * LineUpSide> OnlineLineUp(
    const std::vector<MissionManager::OnlinePlayer>& players, const std::string& myId);
