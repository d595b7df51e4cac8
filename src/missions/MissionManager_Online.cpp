// MissionManager's online operations live apart: the participants from the
// match roster, the position reports, the remote aircraft, the tickets and
// the respawns, and the hooks that tie the match channel to the mission.
#include <algorithm>
#include <cmath>

#include "aircraft/Player.h"
#include "core/GameState.h"
#include "core/Screens.h"
#include "database/CommonDB.h"
#include "database/StaticClass.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "forces/AIAirForce.h"
#include "forces/AIForce.h"
#include "forces/InstrumentProps.h"
#include "forces/PilotIds.h"
#include "missions/MissionManager.h"
#include "missions/WidgetWaiting4Spawn.h"
#include "net/RealtimeManager.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

// A match is built from a roster string: InitOnlineMission parses it into OnlinePlayers, and later
// steps find participants there by id. A death reaches OnlineDeath, which counts it, scores the
// kill through ScoreTicket, and then either ends the mission or starts a respawn routine. Messages
// from the match channel come in through the hooks of WireRealtimeHooks and are matched to living
// aircraft by pilot id. The roster and the team scores are static and outlive a manager, so
// InitOnlineMission has to run before anything reads them for a new match.
std::vector<MissionManager::OnlinePlayer> MissionManager::OnlinePlayers;
int MissionManager::TeamScore[8] = {};
float MissionManager::PlayerSpawnDelay = 5;
float MissionManager::MaxNavyOnlineShipHealth = 0;

namespace {

constexpr int KillsToWin = 10;
// Equals the size of one fleet as InitOnlineMission spawns it, one big ship and three medium ones,
// so a naval win means sinking the whole enemy fleet.
constexpr int ShipsToWin = 4;

std::string LocalId() { return RealtimeManager::MatchInfo::MyId; }

// Returns null for an id that is not on the roster. The pointer leads into the OnlinePlayers
// vector, so it must not be kept across a change to that vector or a routine's wait.
MissionManager::OnlinePlayer* Participant(const std::string& id) {
    for (auto& p : MissionManager::OnlinePlayers)
        if (p.sharedData.id == id) return &p;
    return nullptr;
}

float Curve(Diff d, float x) { return CommonDB::DBDiff(d).Evaluate(x); }

// Living, active aircraft of the mission flown for `id`.
template <class Fn>
void ForAircraftOf(const std::string& id, Fn fn) {
    MissionManager* mm = MissionManager::Me;
    // Without the empty check, an empty id would match any pilot whose own id is empty.
    if (!mm || id.empty()) return;
    for (auto& h : mm->AIAirForces) {
        AIForce* u = h.Get();
        if (u && !u->IsDead && u->gameObject() && u->gameObject()->ActiveSelf() && u->MyPilot && u->MyPilot->id == id)
            if (auto* air = dynamic_cast<AIAirForce*>(u)) fn(*air);
    }
}

}  // namespace

const MissionManager::OnlinePlayer* MissionManager::MyOnlinePlayer() { return Participant(LocalId()); }

