#pragma once
// A clean database state per test, the shipped database text, and small edits
// of it that keep the rest of the text as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/base/Log.h"

// The text with the body (title line and rows) of a section replaced.
inline std::string WithBody(std::string text, const std::string& section, const std::string& body) {
    const std::string header = "\n#" + section + "\n";
    std::size_t at = text.find(header);
    EXPECT_NE(at, std::string::npos) << section;
    if (at == std::string::npos) return text;
    std::size_t start = at + header.size();
    std::size_t end = text.find("\n#", start);
    if (end == std::string::npos) end = text.size();
    return text.replace(start, end - start, body);
}
// The body of a section, as written.
inline std::string Body(const std::string& text, const std::string& section) {
    const std::string header = "\n#" + section + "\n";
    std::size_t start = text.find(header) + header.size();
    std::size_t end = text.find("\n#", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
// The text with the first occurrence of `from` replaced (which must exist).
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}


inline const std::string& ShippedText() {
    static const std::string text = CommonDB::CommonDBInfo();
    return text;
}

class DBTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        Clean();
        listener_ = engine::Log::AddListener([this](engine::LogLevel, std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        Clean();
    }

    static void Clean() {
        CommonDB::Reset();
        GameDic::DBTexts.clear();
        CommonDB::CountryCode.clear();
        CommonDB::Game = CommonDBGameHooks{SavedVersion(), {}, {}, {}, {}};
        CommonDB::Profile = CommonDBProfileHooks{};
    }
    static int SavedVersion() {
        static const int version = CommonDB::Game.Version;
        return version;
    }

    static const std::string& Shipped() { return ShippedText(); }

    bool Logged(const std::string& line) const {
        for (const auto& l : log_)
            if (l == line) return true;
        return false;
    }

    std::vector<std::string> log_;

private:
    int listener_ = 0;
};
