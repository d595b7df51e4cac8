/*
 * Carries the game from launch to the hangar, and from there into missions and back. The start is
 * a routine that prepares the tables, waits for the server client and stops if no database came;
 * otherwise it wakes the main objects and starts the profile, which a second later leads to the
 * hangar or the tutorial. A scene load here just records what is wanted and keeps an async handle.
 * Update polls that handle and calls the matching arrival method, which drops the handle and moves
 * the screens on. The profile, analytics tags and recent mission results then decide which popup a
 * hangar arrival opens.
 */
#include "flow/GameManager.h"
#include "net/RealtimeManager.h"
#include <optional>

#include <cmath>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "database/NameRules.h"
#include "engine/app/Services.h"
#include "engine/math/Random.h"
#include "engine/platform/Device.h"
#include "engine/platform/Storage.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "core/MissionState.h"
#include "flow/GameHooks.h"
#include "net/ServerManager.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/AnalyticsService.h"
#include "services/CrashReporter.h"
#include "services/PushServiceManager.h"
#include "services/TarvikPlugin.h"
#include "services/VideoADManager.h"

#ifndef SKYLANCE_BUILD_VERSION
// Used when the build passes no number of its own. StartProfile compares it with the database's
// MinVersion and RecomandedVersion, so it decides whether such a build may start.
#define SKYLANCE_BUILD_VERSION 100
#endif

bool GameManager::SkipTutorial = false;
GameManager* GameManager::Me = nullptr;
// Cleared once the splash is left, by Update or by the tutorial path. Update tests it so that the
// splash hands over to the hangar a single time.
bool GameManager::IsOnSplashScreen = true;
bool GameManager::ReturnFromCareer = false;
std::vector<MainGameObject*> GameManager::MainGameObjects;
// Unscaled time of the latest hangar arrival; the next arrival adds the difference to the tot_time
// tag.
float GameManager::lastTotTime = 0;
IGameScreens* GameManager::Screens = nullptr;

namespace {
engine::IDevice* Device() { return engine::Kernel().device; }
IGameScreens* ActiveScreens() { return GameManager::Screens; }
// With no screens registered the popup is dropped, not kept for later.
void ShowPopup(POPUP popup) {
    if (IGameScreens* screens = ActiveScreens()) screens->ShowPopupMessage(popup, "");
}

// The profile keeps redeemed gift codes in lower case; the database may not.
std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The characters the menus strip from names.
std::string StripName(const std::string& name) { return CleanName(name); }
}  // namespace

void GameManager::OnCreate() {
    Version = SKYLANCE_BUILD_VERSION;
    // A second instance does not take over here, but Init makes its own instance the current one
    // whatever was set before.
    if (!Me) Me = this;
}

void GameManager::OnDestroy() {
    CrashReporter::Flush();
    // Just the instance that Me points at may clear it, so destroying a spare one leaves the live
    // manager reachable.
    if (Me == this) Me = nullptr;
}

// Runs before any server or profile work. On success the main objects are collected and, apart
// from the server client and the manager, asleep until EnableMainGameObjects.
bool GameManager::Init() {
    TarvikDebug::Log("DA Percent : " + std::to_string(TarvikAnalytics::DAPercent()));
    Me = this;
    TarvikDebug::CurrentMode = DebugMode;
    WireGameHooks();
    // The store edition and the language with its built-in dictionary (Init
    // puts those tables in use); the server client's start loads a newer one,
    // and the menus rewrite their static texts whenever the tables change.
    if (!GameDic::Init(engine::Kernel().storage)) {
        TarvikDebug::LogError("GameManager: this edition has no store record; the game cannot start");
        TarvikPlugin::ShowExitMessage("Error", "This edition of the game is damaged. Please install it again.");
        return false;
    }
    VideoADManager::Init(GameDic::Store && GameDic::Store->Region == MarketRegion::Iran);
    // These raw pointers are walked again by WakeScreens and EnableMainGameObjects, so the objects
    // have to outlive the scene loads; DontDestroyOnLoad asks for that. StrikeTimeParent and MM
    // are picked out in the same pass, while the objects are still in the state the scene gave
    // them.
    MainGameObjects = engine::GameObject::FindObjectsOfType<MainGameObject>(true);
    for (MainGameObject* m : MainGameObjects) {
        engine::GameObject::DontDestroyOnLoad(m->gameObject());
        if (m->MyKind == MainGameObject::KIND::StrikeTimeParent) StrikeTimeParent = m->gameObject();
        if (m->MyKind == MainGameObject::KIND::MissionManager) MM = m->gameObject()->GetComponent<IMissionHost>();
    }
    // The server client and this manager, which runs the start, stay awake.
    for (MainGameObject* m : MainGameObjects)
        if (m->MyKind != MainGameObject::KIND::ServerManager && m->MyKind != MainGameObject::KIND::GameManager)
            m->gameObject()->SetActive(false);
    return true;
}