void MissionManager::InitOnlineMission(Player& player) {
    std::fill(std::begin(TeamScore), std::end(TeamScore), 0);
    fixedFrame = 0;
    PlayerSpawnDelay = CommonDB::RespawnDelay;
    OnlinePlayers.clear();
    // Entries are separated by '#'. The last one needs no separator after it, and empty pieces are
    // skipped: "a##b" gives a and b.
    std::string roster = RealtimeManager::MatchInfo::PlayersData;
    std::size_t start = 0;
    while (start < roster.size()) {
        std::size_t end = roster.find('#', start);
        if (end == std::string::npos) end = roster.size();
        const std::string piece = roster.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        OnlinePlayer p;
        // Cleared first so that the test below sees an empty id when the entry supplies none; such
        // an entry is dropped, since every later lookup goes by id.
        p.sharedData.id.clear();
        if (!p.sharedData.Deserialize(piece) || p.sharedData.id.empty()) continue;
        // The offset is drawn once per participant and kept in the roster entry, so an aircraft
        // that respawns gets the same difficulty shift as before.
        const float spread = OperationUID == 3 ? 0.4f : 0.1f;
        p.RandomDiff = StaticClass::RandomRange(-spread, spread);
        OnlinePlayers.push_back(std::move(p));
    }
    // Shuffling moves the entries, so it must come before the slots are numbered and before any
    // pointer into the vector is taken.
    StaticClass::Shuffle(OnlinePlayers);
    // Formation slots per team, in the shuffled order.
    int next[8] = {};
    // Teams 0, 4, 0 in shuffled order get slots 0, 0, 1. The clamp only guards the index into
    // next; the team stored in the entry stays as it was.
    for (auto& p : OnlinePlayers) p.pos = next[std::clamp(p.sharedData.team, 0, 7)]++;

    const OnlinePlayer* me = MyOnlinePlayer();
    if (!me) {
        TarvikDebug::LogError("Online: the roster has no entry of this player; back to the hangar");
        EndMission(END_REASON::ToHangar, END_CAM::FarCamera, 0);
        return;
    }
    player.ResetFromDataBase(me->sharedData, TeamPos(me->sharedData.team, me->pos));
    // The limit is at least 4000: a terrain size of 500 counts as 1000, while 3000 gives 12000.
    if (LevelManager::Me) RealtimeManager::PositionLimit = 4 * std::max(LevelManager::Me->Data().TerrainSize, 1000.f);
    for (const auto& p : OnlinePlayers)
        if (p.sharedData.id != me->sharedData.id) SpawnOnlineAIAirForce(p);

    if (OperationUID == 4) {
        const int mm = GameManager::Client ? GameManager::Client->mm_score : 0;
        const float m = static_cast<float>(mm);
        const int myTeam = me->sharedData.team;
        // The server puts the two sides on teams 0 and 4: one fleet each, whichever side this player is on.
        for (int team : {0, 4}) {
            SpawnNavyOnlineShip(team, 4, Curve(Diff::NavyShpBigHP, m), 0, 0, false, true);
            // The angles are radians: 0, 2.1 and 4.2 put the three ships about 120 degrees apart,
            // 75 units from the big one.
            for (int i = 0; i < 3; ++i)
                SpawnNavyOnlineShip(team, 3, Curve(Diff::NavyShpMedHP, m), 2.1f * float(i), 75, true, false);
        }
        // Summed only after both fleets exist, and over the player's own team alone.
        MaxNavyOnlineShipHealth = 0;
        for (auto& h : AIGroundForces)
            if (AIForce* u = h.Get(); u && u->Team() == myTeam) MaxNavyOnlineShipHealth += u->MaxHitpoint();
    }
    TarvikDebug::Log("Online: " + std::to_string(OnlinePlayers.size()) + " participants in match " +
                     RealtimeManager::MatchInfo::MatchId);
}

AIAirForce* MissionManager::SpawnOnlineAIAirForce(const OnlinePlayer& player) {
    const SharedPlayerData& d = player.sharedData;
    // The fighter number comes from the roster data and indexes the table below, so a number
    // outside it spawns nothing and gives null.
    if (d.fighter < 0 || d.fighter >= static_cast<int>(CommonDB::Fighters.size())) return nullptr;
    const FighterData& rec = CommonDB::Fighters[static_cast<std::size_t>(d.fighter)];
    const float mm = static_cast<float>(d.mm_score);
    // At least 1, because the difficulty input divides by it: record number 5 of 20 fighters gives
    // 5 * 100 / 20 = 25.
    const float count = static_cast<float>(std::max(CommonDB::FightersCount, 1));
    // Checking Left as well keeps a departed player's aircraft under AI control when it respawns,
    // as a respawn builds a new pilot.
    const bool ai = PilotIds::IsBotId(d.id) || RealtimeManager::MatchInfo::Left.count(d.id) > 0;
    auto pilot = std::make_shared<Pilot>(d.name, d.id, d.team, ai ? PILOT::AI : PILOT::Human, AI_MODE::Patroling);
    auto props = std::make_shared<InstrumentProps>(
        d.fighter, rec.Health, d.slot1, d.slot2, d.slot3, Curve(Diff::OnlinePatDur, mm),
        Curve(Diff::OnlineChaseDur, mm), Curve(Diff::OnlineTurIntvl, mm), Curve(Diff::OnlineMslIntvl, mm),
        Curve(Diff::OnlineMsl4Intvl, mm), Curve(Diff::OnlineEvadeIntvl, mm), Curve(Diff::OnlineAAIntvl, mm), 20.f, 75.f,
        rec.Radar / 2, rec.Radar,
        Curve(Diff::AIDifficulty, static_cast<float>(rec.No) * 100.f / count) + player.RandomDiff);
    const engine::Vec3 at = TeamPos(d.team, player.pos);
    // The forward vector points level toward the map's origin: from (300, 50, -400) it is (-300,
    // 0, 400).
    AIAirForce* u = SpawnAIAirForce(pilot, at, props, engine::Vec3(-at.x, 0, -at.z));
    if (u) u->GoalPos = at;
    return u;
}

