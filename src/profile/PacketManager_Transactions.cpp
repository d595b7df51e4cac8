// PacketManager's methods on one subject, kept apart from PacketManager.cpp:
// The profile transactions: each changes the live profile, saves it and
// queues the update of the keys it changed. None checks that the player can
// pay; the calling menus do that.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "database/CommonDB.h"
#include "database/NameRules.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"
#include "profile/PacketManager.h"
#include "profile/PacketText.h"
#include "services/PushServiceManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

namespace {
// The hook, when set, takes the place of LiveProfile's client. Either can be null, so callers test
// the result before they touch the profile.
GameClient* Live() { return PacketManager::LiveClient ? PacketManager::LiveClient() : LiveProfile::Client.get(); }
std::int64_t NowRough() { return PacketManager::Now ? PacketManager::Now() : 0; }

// Gives null for a negative or too large index, otherwise a pointer into the vector that holds
// until the vector reallocates.
template <class T>
T* At(std::vector<T>& v, int i) {
    return i >= 0 && i < int(v.size()) ? &v[i] : nullptr;
}

std::string Format0(std::string text, int value) {
    // Just the first "{0}" is replaced, three characters long; a text without it comes back
    // unchanged.
    auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(value));
    return text;
}

// The profile record and the database row of an item; nulls (logged) when either is missing.
template <class Rec, class Row>
std::pair<Rec*, const Row*> Item(GameClient* c, std::vector<Rec> GameClient::*records, const std::vector<Row>& rows,
                                 int id, const char* operation) {
    Rec* r = c ? At(c->*records, id) : nullptr;
    // At has already refused a negative id, so the rows, which may be fewer than the records, need
    // just the upper bound.
    if (!r || id >= int(rows.size())) {
        TarvikDebug::LogError(std::string(operation) + ": no item " + std::to_string(id));
        return {nullptr, nullptr};
    }
    return {r, &rows[id]};
}

// Pays for a purchase, tags it and sends the changed keys.
void Spend(GameClient& c, int gold, const char* itemTag, int id, const char* goldTag,
           const std::vector<std::string>& keys) {
    // The balance is not tested here. The keys have to name "gold" along with whatever the caller
    // changed before the call.
    c.gold -= gold;
    TarvikAnalytics::SetTag(itemTag, id);
    TarvikAnalytics::AddTag(goldTag, gold);
    PacketManager::ClientUpdate(keys);
}

// The database row decides; an operation without a row counts as online from 2 upwards.
bool IsOnline(int operation) {
    for (const auto& op : CommonDB::Operations)
        if (op.UID == operation) return op.isOnline;
    return operation >= 2;
}
}  // namespace

void PacketManager::ClientChangeAvatar(int avatarNo) {
    GameClient* c = Live();
    if (!c) return;
    c->avatar_no = avatarNo;
    if (PlayerInfoChanged) PlayerInfoChanged();
    ClientUpdate({"avatar_no"});
}

void PacketManager::ClientChangeName(const std::string& newName) {
    GameClient* c = Live();
    if (!c) return;
    c->name = CleanName(newName);
    if (PlayerInfoChanged) PlayerInfoChanged();
    ClientUpdate({"name"});
}

void PacketManager::FighterEquipt(int fighterID) {
    GameClient* c = Live();
    if (!c) return;
    c->fighter_id = fighterID;
    TarvikAnalytics::SetTag("fighter_equipped", fighterID);
    ClientUpdate({"fighter_id"});
}

// Item returns both pointers null on failure, a null client included, so testing f covers row and
// c as well.
void PacketManager::FighterUpgrade(int fighterID) {
    GameClient* c = Live();
    auto [f, row] = Item(c, &GameClient::fighters_data, CommonDB::Fighters, fighterID, "FighterUpgrade");
    if (!f) return;
    f->Level += 1;
    c->xp += CommonDB::GoldToXP(row->UpgradeCost);
    Spend(*c, row->UpgradeCost, "buy_fighter", fighterID, "gold_fighter_upgrade", {"fighters_data", "xp", "gold"});
}

