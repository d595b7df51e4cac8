#include "flow/GameHooks.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/math/Random.h"
#include "flow/LevelManager.h"
#include "flow/GameManager.h"
#include "net/ServerManager.h"
#include "core/Cipher.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikPlugin.h"

void WireGameHooks() {
    LevelManager::InStrike = [] { return GameManager::GameMode == GameMODE::Strike; };
    GameDic::StoreSelected = [](const AppStore& s) {
        ServerManager::UseHttps = s.UseHttps;
        ServerManager::IPAddress = s.IpAddress;
        ServerManager::ProjectName = s.ProjectName;
        ServerManager::PortNo = s.PortNo;
        ServerManager::DebugDBName = s.DebugDBName;
        TarvikPlugin::StorePage = s.Website;
    };
    TarvikPlugin::Text = [](const std::string& key) { return GameDic::tr(std::string_view(key)); };
    CommonDB::Game.Version = GameManager::Me ? GameManager::Me->Version : 0;
    CommonDB::Game.ShowForceUpgrade = [] {
        TarvikPlugin::ShowForceUpgradeMessage(GameDic::tr(std::string_view("app_upgrade_title")),
                                              GameDic::tr(std::string_view("app_upgrade_content")));
    };
    CommonDB::Game.SwitchDebugOn = [] {
        if (GameManager::Me) GameManager::Me->DebugMode = DebugMODE::DefaultDebug;
        if (GameManager::Me) GameManager::Me->TestADUnits = true;
        TarvikDebug::CurrentMode = DebugMODE::DefaultDebug;
    };
    CommonDB::Game.ValidateDefaultClient = [](const std::string& row, std::string* error) {
        return GameClient::ValidateDefaultUserRow(row, error);
    };
    CommonDB::Game.DAPercent = [] { return TarvikAnalytics::DAPercent(); };

    CommonDB::Profile.CurrentTimeRough = [] { return GameManager::CurrentTimeRough(); };
    CommonDB::Profile.Score = [] { return GameManager::Client ? GameManager::Client->score : 0; };
    CommonDB::Profile.EnergyTime = [] { return GameManager::Client ? GameManager::Client->energy_time : 0; };
    CommonDB::Profile.MissileUnlocked = [](int id) {
        auto& c = GameManager::Client;
        return c && id >= 0 && id < int(c->missiles_data.size()) && c->missiles_data[id].Unlocked != 0;
    };
    CommonDB::Profile.MissileSlot = [](int slot) {
        auto& c = GameManager::Client;
        if (!c) return 0;
        return slot == 0 ? c->missile_slot_1 : slot == 1 ? c->missile_slot_2 : c->missile_slot_3;
    };

    GameClient::DefaultUserRowSource = [] { return CommonDB::DefaultUserRow; };
    GameClient::RandomClientNameSource = [] { return CommonDB::RandomClientName(); };
    GameClient::RandomIntSource = [](int a, int b) { return engine::SharedRandom().Range(a, b); };
    PacketManager::LiveClient = []() -> GameClient* { return GameManager::Client.get(); };
    PacketManager::Now = [] { return GameManager::CurrentTimeRough(); };
    PacketManager::ProfileReplaced = [] {
        if (GameManager::Me) GameManager::Me->FinalizeClientData();
    };
    TarvikAnalytics::Encrypt = [](const std::string& s) { return Cipher::Encrypt(s); };
    TarvikAnalytics::Decrypt = [](const std::string& s) { return Cipher::Decrypt(s); };
}