AIForce* MissionManager::SpawnNavyOnlineShip(int team, int uid, float health, float angle, float dist, bool hasTurret,
                                             bool hasMissile) {
    engine::Vec3 at = TeamPos(team, 0) + engine::Vec3(std::cos(angle) * dist, 0, std::sin(angle) * dist);
    at.y = 0;  // sea level
    const float m = GameManager::Client ? static_cast<float>(GameManager::Client->mm_score) : 0.f;
    auto pilot = std::make_shared<Pilot>("Ship", PilotIds::Naval(), team, PILOT::AI, AI_MODE::Patroling);
    auto props = std::make_shared<InstrumentProps>(uid, health, hasTurret ? 0 : -1, hasMissile ? 5 : -1, -1, 0.f, 10.f,
                                                   Curve(Diff::NavyTurIntvl, m), Curve(Diff::NavyMslIntvl, m), -1.f,
                                                   -1.f, -1.f, 90.f, 90.f, 250.f, 400.f, Curve(Diff::AIDifficulty, m));
    return SpawnAIGroundForce(pilot, at, props);
}

void MissionManager::OnlineStrikeBegins() {
    for (auto& h : AIAirForces) {
        AIForce* u = h.Get();
        if (!u || !u->MyPilot) continue;
        const OnlinePlayer* p = Participant(u->MyPilot->id);
        // A unit whose pilot is not on the roster starts the strike from where it already is.
        u->InitializeForStrike(p ? TeamPos(p->sharedData.team, p->pos) : u->transform()->Position());
    }
    if (const OnlinePlayer* me = MyOnlinePlayer(); me && Player::Me)
        Player::Me->transform()->SetPosition(TeamPos(me->sharedData.team, me->pos));
}

void MissionManager::OnlineStep() {
    ++fixedFrame;
    // With an interval of 50, reports go out on steps 50, 100 and so on. Zero or less turns them
    // off and also keeps the modulo from dividing by zero.
    if (onlineIntrvl <= 0 || fixedFrame % onlineIntrvl != 0) return;
    // Sent while dead too: the echoes are the link watch's sign of life.
    if (Player* p = Player::Me) RealtimeManager::SendPos(LocalId(), p->transform()->Position());
}

std::optional<END_REASON> MissionManager::ScoreTicket(int operation, int killerTeam, int killedTeam, bool killedIsAir,
                                                      int playerTeam) {
    // The range check protects the index into TeamScore.
    if (killerTeam < 0 || killerTeam > 7 || killerTeam == killedTeam) return std::nullopt;
    const bool naval = operation == 4;
    // Drops the kind of kill that does not count: aircraft in operation 4, anything but aircraft
    // elsewhere.
    if (naval == killedIsAir) return std::nullopt;
    const int goal = naval ? ShipsToWin : KillsToWin;
    // The count rises before the comparison, so the tenth air kill, going from 9 to 10, ends the
    // match.
    if (++TeamScore[killerTeam] < goal) return std::nullopt;
    return killerTeam == playerTeam ? END_REASON::Victory : END_REASON::Defeat;
}

void MissionManager::OnlineDeath(const PilotPtr& killed, const PilotPtr& killer, Instrument* killedIns,
                                 bool killedIsPlayer) {
    const int playerTeam = Instrument::LocalPlayer ? Instrument::LocalPlayer->Team() : 0;
    // The local player is looked up by this device's handle instead of its pilot's id; the
    // killer's side below does the same.
    const std::string killedId = killedIsPlayer ? LocalId() : (killed ? killed->id : std::string());
    OnlinePlayer* dead = Participant(killedId);
    if (dead) ++dead->Deaths;
    // A death reported without an instrument counts as an aircraft.
    const bool air = !killedIns || killedIns->Kind == FORCE_KIND::Air;
    if (killer) {
        const bool killerIsPlayer = Instrument::LocalPlayer && Instrument::LocalPlayer->MyPilot &&
                                    killer->id == Instrument::LocalPlayer->MyPilot->id;
        if (OnlinePlayer* k = Participant(killerIsPlayer ? LocalId() : killer->id)) ++k->Kills;
        // An unknown victim gets team -1, which equals no valid killer team, so the kill still
        // scores.
        if (auto end = ScoreTicket(OperationUID, killer->Team, killed ? killed->Team : -1, air, playerTeam)) {
            EndMission(*end, END_CAM::FarCamera, 2.5f);
            return;
        }
    }
    // Ships do not respawn.
    if (!air || MissionEnded()) return;
    if (killedIsPlayer) {
        if (AutoDismissDialogs || !GameManager::Screens) {
            // Nobody to press the button (autopilot runs): the wait ends by itself.
            StartRoutine(RespawnPlayer(PlayerSpawnDelay));
        } else {
            // The respawn screen: the wait runs down, paying flies at once.
            WidgetWaiting4Spawn::PlayerSpawnDelay = PlayerSpawnDelay;
            // Me is read when the callback runs, not captured, because the manager may be gone by
            // then.
            WidgetWaiting4Spawn::Respawn = [] {
                if (Me) Me->StartRoutine(Me->RespawnPlayer(0));
            };
            GameManager::Screens->GoToSection(SECTION::Wait4Spawn, "");
        }
    } else if (killed) {
        // The wait grows with each death, which was already counted above: one base delay after
        // the first, three after the third.
        StartRoutine(RespawnOnlineAIAirForce(killed->id, CommonDB::RespawnDelay * float(dead ? dead->Deaths : 1)));
    }
}