// Price and ammo both scale with the packs: 3 packs at 200 gold with 50 rounds each take 600 gold
// and add 150 rounds, and the xp follows from the 600. Spend does not fit, as its item tag carries
// an id and this one the number of packs.
void PacketManager::MissileBuyAmmo(int missileID, int AmmoPacks) {
    GameClient* c = Live();
    auto [m, row] = Item(c, &GameClient::missiles_data, CommonDB::Missiles, missileID, "MissileBuyAmmo");
    if (!m) return;
    int g = AmmoPacks * row->AmmoCost;
    m->Ammo += AmmoPacks * row->MinAmmo;
    c->gold -= g;
    c->xp += CommonDB::GoldToXP(g);
    TarvikAnalytics::SetTag("buy_ammo[" + std::to_string(missileID) + "]", AmmoPacks);
    TarvikAnalytics::AddTag("gold_ammo_buy", g);
    ClientUpdate({"missiles_data", "gold", "xp"});
}

// A slot other than 1 to 3 leaves the profile as it was, though the tag and the update still go
// out.
void PacketManager::MissileEquipt(int missileNo, int slotNo) {
    GameClient* c = Live();
    if (!c) return;
    if (slotNo == 1) c->missile_slot_1 = missileNo;
    else if (slotNo == 2) c->missile_slot_2 = missileNo;
    else if (slotNo == 3) c->missile_slot_3 = missileNo;
    TarvikAnalytics::SetTag("equipped_slot[" + std::to_string(slotNo) + "]", missileNo);
    ClientUpdate({"missile_slot_1", "missile_slot_2", "missile_slot_3"});
}

void PacketManager::MissileUnlock(int missileID) {
    GameClient* c = Live();
    auto [m, row] = Item(c, &GameClient::missiles_data, CommonDB::Missiles, missileID, "MissileUnlock");
    if (!m) return;
    m->Unlocked = 1;
    Spend(*c, row->UnlockPrice, "missile_unlock", missileID, "gold_ammo_unlock", {"missiles_data", "gold"});
}

// The endless missions share missions_data with the career missions, whose records MissionFinished
// looks up from 15 on, so a missionNo here has to stay below 15.
void PacketManager::MissionUnlock(int missionNo) {
    GameClient* c = Live();
    auto [m, row] = Item(c, &GameClient::missions_data, CommonDB::EndlessMissions, missionNo, "MissionUnlock");
    if (!m) return;
    m->Level = 1;
    Spend(*c, row->Cost, "mission_unlock", missionNo, "gold_mission_unlock", {"missions_data", "gold"});
}

// Energy is kept as a moment in the past, not as a count: each unit is worth one
// EnergyRechargeDur, so spending one moves energy_time forward by that much.
void PacketManager::MissionStart() {
    GameClient* c = Live();
    if (!c) return;
    const int dur = CommonDB::EnergyRechargeDur;
    const int capacity = CommonDB::EnergyCapacity(c->xp);
    std::int64_t now = NowRough();
    int e = CommonDB::EnergyAmountAt(now, c->energy_time);
    // At full energy the stored time may lie further back than the capacity needs, and one
    // duration more could still read as full. The reset makes the spend count: with a duration of
    // 600, a capacity of 5 and now at 10000, the time becomes 7000 and then 7600, four units
    // before now.
    if (e == capacity) c->energy_time = static_cast<int>(now - std::int64_t(e) * dur);
    c->energy_time += dur;
    ClientUpdate({"energy_time"});
}

// Sets the energy instead of adding to it: 3 units at a duration of 600 put energy_time 1800
// before now, whatever was left.
void PacketManager::ShopFillenergy(int cost, int amount) {
    GameClient* c = Live();
    if (!c) return;
    c->energy_time = static_cast<int>(NowRough() - std::int64_t(amount) * CommonDB::EnergyRechargeDur);
    c->gold -= cost;
    TarvikAnalytics::SetTag("fill_energy", cost);
    ClientUpdate({"energy_time", "gold"});
}