void GameManager::BeginStart() { StartRoutine(StartUp()); }

// Each early co_return leaves StartProfile uncalled: no profile is created, the hand-over is not
// scheduled, and the splash condition in Update stays unmet.
engine::Routine GameManager::StartUp() {
    if (!Init()) co_return;
    ServerManager* server = ServerManager::Me;
    if (!server) {
        TarvikDebug::LogError("GameManager: no server client in the scene; the start cannot go on");
        co_return;
    }
    // Init selected the store, whose record gives the server's defaults, so
    // the transport is made only now.
    server->Connect();
    // DatabaseLoaded and ForcedUpgrade are asked after this wait, because their answers depend on
    // the stages it runs.
    co_await server->RefreshIPAdress(UseLocalDic);
    if (!server->DatabaseLoaded()) {
        // A forced upgrade, or no database at all: the start stops under its
        // dialog. Nothing is loaded, saved or sent; only the screens wake, so
        // that the dialog can be seen.
        TarvikDebug::LogWarning(server->ForcedUpgrade()
                                    ? "GameManager: this build is below the database's MinVersion; the start stops"
                                    : "GameManager: no database could be loaded; the start stops");
        // Only the screens wake, so that the dialog can be seen.
        WakeScreens();
        co_return;
    }
    EnableMainGameObjects();
    // The woken objects run their first frame before the profile's start.
    co_await engine::NextFrame();
    StartProfile();
}

// Works on the list that Init filled. The other objects stay asleep, so nothing else starts behind
// the dialog.
void GameManager::WakeScreens() {
    for (MainGameObject* m : MainGameObjects)
        if (m->MyKind == MainGameObject::KIND::UIManager) m->gameObject()->SetActive(true);
}

void GameManager::EnableMainGameObjects() {
    for (MainGameObject* m : MainGameObjects) m->gameObject()->SetActive(true);
    // The loop has just woken this object too, as it is one of the main objects. It has to be off
    // again until MissionLoadingIsDone turns it on.
    if (Me && Me->StrikeTimeParent) Me->StrikeTimeParent->SetActive(false);
}