// The id is taken by value because the routine outlives the call that started it.
engine::Routine MissionManager::RespawnOnlineAIAirForce(std::string pilotId, float delay) {
    co_await engine::WaitSeconds(delay);
    // The strike may have ended during the wait, so the state is checked again before anything
    // spawns.
    if (GameState::Mode != GameMODE::Strike || MissionEnded()) co_return;
    const OnlinePlayer* p = Participant(pilotId);
    if (!p) co_return;
    OnlinePlayer copy = *p;
    // The respawn uses slot 0 of the team; only the copy changes, so the roster entry keeps its
    // own slot.
    copy.pos = 0;
    SpawnOnlineAIAirForce(copy);
}

engine::Routine MissionManager::RespawnPlayer(float delay) {
    co_await engine::WaitSeconds(delay);
    if (GameState::Mode != GameMODE::Strike || MissionEnded()) co_return;
    const OnlinePlayer* me = MyOnlinePlayer();
    Player* player = Player::Me;
    if (!me || !player) co_return;
    EvadeEnergy = 1;
    player->ResetFromDataBase(me->sharedData, TeamPos(me->sharedData.team, me->pos));
    Player::SetCamView(CameraView::PlayerPref);
    // Doubles for the next death, from 5 to 10 to 20, even when this respawn was started with no
    // delay.
    PlayerSpawnDelay *= 2;
    RealtimeManager::SendRespawn(LocalId());
}

// The hooks capture no manager; they look up Me when called and do nothing to the mission when
// there is none.
void MissionManager::WireRealtimeHooks() {
    RealtimeManager::RemotePos = [](const std::string& id, const engine::Vec3& pos) {
        // Through the forces' gate: a peer's position is checked (finite, inside the
        // level, no impossible jump) before it steers the aircraft.
        ForAircraftOf(id, [&](AIAirForce& u) { u.RemotePos(pos); });
    };
    RealtimeManager::RemoteShot = [](const std::string& id, int slot, const std::string& targetId) {
        if (slot == 3) return;  // a salvo missile of a remote player changes nothing here
        MissionManager* mm = Me;
        if (!mm) return;
        // Stays null when the target is not found among the living aircraft; the shot is still
        // passed on.
        Instrument* target = nullptr;
        if (targetId == LocalId()) {
            target = Instrument::LocalPlayer;
        } else {
            for (auto& h : mm->AIAirForces)
                if (AIForce* u = h.Get(); u && !u->IsDead && u->MyPilot && u->MyPilot->id == targetId) target = u;
        }
        ForAircraftOf(id, [&](AIAirForce& u) {
            const auto& props = u.MyAIProps;
            // Slot 1 fires the turret and slot 2 the missile. Other slots use the turret's id,
            // raised to 0 if it is negative; without props the weapon is -1.
            const int weapon = !props      ? -1
                               : slot == 1 ? props->TurretID
                               : slot == 2 ? props->MissileID
                                           : std::max(props->TurretID, 0);
            u.RemoteShot(target, slot, weapon);
        });
    };
    RealtimeManager::PlayerLeft = [](const std::string& id) {
        // Play goes on: the aircraft of the one who left is flown by this device's AI.
        ForAircraftOf(id, [](AIAirForce& u) { u.MyPilot->PilotMode = PILOT::AI; });
        TarvikDebug::Log("Online: a participant left; the AI flies on");
    };
    RealtimeManager::LostConnection = [] {
        // EndMission accepts only the first reason, so a connection lost after the match was
        // decided does not change the result.
        if (Me) Me->EndMission(END_REASON::LostConnection, END_CAM::FarCamera, 0);
    };
    RealtimeManager::InOnlineStrike = [] { return GameState::Mode == GameMODE::Strike && IsOnlineOperation(); };
}