// Tests the balance itself, unlike the other purchases here, and returns false with nothing
// changed if the gold is short. A negative cost is refused too, since subtracting it would add
// gold.
bool PacketManager::MissionRespawnBuy(int cost) {
    GameClient* c = Live();
    if (!c || cost < 0 || c->gold < cost) return false;
    c->gold -= cost;
    TarvikAnalytics::AddTag("gold_respawn", cost);
    ClientUpdate({"gold"});
    return true;
}

// reward is purely an output, zeroed before the client test so that the caller reads 0 when
// nothing was given. reward_finish is not tested here; the caller has to do that.
void PacketManager::ShopDailyReward(int& reward) {
    GameClient* c = Live();
    reward = 0;
    if (!c) return;
    reward = CommonDB::DailyReward(CommonDB::TrophyToLeague(c->score), c->reward_day);
    c->gold += reward;
    c->reward_day += 1;
    // The days run from 0 to 4: after day 4 the counter reaches 5 and wraps to 0, a cycle of five
    // rewards.
    if (c->reward_day > 4) c->reward_day = 0;
    c->reward_finish = static_cast<int>(NowRough() + CommonDB::DailyRewardInterval);
    // The delay equals the one in reward_finish, so the message is timed for the moment the next
    // reward falls due.
    PushServiceManager::PostDelayedMessage("", PacketText::Tr("daily_reward_title"),
                                           PacketText::Tr("daily_reward_ready"), CommonDB::DailyRewardInterval);
    TarvikAnalytics::AddTag("gold_dailyreward", reward);
    ClientUpdate({"reward_day", "reward_finish", "gold"});
}

void PacketManager::ShopAdReward(ADReason reason, int kind, int amount) {
    GameClient* c = Live();
    if (!c) return;
    if (reason == ADReason::SpinWheel) {
        // A kind of -1 means gold, any other is an index into missiles_data, and one without a
        // record adds no ammo.
        if (kind == -1) {
            c->gold += amount;
        } else if (ClientMissile* m = At(c->missiles_data, kind)) {
            m->Ammo += amount;
        }
        TarvikAnalytics::AddTag("WheelSpinned", 1);
        TarvikAnalytics::AddTag("gold_adreward_spinwheel", amount);
    }
    ClientUpdate({"gold", "missiles_data"});
}

void PacketManager::ShopSpinCoupon(int amount) {
    GameClient* c = Live();
    if (!c) return;
    c->sw_spins += amount;
    // Both tags count upwards: an amount of 3 adds 3 to the gained ones, and -1 adds 1 to the used
    // ones.
    if (amount > 0) TarvikAnalytics::AddTag("spin_coupon_gained", amount);
    else TarvikAnalytics::AddTag("spin_coupon_used", -amount);
    ClientUpdate({"sw_spins"});
}

void PacketManager::ShopGiftRedeem(const std::string& giftcode) {
    GameClient* c = Live();
    if (!c) return;
    std::string code = giftcode, dbCode = CommonDB::GiftCode;
    for (auto* s : {&code, &dbCode})
        std::transform(s->begin(), s->end(), s->begin(), [](unsigned char ch) { return std::tolower(ch); });
    // "none" or nothing in the database means there is no gift code to redeem;
    // an empty code is never one, even against an empty stored gift code.
    if (code.empty() || dbCode.empty() || dbCode == "none")
        return TarvikPlugin::ShowToast(PacketText::Tr("gift_incorrect"));
    // Comes before the comparison with the database, so the last redeemed code is reported as used
    // even after the database has moved on to another. The profile remembers just that one code.
    if (code == c->gift_code) return TarvikPlugin::ShowToast(PacketText::Tr("gift_used"));
    if (code != dbCode) return TarvikPlugin::ShowToast(PacketText::Tr("gift_incorrect"));
    TarvikPlugin::ShowToast(Format0(PacketText::Tr("gift_success"), CommonDB::GiftGold));
    c->gold += CommonDB::GiftGold;
    c->gift_code = code;
    TarvikAnalytics::AddTag("gold_gift_redeem", CommonDB::GiftGold);
    ClientUpdate({"gold", "gift_code"});
    if (PlayerInfoChanged) PlayerInfoChanged();
    if (CloseDialog) CloseDialog();
}