void GameManager::StartProfile() {
    // A build equal to MinVersion goes on. Returning here leaves Client null, which the later
    // steps test for.
    if (Version < CommonDB::MinVersion) return;  // the forced-upgrade message is the only way on
    // With MinVersion 90 and RecomandedVersion 110, build 100 gets this message and still starts;
    // build 110 gets none.
    if (Version < CommonDB::RecomandedVersion)
        TarvikPlugin::ShowOptionalUpgradeMessage(GameDic::tr(std::string_view("app_upgrade_title")),
                                                 GameDic::tr(std::string_view("app_upgrade_content")));
    TarvikDebug::Log("Game Manager Started!");
    if (engine::IDevice* d = Device()) {
        TarvikDebug::Log("OS : " + d->OperatingSystem());
        TarvikDebug::Log("Model : " + d->DeviceModel());
        TarvikDebug::Log("DeviceId : " + d->DeviceUniqueIdentifier(), DebugMODE::ExtendedDebug);
        TarvikDebug::Log("RAM : " + std::to_string(d->SystemMemoryMB()));
        TarvikDebug::Log("GRAM : " + std::to_string(d->GraphicsMemoryMB()));
    }
    Client = std::make_unique<GameClient>();
    engine::IStorage* store = engine::Kernel().storage;
    // Read before LoadFromPrefs, so it tells what an earlier run left in storage. Without storage
    // it is false and the start asks for a new account.
    bool hadId = store && store->HasKey("ClientId");
    GameClient::LoadResult loaded = Client->LoadFromPrefs();
    if (hadId) {
        TarvikDebug::Log("Client : " + GameClient::Masked(GameClient::MainId()));
        // A damaged local save must not overwrite the server's copy with the
        // default profile: load that copy first (again at the next start if it
        // could not be fetched this time).
        if (loaded == GameClient::LoadResult::Damaged || PacketManager::ServerCopyPending()) {
            PacketManager::ClientRestoreFromServer();
        } else {
            PacketManager::ClientUpdate();
        }
    } else {
        // A missing answer is passed on to ApplyNewClientAnswer as well; just the log line needs a
        // text.
        PacketManager::ClientNew([](const std::optional<std::string>& text) {
            if (text)
                TarvikDebug::Log("New account answer: " + PacketManager::RedactBody(*text), DebugMODE::ExtendedDebug);
            PacketManager::ApplyNewClientAnswer(text);
        });
    }
    // The hand-over waits a fixed second, not for the server's answer. A slow server therefore
    // does not hold the start, and its answer may arrive when the hangar is already loading.
    Invoke([this] { MainClientLoadFinished(); }, 1.0);
    // Update subtracts the frame time before it compares, so 0 becomes for example -0.016 and the
    // splash ends on the first such frame after the hangar is loaded.
    if (DebugMode != DebugMODE::NoDebug) WaitAtSplash = 0;
}

// Needs a loaded profile and does nothing without one. The local save is rewritten if stripping
// changed the name, while the name is sent to the server either way.
void GameManager::FinalizeClientData() {
    TarvikDebug::Log("Finalizing Client Data!");
    if (!Client) return;
    std::string stripped = StripName(Client->name);
    if (stripped != Client->name) {
        Client->name = stripped;
        Client->SaveToPrefs();
    }
    PacketManager::ClientUpdate({"name"});
    if (IGameScreens* screens = ActiveScreens()) screens->FillPlayerInfo();
    // Taking the league from the profile as it stands now keeps the next hangar arrival from
    // announcing a league the player already had.
    prevLeague = CommonDB::TrophyToLeague(Client->score);
}

void GameManager::MainClientLoadFinished() {
    FinalizeClientData();
    if (!Client) return;
    // Lets Update leave the splash. It says that the delay has passed and the profile is usable,
    // not that the server has answered.
    AllDataGatheredFromServer = true;
    if (!TarvikAnalytics::IsInitialized()) TarvikAnalytics::Initialize();
    AnalyticsService::Start();
    // The settings go in before InitADSystems, which starts the networks with them.
    VideoADManager::Configure(AdSettingsFromDatabase(TestADUnits));
    VideoADManager::InitADSystems();
    std::int64_t now = CurrentTimeRough();
    // Written when absent, so it keeps the time of the first start and day_no can count from it.
    if (!TarvikAnalytics::HasTag("start_time")) TarvikAnalytics::SetTag("start_time", static_cast<long long>(now));
    TarvikAnalytics::AddTag("sessions", 1);
    TarvikAnalytics::SetTag("version", Version);
    TarvikAnalytics::SetTag("store", ServerManager::StoreName());
    long long start = 0;
    try {
        start = TarvikAnalytics::GetTagInt("start_time", 0);
    } catch (const std::exception&) {
    }
    // Whole days, rounded down: 200000 seconds after the first start give 200000 / 86400 = 2, and
    // the first day is 0.
    TarvikAnalytics::SetTag("day_no", static_cast<long long>((now - start) / 86400));
    prevLeague = CommonDB::TrophyToLeague(Client->score);

    // ShowDebugTutorial has no effect while DebugMode is NoDebug. When it counts, it overrides all
    // the reasons below for skipping the tutorial.
    bool forceTutorial = DebugMode != DebugMODE::NoDebug && ShowDebugTutorial;
    // Stays 0 if the tag cannot be read, so an unreadable tag counts as a tutorial not yet flown.
    int tutFinished = 0;
    try {
        tutFinished = TarvikAnalytics::GetTagInt("tut_finished", 0);
    } catch (const std::exception&) {
    }
    // Any one reason is enough: a score of 1000 goes to the hangar even without the tag, while 999
    // with no tag and no SkipTutorial goes to the tutorial.
    if (!forceTutorial && (SkipTutorial || tutFinished != 0 || Client->score >= 1000)) {
        LoadHangar(false);
        return;
    }
    if (IGameScreens* screens = ActiveScreens()) {
        screens->GoToSection(SECTION::LoadScene, "0#0#0");
        screens->SetSplashBar(1);
    }
    // This path does not pass through the splash branch of Update, so the flag is cleared here.
    IsOnSplashScreen = false;
}

