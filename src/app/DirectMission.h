#pragma once
// `--mission`: a mission started directly, without the hangar (developer and
// test tool). With the autopilot the player's aircraft is flown by the AI and
// messages close themselves, so a whole mission runs headless.
//
// The online operations start the same way, with a match made on this machine:
// no server, no link, nothing sent or waited for; the other participants are
// bots as the match server would deal them.
#include <string>

struct SharedPlayerData;

struct MissionSpec {
    int operation = 0;  // 0 career, 1 endless, 2 team, 3 free-for-all, 4 base and fleet
    int number = 0;     // the career or endless mission; the scene (level) of an online operation
    int checkPoint = 0;

    bool Online() const { return operation >= 2; }
};

// "0#N#C" or "0#N" (career N from checkpoint C), "1#N" (endless N), "2#S",
// "3#S" or "4#S" (an online operation in level S).
bool ParseMissionSpec(const std::string& text, MissionSpec& out, std::string& error);
// A started match's roster for a match of one: `me` first, then server bots
// ("bot-1", ...) drawn as a host draws them when no profiles arrive, on the
// teams the match server deals for the operation; serial forms, each followed by "#".
std::string LocalMatchRoster(int operation, const SharedPlayerData& me);
// Loads the mission's level and builds the mission. `quitAtResults`: the run
// ends when the results screen would open; `menus`: the strike's screens (intro,
// overlay, score table, results) run over it as in a mission from the hangar.
// False when it cannot start.
bool StartDirectMission(const MissionSpec& spec, bool autopilot, bool quitAtResults, bool menus, std::string& error);
// The run report's "mission" member.
void AddMissionReportMember();
