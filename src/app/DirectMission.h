#pragma once
// `--mission`: a mission started directly, without the hangar (developer and
// test tool). With the autopilot the player's aircraft is flown by the AI and
// messages close themselves, so a whole mission runs headless.
#include <string>

struct MissionSpec {
    int operation = 0;  // 0 career, 1 endless
    int number = 0;
    int checkPoint = 0;
};

// "0#N#C" or "0#N" (career N from checkpoint C), "1#N" (endless N).
bool ParseMissionSpec(const std::string& text, MissionSpec& out, std::string& error);
// Loads the mission's level and builds the mission. `quitAtResults`: the run
// ends when the results screen would open. False when it cannot start.
bool StartDirectMission(const MissionSpec& spec, bool autopilot, bool quitAtResults, std::string& error);
// The run report's "mission" member.
void AddMissionReportMember();