void GameManager::Update() {
    // Ads run on unscaled time: the game clock stands still while one shows.
    VideoADManager::Tick(engine::Time::UnscaledDelta());
    // The analytics start waits for its dependency check, asked once a frame.
    AnalyticsService::Poll();
    IGameScreens* screens = ActiveScreens();
    // Without screens there is no section to choose a branch by, so the frame ends after the ads
    // and analytics above.
    if (!screens) return;
    SECTION s = screens->CurrentSection();
    float dt = engine::Time::Delta();
    if (s == SECTION::LoadScene) {
        // The hangar handle is looked at first, so a level's load is noticed only once that handle
        // has been reset.
        if (AsyncOpHangar) {
            if (AsyncOpHangar->IsDone()) HangarLoadingIsDone();
            else screens->SetLoadBar(AsyncOpHangar->Progress());
        } else if (AsyncOpLevel) {
            if (AsyncOpLevel->IsDone()) MissionLoadingIsDone();
            else screens->SetLoadBar(AsyncOpLevel->Progress());
        }
    } else if (s == SECTION::SplashScreen) {
        if (AllDataGatheredFromServer && AsyncOpHangar && AsyncOpHangar->IsDone()) {
            screens->SetSplashBar(1);
            // The wait starts when the hangar is loaded, not when the splash appears. With the
            // default 2 seconds and frames of 0.02 it lasts about 100 frames.
            WaitAtSplash -= dt;
            if (WaitAtSplash < 0 && IsOnSplashScreen) {
                IsOnSplashScreen = false;
                HangarLoadingIsDone();
            }
        } else {
            // The hangar's own progress counts half. With both weights at 0.5, progress 0.8 and 4
            // of 10 packets the bar stands at 0.5 * 0.4 + 0.5 * 0.4 = 0.4. A packet count of zero
            // or less is taken as 1 to keep the division defined.
            float hangar = AsyncOpHangar ? AsyncOpHangar->Progress() * 0.5f : 0.f;
            screens->SetSplashBar(AsyncOpsWeight * hangar + LoadPacketsWeight * float(LoadPacketNo) /
                                                                float(LoadPacketCnt > 0 ? LoadPacketCnt : 1));
        }
    }
}

void GameManager::LoadHangar(bool returnFromCareer) {
    // Kept until the arrival some frames later, where it chooses between the career list and the
    // home screen.
    ReturnFromCareer = returnFromCareer;
    RealtimeManager::Disconnect();  // a finished match leaves no link open
    AsyncOpHangar = engine::SceneManager::LoadAsync("Hangar");
}

// All mission loads end here. The static mission state is filled before the load begins because
// InitMission builds the mission from it after the arrival.
void GameManager::LoadGenericMission(int operationUID, int missionNo, int checkPoint, int sceneNo,
                                     WeatherCondition weather) {
    MissionState::OperationUID = operationUID;
    MissionState::MissionNo = missionNo;
    MissionState::Weather = weather;
    MissionState::CheckPoint = checkPoint;
    MissionState::SceneNo = sceneNo;
    // Counted when the load is requested, so restarts from a checkpoint and missions left early
    // count too.
    ++VideoADManager::MissionPlayCounter;
    AsyncOpLevel = engine::SceneManager::LoadAsync("Level " + std::to_string(sceneNo));
}

