#pragma once
// One participant of a match (also used to spawn the local player): who it is,
// its side and its fighter with the three weapon slots (-1 = empty).
#include <string>

struct SharedPlayerData {
    std::string id;
    std::string name;
    int team = 0;
    int league = 0;
    int fighter = 0;
    int slot1 = -1, slot2 = -1, slot3 = -1;
    int mm_score = 0;
};
