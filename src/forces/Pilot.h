#pragma once
// Who flies a combat unit: identity, side and whether a person or the AI
// drives it. Shared by reference between the unit and the mission's bookkeeping.
#include <memory>
#include <string>

enum class FORCE_KIND { Air = 0, Ground = 1 };
enum class PILOT { Player = 0, AI = 1, Human = 2 };
enum class AI_MODE { None = 0, Engauging = 1, Patroling = 2 };

class Pilot {
public:
    std::string id;
    std::string Name;
    int Team = 0;
    PILOT PilotMode = PILOT::AI;
    AI_MODE AIMode = AI_MODE::None;
    bool IsReady = false;

    Pilot() = default;
    Pilot(std::string myName, std::string _id, int myTeam, PILOT myMode, AI_MODE myAI)
        : id(std::move(_id)), Name(std::move(myName)), Team(myTeam), PilotMode(myMode), AIMode(myAI) {}
};

using PilotPtr = std::shared_ptr<Pilot>;