void GameManager::LoadStoryMission(int missionNo, int checkPoint) {
    // A number outside the list leaves the mission state and the current scene as they were.
    if (missionNo < 0 || missionNo >= int(CommonDB::CareerMissions.size())) {
        TarvikDebug::LogError("LoadStoryMission: no career mission " + std::to_string(missionNo));
        return;
    }
    const MissionData& m = CommonDB::CareerMissions[missionNo];
    LoadGenericMission(0, missionNo, checkPoint, m.SceneNo, m.Weather);
}

void GameManager::LoadEndlessMission(int missionNo) {
    if (missionNo < 0 || missionNo >= int(CommonDB::EndlessMissions.size())) {
        TarvikDebug::LogError("LoadEndlessMission: no endless mission " + std::to_string(missionNo));
        return;
    }
    // Endless missions start at checkpoint 0 and draw new weather at each load, unlike story
    // missions, whose weather stands in the mission's data.
    LoadGenericMission(1, missionNo, 0, CommonDB::EndlessMissions[missionNo].SceneNo,
                       DrawWeather(engine::SharedRandom().Range(0.f, 1.f)));
}

void GameManager::LoadOnlineMission(int operationUID, int sceneNo) {
    // Drawn from the match id, so every participant of a match flies in the same weather.
    const std::string& match = RealtimeManager::MatchInfo::MatchId;
    // Used as it is when there is no match id; otherwise the hash below replaces it.
    float r = engine::SharedRandom().Range(0.f, 1.f);
    if (!match.empty()) {
        std::uint32_t h = 2166136261u;  // FNV-1a
        // The 32-bit product is meant to wrap: FNV-1a is defined modulo 2^32, and unsigned
        // overflow does exactly that on every device.
        for (unsigned char c : match) h = (h ^ c) * 16777619u;
        // The last four decimal digits become a value from 0 to 0.9999: a hash of 1234567 gives
        // 4567, so 0.4567, which DrawWeather turns into Sunny.
        r = static_cast<float>(h % 10000u) / 10000.f;
    }
    // The -1 stands where other loads pass an index into a mission list; an online match has none.
    LoadGenericMission(operationUID, -1, 0, sceneNo, DrawWeather(r));
}

// The bounds belong to the upper range: 0.05 is Night, 0.1 is already Sunny and 0.7 is already
// Rain.
WeatherCondition GameManager::DrawWeather(float r) {
    if (r < 0.1f) return WeatherCondition::Night;
    if (r < 0.7f) return WeatherCondition::Sunny;
    return WeatherCondition::Rain;
}

int GameManager::RecentDefeats(const std::vector<END_REASON>& reasons) {
    // Fewer than five results give 0 even if all were defeats. The last entry is tested first, so
    // one mission not lost ends the streak at once.
    if (reasons.size() < 5 || reasons.back() != END_REASON::Defeat) return 0;
    int n = 0;
    // Five results with defeats at the first, third and last place give 3, which is enough for the
    // spin wheel in ChooseHangarPopup.
    for (size_t i = reasons.size() - 5; i < reasons.size(); ++i)
        if (reasons[i] == END_REASON::Defeat) ++n;
    return n;
}