bool PacketManager::invRedeemPending_ = false;

bool PacketManager::InvRedeemPending() { return invRedeemPending_; }

// Works in two stages: the tests run before anything is queued, and the gold is credited in the
// callback once the server has answered. The early returns all lie before the flag is set, so a
// refused attempt does not leave it pending.
void PacketManager::ShopInvRedeem(int inviteID) {
    GameClient* c = Live();
    if (!c) return;
    if (inviteID == -1) return TarvikPlugin::ShowToast(PacketText::Tr("inv_incorrect_id"));
    if (c->inv_redeem) return TarvikPlugin::ShowToast(PacketText::Tr("inv_used_before"));
    if (inviteID == GameClient::MainNo()) return TarvikPlugin::ShowToast(PacketText::Tr("inv_my_code"));
    // The server credits the invitation to the redeeming account, named in the body.
    const std::string own = GameClient::MainId();
    if (!GameClient::IsAccountId(own)) {
        TarvikDebug::LogWarning("Invitation not redeemed: no account id yet");
        return;
    }
    // One redeem at a time: a second tap before the answer would credit twice.
    if (invRedeemPending_) return TarvikPlugin::ShowToast(PacketText::Tr("request_pending"));
    invRedeemPending_ = true;
    // Read once, so that the amount sent, the toast and the credit agree even if the database
    // value changes while the request is under way.
    const int gold = CommonDB::InviteRedeemGold;
    Packet p;
    p.Kind = "PUT";
    p.PType = PacketType::Online;
    p.Url = "client_inv/" + std::to_string(inviteID) + "/" + std::to_string(gold);
    p.JsonDic = nlohmann::json{{"id", own}}.dump();
    p.Callback = [gold](const std::optional<std::string>& answer) {
        // Cleared before anything else, so that each return below, the one for a null answer
        // included, lets the player try again.
        invRedeemPending_ = false;
        if (!answer) return;
        if (*answer == "none") return TarvikPlugin::ShowToast(PacketText::Tr("inv_incorrect_id"));
        GameClient* live = Live();
        if (!live) return;
        // Redeemed meanwhile (a restored account, another device's merge): no second credit.
        if (live->inv_redeem) return TarvikPlugin::ShowToast(PacketText::Tr("inv_used_before"));
        TarvikPlugin::ShowToast(Format0(PacketText::Tr("inv_success"), gold));
        live->inv_redeem = true;
        live->gold += gold;
        ClientUpdate({"gold", "inv_redeem"});
        TarvikAnalytics::AddTag("gold_inv_redeem", gold);
    };
    Enqueue(std::move(p));
}

void PacketManager::OtherGameInstallReward(int gold) {
    GameClient* c = Live();
    if (!c) return;
    c->gold += gold;
    ClientUpdate({"gold"});
}

