#pragma once
// Fresh engine state per test: no objects, clocks at zero, no templates or
// scenes, and log lines captured so tests can check what was reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"

namespace testsupport {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::World::Get().Reset();
        engine::Prefabs::Clear();
        engine::SceneManager::Reset();
        engine::Time::Reset();
        engine::Time::SetClock(nullptr);
        listener_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            (level == engine::LogLevel::Info ? infos : problems).emplace_back(text);
        });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        engine::World::Get().Reset();
        engine::Prefabs::Clear();
        engine::SceneManager::Reset();
        engine::Time::Reset();
    }

    // True when some warning or error line contains every one of the parts.
    bool Reported(std::initializer_list<std::string> parts) const {
        for (const auto& line : problems) {
            bool all = true;
            for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

    std::vector<std::string> problems;
    std::vector<std::string> infos;

private:
    int listener_ = 0;
};

}  // namespace testsupport