void GameManager::HangarLoadingIsDone() {
    float now = static_cast<float>(engine::Time::UnscaledTime());
    // Arrivals at 40 and 100 seconds add 40 and then 60, so the tag grows by the time passed and
    // not by the running total.
    TarvikAnalytics::AddTag("tot_time", now - lastTotTime);
    if (Client) {
        TarvikAnalytics::SetTag("gold", Client->gold);
        TarvikAnalytics::SetTag("xp", Client->xp);
        TarvikAnalytics::SetTag("score", Client->score);
        TarvikAnalytics::SetTag("mm_score", Client->mm_score);
    }
    if (engine::IDevice* d = Device()) {
        TarvikAnalytics::SetTag("ram", d->SystemMemoryMB());
        TarvikAnalytics::SetTag("ram_gpu", d->GraphicsMemoryMB());
    }
    // Stays 0 when the tag cannot be read; the popups that need a number of sessions are then
    // passed over.
    int sessions = 0;
    try {
        sessions = TarvikAnalytics::GetTagInt("sessions", 0);
        TarvikDebug::Log("Total Sessions : " + std::to_string(sessions));
        TarvikDebug::Log("Total Time : " + TarvikAnalytics::GetTagString("tot_time", "0"));
        TarvikDebug::Log("Day No : " + TarvikAnalytics::GetTagString("day_no", "0"));
    } catch (const std::exception& e) {
        TarvikDebug::LogError(std::string("HangarLoadingIsDone: ") + e.what());
    }
    lastTotTime = now;
    if (StrikeTimeParent) StrikeTimeParent->SetActive(false);
    ChooseHangarPopup(sessions);
    GameMode = GameMODE::Hangar;
    IGameScreens* screens = ActiveScreens();
    if (screens) screens->SetTopBarActive(true);
    // Must be dropped: Update looks at this handle before the level's, so a finished one left here
    // would be taken for a new hangar arrival during the next mission load.
    AsyncOpHangar.reset();
    if (screens) {
        screens->SetLoadBar(1);
        screens->GoToSection(ReturnFromCareer ? SECTION::SelectMissionCareer : SECTION::Home, "");
    }
    ReturnFromCareer = false;
    PushServiceManager::HandleUserId();
    VideoADManager::ReloadALLSystems();
    // The flag stays set after a fetch, so later arrivals skip this. If no picture was missing it
    // is cleared, and the next arrival searches again.
    if (!coLoadTex) StartRoutine(LoadTerrainTexture());
}

// The first arrival of a run considers the daily reward and the gift code; later ones go through
// the chain below, where the first condition that holds ends the search even if it shows nothing.
void GameManager::ChooseHangarPopup(int sessions) {
    if (!Client) return;
    if (firstTimeMainBase) {
        // The reward is due once less than a second is left: with reward_finish 1000 it is not due
        // at 999 and is due at 1000.
        if (Client->reward_finish - CurrentTimeRough() < 1) {
            ShowPopup(POPUP::DailyRewardPopup);
        } else if (sessions >= CommonDB::GiftCodeSessions && sessions > 1 && CommonDB::GiftCode != "none" &&
                   Lower(Client->gift_code) != Lower(CommonDB::GiftCode)) {
            ShowPopup(POPUP::GiftCodePopup);
        }
        PacketManager::ClientLaterUpdate();
        // Returning here leaves prevLeague as FinalizeClientData set it, so the next arrival still
        // notices a league changed since then.
        firstTimeMainBase = false;
        return;
    }
    int defeats = RecentDefeats(MissionState::EndReasonList);
    int league = CommonDB::TrophyToLeague(Client->score);
    // A slot number outside the missile list counts as no ammunition, so an unfilled slot takes
    // the low-ammunition branch.
    auto ammo = [&](int slot) {
        return slot >= 0 && slot < int(Client->missiles_data.size()) ? Client->missiles_data[slot].Ammo : 0;
    };
    // The two empty branches below end the chain on purpose of order alone: in the first session,
    // or with a slot short of ammunition, no rating request or promotion follows.
    if (league != prevLeague) {
        ShowPopup(POPUP::RankUp);
    } else if (sessions == 1) {
    } else if (defeats >= 3) {
        if (Client->sw_spins >= 1) ShowPopup(POPUP::SpinWheel);
    } else if (ammo(Client->missile_slot_1) < 50 || ammo(Client->missile_slot_2) < 10 ||
               ammo(Client->missile_slot_3) < 12) {
    } else if (sessions >= 3 && TarvikAnalytics::GetTagInt("rate_us", 0) == 0) {
        // A delay of 2 is counted down on two arrivals and the popup comes on the third. Until
        // rate_us is set, arrivals that get this far stop here and do not reach the promotion.
        int d = TarvikAnalytics::GetTagInt("rate_us_delay", 0);
        if (d < 1) ShowPopup(POPUP::RateUs);
        else TarvikAnalytics::SetTag("rate_us_delay", d - 1);
    } else if (!promotionShowed && engine::SharedRandom().Range(0, 3) == 1) {
        if (const OurGameData* game = OurGameData::PromotionGame()) {
            // The callback captures nothing from this method, so it may answer after the method
            // has returned.
            TarvikPlugin::CheckInstalledProgram(game->Bundle, [](bool installed) {
                if (!installed) {
                    TarvikAnalytics::AddTag("FeaturedGame_Showed", 1);
                    ShowPopup(POPUP::OurGames);
                }
            });
        }
        // Set even if no game was found or it is already installed, so the promotion is tried once
        // per run.
        promotionShowed = true;
    }
    prevLeague = league;
}

