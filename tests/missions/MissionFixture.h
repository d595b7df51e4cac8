#pragma once
// The units' fixture with the real mission manager in place of the plain
// roster, so the mission's own bookkeeping (tallies, score) runs.
#include "forces/ForcesFixture.h"
#include "missions/MissionManager.h"

namespace testsupport {

class MissionFixture : public ForcesFixture {
protected:
    void SetUp() override {
        ForcesFixture::SetUp();
        manager = engine::GameObject::Create("MissionManager")->AddComponent<MissionManager>();
        manager->BeginMissionState();
        mm = manager;  // the units list themselves in its slots
        MissionManager::OperationUID = 1;
        GameManager::GameMode = GameMODE::Strike;
    }
    MissionManager* manager = nullptr;
};

}  // namespace testsupport
