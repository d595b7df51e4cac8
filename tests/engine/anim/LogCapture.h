/*
 * Sorts errors and warnings into two lists while the object lives, with the stderr echo off
 * meanwhile.
 */
#pragma once
// Collects engine log lines during a test.
#include <string>
#include <vector>

#include "engine/base/Log.h"

struct LogCapture {
    std::vector<std::string> errors, warnings;
    int id;
    LogCapture() {
        engine::Log::SetEchoToStderr(false);
        // The listener captures this, so do not copy or move the object while it is registered.
        id = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) errors.emplace_back(text);
            if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
        });
    }
    ~LogCapture() {
        engine::Log::RemoveListener(id);
        engine::Log::SetEchoToStderr(true);
    }
};
