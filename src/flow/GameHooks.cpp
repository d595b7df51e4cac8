/*
 * Fills the callback slots of the lower libraries so that they can reach the running game, and
 * converts the database's ad configuration into the form the ad code takes. The slots are
 * assigned, so wiring again replaces the earlier callbacks. Most callbacks read the game state
 * when they run and handle a missing client themselves. The order matters for the analytics tags,
 * whose cipher and write callbacks must be set before their store is initialized.
 */
#include "flow/GameHooks.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/math/Random.h"
#include "flow/LevelManager.h"
#include "flow/GameManager.h"
#include "net/ServerManager.h"
#include "core/Cipher.h"
#include "profile/DeepAnalytics.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikPlugin.h"
#include "services/VideoADManager.h"

void WireGameHooks() {
    LevelManager::InStrike = [] { return GameManager::GameMode == GameMODE::Strike; };
    // Runs with the chosen store row, whose values replace the server connection settings and the
    // store page as a group.
    GameDic::StoreSelected = [](const AppStore& s) {
        ServerManager::UseHttps = s.UseHttps;
        ServerManager::IPAddress = s.IpAddress;
        ServerManager::ProjectName = s.ProjectName;
        ServerManager::PortNo = s.PortNo;
        ServerManager::DebugDBName = s.DebugDBName;
        TarvikPlugin::StorePage = s.Website;
    };
    TarvikPlugin::Text = [](const std::string& key) { return GameDic::tr(std::string_view(key)); };
    // Taken at wiring time, so the game manager should exist by now; otherwise the version is
    // recorded as 0.
    CommonDB::Game.Version = GameManager::Me ? GameManager::Me->Version : 0;
    CommonDB::Game.ShowForceUpgrade = [] {
        // Both texts are looked up when the prompt appears, so they come from whatever GameDic
        // holds at that moment.
        TarvikPlugin::ShowForceUpgradeMessage(GameDic::tr(std::string_view("app_upgrade_title")),
                                              GameDic::tr(std::string_view("app_upgrade_content")));
    };
    CommonDB::Game.SwitchDebugOn = [] {
        // A downloaded database must not turn on debug toasts on a player's machine.
        if (!TarvikDebug::DevelopmentBuild) {
            TarvikDebug::Log("The database asks for debug mode; a release build stays as it is");
            return;
        }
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
        // The tests run left to right, so the list is indexed only once the client and the range
        // of the id are known to be good.
        return c && id >= 0 && id < int(c->missiles_data.size()) && c->missiles_data[id].Unlocked != 0;
    };
    CommonDB::Profile.MissileSlot = [](int slot) {
        auto& c = GameManager::Client;
        if (!c) return 0;
        // Slot 0 gives missile_slot_1, slot 1 gives missile_slot_2, and every other number gives
        // missile_slot_3.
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
    // Encrypt and Decrypt must remain a matching pair, or tags stored earlier could no longer be
    // read back.
    TarvikAnalytics::Encrypt = [](const std::string& s) { return Cipher::Encrypt(s); };
    TarvikAnalytics::Decrypt = [](const std::string& s) { return Cipher::Decrypt(s); };
    // Set ahead of the Initialize call below, so a tag written from that point on is reported too.
    TarvikAnalytics::OnTagWritten = [](const std::string& tag) { DeepAnalytics::LogDA(tag); };
    // As soon as the cipher is here: every later read or write sees the stored tags.
    if (!TarvikAnalytics::IsInitialized()) TarvikAnalytics::Initialize();

    VideoADManager::GrantReward = [](const AdTicket& t) {
        GameClient* c = GameManager::Client.get();
        // Without a client the ticket is dropped: no reward, no toast and no refresh.
        if (!c) return;
        if (t.reason == ADReason::Energy) {
            // A full tank for the player's level; energy above it is never taken away.
            const int capacity = CommonDB::EnergyCapacity(c->xp);
            // With a capacity of 10, an amount of 9 asks for a fill, while 10 or 12 skips it. The
            // toast appears in both cases.
            if (CommonDB::EnergyCurrentAmount() < capacity) PacketManager::ShopFillenergy(0, capacity);
            TarvikPlugin::ShowToast(GameDic::tr(std::string_view("ad_reward_energy")));
        } else if (t.reason == ADReason::SpinWheel) {
            PacketManager::ShopSpinCoupon(1);
            TarvikPlugin::ShowToast(GameDic::tr(std::string_view("ad_reward_coupon")));
        }
        // Comes after the reward calls so that listeners run once those have been made. The slot
        // may be empty, hence the test, and a ticket with another reason also gets this far.
        if (PacketManager::PlayerInfoChanged) PacketManager::PlayerInfoChanged();
    };
    VideoADManager::Finished = [](int network, const char* outcome) {
        // Networks travel through the ad code as plain ints. This cast undoes the ones in
        // AdSettingsFromDatabase, so both sides must share the ADSystem numbering.
        PacketManager::ShopAdFinished(ADSystemName(static_cast<ADSystem>(network)), outcome);
    };
}

// Copies the database's ad configuration into a separate settings object, with networks as ints in
// their listed order. The testUnits flag comes from the caller and not from the database.
AdSettings AdSettingsFromDatabase(bool testUnits) {
    const ADConfigData& c = CommonDB::ADConfig();
    AdSettings s;
    for (ADSystem a : c.ADSystems) s.ADSystems.push_back(static_cast<int>(a));
    s.ExclusiveAd = c.ExclusiveAd;
    s.ADSystemDelay = c.ADSystemDelay;
    s.IntADSystem = static_cast<int>(c.IntADSystem);
    s.IntADHangarCount = c.IntADHangarCount;
    s.IntADCareerCount = c.IntADCareerCount;
    s.IntADSurvivalCount = c.IntADSurvivalCount;
    s.IntADOnlineCount = c.IntADOnlineCount;
    s.MinRam = c.MinRam;
    s.DAPercent = c.DAPercent;
    s.TestADUnits = testUnits;
    for (const ADSystemData& k : CommonDB::AdSystemKeys) {
        const int n = static_cast<int>(k.AdSystem);
        // The first row for a network wins: if two rows carry network 2, the later one is ignored.
        // The braces fill the entry by position, so their order must match its fields.
        if (!s.Keys.count(n)) s.Keys[n] = {k.Key, k.RewardVideo, k.SegmentedRewardVideo, k.Interstitial};
    }
    return s;
}