// Books a finished mission and returns just the victory prize; the gold for score goes to the
// profile but is not in the result. The league is read before the score is added, so the prize
// follows the league held before this mission.
int PacketManager::MissionFinished(END_REASON endReason, const MissionTally& t, std::vector<END_REASON>& endReasons) {
    GameClient* c = Live();
    if (!c) return 0;
    const int league = CommonDB::TrophyToLeague(c->score);
    const bool online = t.operation >= 2 && IsOnline(t.operation);
    int finishPrize = 0;
    if (endReason == END_REASON::Victory) {
        if (online) {
            finishPrize = CommonDB::LeagueAt(league).PrizeMoney;
        } else if (t.operation == 0 && t.missionNo >= 0 && t.missionNo < int(CommonDB::CareerMissions.size())) {
            int prize = CommonDB::CareerMissions[t.missionNo].Prize;
            if (ClientMission* rec = At(c->missions_data, 15 + t.missionNo)) {
                // A level of 1 marks a mission won before, which pays a twentieth, at most 2500: a
                // prize of 10000 gives 500, and one of 80000 gives 2500 instead of 4000. The level
                // must be set after this test, or a first win would pay the reduced prize.
                finishPrize = rec->Level == 1 ? std::min(prize / 20, 2500) : prize;
                rec->Level = 1;
            }
        }
    }
    c->score += t.score;
    c->gold += finishPrize + t.gold4Score;
    auto addAmmo = [&](int missileId, int amount) {
        if (ClientMissile* m = At(c->missiles_data, missileId)) m->Ammo += amount;
    };
    addAmmo(c->missile_slot_1, t.missile1Ammo);
    addAmmo(c->missile_slot_2, t.missile2Ammo);
    addAmmo(c->missile_slot_3, t.missile3Ammo);
    addAmmo(16, t.supportAmmo);
    addAmmo(15, t.antiMissileAmmo);
    // Added before the streak test, so the current result is the last of the three. The caller has
    // to pass the same list each time for a streak to build up.
    endReasons.push_back(endReason);
    if (t.operation == 1) c->wave = t.waveNo - 1;
    if (online) {
        std::size_t n = endReasons.size();
        if (n >= 3 && endReasons[n - 1] == END_REASON::Defeat && endReasons[n - 2] == END_REASON::Defeat &&
            endReasons[n - 3] == END_REASON::Defeat) {
            c->mm_score -= 15;
        } else {
            int diff = t.kills - t.deaths;
            // The extra point is lost just when diff is not negative: 3 kills and 1 death in a
            // lost mission give -1 + 2 = +1, while 1 kill and 3 deaths give -2 alone.
            if (diff >= 0 && (t.deaths >= CommonDB::MMScoreDown || endReason != END_REASON::Victory)) c->mm_score -= 1;
            c->mm_score += diff;
        }
        c->mm_score = std::clamp(c->mm_score, 0, 100);
    }
    const int leagueCategory = CommonDB::LeagueAt(league).Category;
    // The game_over packet is queued from the update's callback, whatever the answer. The client
    // is fetched again there, since it may have changed by then, while the league category is the
    // one captured here.
    ClientUpdate({"gold", "score", "mm_score", "missiles_data", "wave", "missions_data"},
                 [leagueCategory](const std::optional<std::string>&) {
                     GameClient* live = Live();
                     if (!live) return;
                     nlohmann::ordered_json body;
                     body["_id"] = GameClient::MainId();
                     body["name"] = live->name;
                     body["trophy"] = live->score;
                     body["mm_score"] = live->mm_score;
                     body["wave"] = live->wave;
                     body["xp"] = live->xp;
                     body["league_no"] = leagueCategory;
                     body["avatar_no"] = live->avatar_no;
                     Packet p;
                     p.Kind = "PUT";
                     p.Url = "game_over";
                     // With the default handler dump throws on a name that is not valid UTF-8;
                     // this one puts replacement characters in instead.
                     p.JsonDic = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                     Enqueue(std::move(p));
                 });
    TarvikAnalytics::AddTag("mission_finished", 1);
    if (online) {
        TarvikAnalytics::AddTag("mission_online_finished", 1);
        TarvikAnalytics::AddTag("gold_mission_online", finishPrize + t.gold4Score);
    } else {
        TarvikAnalytics::AddTag("gold_mission_offline", finishPrize + t.gold4Score);
    }
    TarvikAnalytics::AddTag(endReason == END_REASON::Victory ? "mission_wins" : "mission_losts", 1);
    return finishPrize;
}
