/*
 * Puts PacketManager on hooks a test controls, so its queue runs without a network, a real clock
 * or a screen. SetUp builds the profile and wires the hooks; a test then queues packets, steps the
 * queue with Frame, and calls the reply stored in sent to play the server. Toasts, log lines and
 * profile replacements pile up in the fixture's members for the checks. The hooks and the queue
 * are static and outlive one test, so TearDown empties them again.
 */
#pragma once
// A live profile in a memory store and a fake transport that records every
// packet sent and lets the test answer each send when it likes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Services.h"
#include "engine/base/Log.h"
#include "engine/platform/MemoryStorage.h"
#include "core/Cipher.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikPlugin.h"

class PacketFixture : public ::testing::Test {
protected:
    struct Sent {
        std::string kind, url, extra, body;
        // Stays callable after later sends, so a test can answer late or out of order.
        std::function<void(int, const std::string&)> reply;
        std::string key;  // the request key
    };
    static constexpr const char* kId = "5f0c1e2d3a4b5c6d7e8f9a0b";
    static constexpr const char* kOtherId = "0123456789abcdef01234567";

    engine::MemoryStorage store;
    std::unique_ptr<GameClient> live;
    std::vector<Sent> sent;
    std::vector<std::string> toasts;
    std::vector<std::string> logLines;
    int replaced = 0;
    int logListener = -1;

    // The storage comes first because the profile is loaded from it a few lines down.
    void SetUp() override {
        engine::Kernel().storage = &store;
        Cipher::SetPassPhrase("packet-test");
        GameClient::DefaultUserRowSource = [] { return std::string("Pilot,0,1500,0,0,5,10,200,12,12,6,2,3"); };
        GameClient::ResetDefaultClient();
        GameClient::ResetIdCache();
        live = std::make_unique<GameClient>();
        live->LoadFromPrefs();
        PacketManager::ClearQueue();
        PacketManager::LiveClient = [this] { return live.get(); };
        PacketManager::ProfileReplaced = [this] { ++replaced; };
        PacketManager::Now = [] { return std::int64_t(1'000'000); };
        PacketManager::Sender = [this](const PacketManager::Packet& p,
                                       std::function<void(int, const std::string&)> cb) {
            // A packet with no JsonDic is recorded with an empty body.
            sent.push_back({p.Kind, p.Url, p.ExtraInfo, p.JsonDic.value_or(""), std::move(cb), p.RequestKey});
        };
        TarvikPlugin::ToastHook = [this](const std::string& t) { toasts.push_back(t); };
        logListener = engine::Log::AddListener(
            [this](engine::LogLevel, std::string_view line) { logLines.emplace_back(line); });
    }
    // Several hooks capture this fixture, so they are cleared before it is destroyed.
    void TearDown() override {
        engine::Log::RemoveListener(logListener);
        PacketManager::ClearQueue();
        PacketManager::Sender = nullptr;
        PacketManager::LiveClient = nullptr;
        PacketManager::ProfileReplaced = nullptr;
        PacketManager::Now = nullptr;
        TarvikPlugin::ToastHook = nullptr;
        GameClient::DefaultUserRowSource = nullptr;
        GameClient::ResetDefaultClient();
        GameClient::ResetIdCache();
        engine::Kernel().storage = nullptr;
    }

    // One frame of the queue.
    void Frame(float dt = 1.f / 60) { PacketManager::Update(dt); }
    // Frames until the queue is empty, answering each send with (code, text).
    void Drain(int code, const std::string& text) {
        // The limit of 100 frames ends the loop when a packet never completes; packets queued by a
        // reply are answered in the same run.
        for (int i = 0; i < 100 && !PacketManager::Queue().empty(); ++i) {
            size_t before = sent.size();
            Frame();
            if (sent.size() > before) sent.back().reply(code, text);
        }
    }
    bool Logged(const std::string& needle) const {
        for (auto& l : logLines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
};
