/*
 * Wires a fresh in-memory storage into the engine kernel for each test and gathers the log lines
 * written while it runs. SetUp connects the storage, resets the services' static state, then
 * installs the cipher and the log listener; TearDown undoes this so nothing reaches the next test.
 * Tests act through the services and then read the outcome with Logged and File.
 */
#pragma once
// A data folder in memory, a reversible cipher for the tag store and the
// engine log collected: what the service tests share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Services.h"
#include "engine/base/Log.h"
#include "engine/platform/MemoryStorage.h"
#include "services/AnalyticsService.h"
#include "services/TarvikAnalytics.h"

// A reversible stand-in for the game's cipher.
inline void UseTestCipher() {
    TarvikAnalytics::Encrypt = [](const std::string& s) -> std::optional<std::string> {
        return "enc:" + std::string(s.rbegin(), s.rend());
    };
    TarvikAnalytics::Decrypt = [](const std::string& s) -> std::optional<std::string> {
        // Text without the prefix counts as unreadable. "abc" is stored as "enc:cba" and comes
        // back as "abc".
        if (s.rfind("enc:", 0) != 0) return std::nullopt;
        std::string body = s.substr(4);
        return std::string(body.rbegin(), body.rend());
    };
}

class ServiceTest : public ::testing::Test {
protected:
    engine::MemoryStorage store;
    std::vector<std::string> lines;
    int listener = -1;

    void SetUp() override {
        engine::Kernel().storage = &store;
        TarvikAnalytics::Reset();
        AnalyticsService::Reset();
        UseTestCipher();
        listener = engine::Log::AddListener([this](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it has to go before the fixture does.
        engine::Log::RemoveListener(listener);
        engine::Kernel().storage = nullptr;
        TarvikAnalytics::Reset();
        TarvikAnalytics::Encrypt = nullptr;
        TarvikAnalytics::Decrypt = nullptr;
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::string File(const std::string& name) const {
        std::string text;
        // A missing file reads as empty text, so tests can compare before and after without
        // checking for it.
        if (store.FileExists(name)) store.ReadText(name, text);
        return text;
    }
    static int Lines(const std::string& text) {
        // Counts line ends: a last line without one is not counted.
        int n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }
};