void GameManager::MissionLoadingIsDone() {
    if (IGameScreens* screens = ActiveScreens()) screens->SetTopBarActive(false);
    if (StrikeTimeParent) StrikeTimeParent->SetActive(true);
    // Dropped at once: the section is still LoadScene during the two seconds of ShowStrikeMenu,
    // and a finished handle would start that routine again every frame.
    AsyncOpLevel.reset();
    if (IGameScreens* screens = ActiveScreens()) screens->SetLoadBar(1);
    StartRoutine(ShowStrikeMenu());
}

engine::Routine GameManager::ShowStrikeMenu() {
    co_await engine::WaitSeconds(2);
    // The screen changes before the mission is built. Without a mission host the screen still
    // changes, but no mission is set up.
    if (IGameScreens* screens = ActiveScreens()) screens->GoToSection(SECTION::StrikeBegin, "");
    if (MM) MM->InitMission();
}

namespace {
// The first terrain picture (levels 2 to 6, four tiles each, in that order)
// that is missing or shorter than 512000 bytes, without its ".dat"; "" when
// all are there. That size counts as complete for the fetch and the use alike.
std::string FirstMissingTerrainPicture(const engine::IStorage& store) {
    for (int level = 2; level <= 6; ++level)
        for (int k = 0; k < 4; ++k) {
            // k counts 0 to 3 and gives the tiles 0x0, 0x1, 1x0 and 1x1; level 3 with k = 2 is
            // "Lv3-1x0".
            std::string stem = "Lv" + std::to_string(level) + "-" + std::to_string(k / 2) + "x" + std::to_string(k % 2);
            if (store.FileSize(stem + ".dat") < 512000) return stem;
        }
    return {};
}
}  // namespace

engine::Routine GameManager::LoadTerrainTexture() {
    // The search runs before any suspension: no loop state lives across the wait.
    coLoadTex = true;
    engine::IStorage* store = engine::Kernel().storage;
    const std::string stem = store ? FirstMissingTerrainPicture(*store) : std::string();
    if (stem.empty()) {
        coLoadTex = false;
        co_return;
    }
    const std::string name = stem + ".dat";
    // The answer may come after this routine is gone (the object destroyed):
    // it then writes nothing and reaches no local.
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<bool> alive = done;
    // A failed fetch or write ends the wait as well. The picture is then still missing, so a later
    // run of the game finds it again and asks once more.
    ServerManager::FetchPicture(
        stem + ".jpg", true, [alive, name](bool ok, const std::vector<std::uint8_t>& bytes, const std::string& error) {
            std::shared_ptr<bool> waiting = alive.lock();
            if (!waiting) return;
            engine::IStorage* target = engine::Kernel().storage;
            if (!ok) {
                TarvikDebug::LogError(error);
            } else if (!target || !target->WriteBytes(name, bytes)) {
                TarvikDebug::LogError("Unable to write texture " + name);
            } else {
                TarvikDebug::Log("Texture Downloaded: " + name);
            }
            *waiting = true;
        });
    // The condition reads the flag through a plain pointer: a lambda that owns
    // a shared_ptr inside the awaited expression is destroyed twice by GCC 12.
    const bool* flag = done.get();
    co_await engine::WaitUntil([flag] { return *flag; });
    // One file per run: coLoadTex stays set until the next start.
}
