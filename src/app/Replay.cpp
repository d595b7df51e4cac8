/*
 * Writes the options that decide a run as JSON text and merges them back from a recording's
 * header. ApplyReplayFile checks the timeline, then fills the options the command line left unset;
 * a differing value is refused, except for the seconds, where the command line wins, and the two
 * switches, which either side can turn on. ReplayRunJson leaves out unset options, and a missing
 * key in turn leaves its option alone. EnsureRecordingSeed has to come before ReplayRunJson, or a
 * run without --seed is written without one.
 */
#include "app/Replay.h"

#include <nlohmann/json.hpp>
#include <random>

#include "engine/base/JsonDepth.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/InputTimeline.h"
#include "services/TarvikDebug.h"

namespace {
using nlohmann::json;

// One run-deciding option: the recording's value fills an option the command
// line left unset; a different value given on the command line is refused.
template <typename T, typename Unset>
bool Take(const json& run, const char* key, const char* flag, T& option, Unset unset, std::string& error) {
    auto it = run.find(key);
    if (it == run.end()) return true;
    T value{};
    try {
        // get throws when the stored type does not fit, such as a number for a text option; the
        // catch turns that into a refusal that names the key.
        value = it->get<T>();
    } catch (const json::exception&) {
        error = std::string("the recording's \"") + key + "\" is not valid";
        return false;
    }
    // What counts as unset differs by type, so the caller passes the test: an empty text, or a
    // count below 0. With enemies at -1 a recorded 12 is taken; with 12 given the two agree; with
    // 8 given the replay is refused.
    if (unset(option)) {
        option = value;
        return true;
    }
    if (option == value) return true;
    error = std::string(flag) + " differs from the recording's; leave it out to replay the recorded run";
    return false;
}
}  // namespace

std::string ReplayRunJson(const Options& o) {
    json run = json::object();
    if (o.seed) run["seed"] = *o.seed;
    if (!o.sandbox.empty()) run["sandbox"] = o.sandbox;
    if (!o.mission.empty()) run["mission"] = o.mission;
    if (!o.camera.empty()) run["camera"] = o.camera;
    // A given 0 is written too; only the -1 of an absent flag is left out.
    if (o.enemies >= 0) run["enemies"] = o.enemies;
    if (o.allies >= 0) run["allies"] = o.allies;
    if (o.ground >= 0) run["ground"] = o.ground;
    if (o.autopilot) run["autopilot"] = true;
    // The menus over a mission change how it flies (its intro, its dialogues), so a replay has them too.
    if (o.missionMenus && !o.mission.empty()) run["menus"] = true;
    if (o.seconds) run["seconds"] = *o.seconds;
    if (!o.lang.empty()) run["lang"] = o.lang;
    return run.dump();
}

bool ApplyReplayFile(Options& o, std::string& error) {
    std::string text;
    if (!engine::fileops::ReadAll(o.inputFile, text)) {
        error = o.inputFile + ": cannot be read";
        return false;
    }
    const engine::TimelineCheck check = engine::CheckInputTimeline(text);
    if (!check.ok) {
        error = o.inputFile + ": " + check.error;
        return false;
    }
    // A plain input timeline names no run, so the options stay as the command line set them.
    if (!check.recording) return true;
    if (!check.closed)
        TarvikDebug::LogWarning("Replay " + o.inputFile +
                                ": the recording has no closing line (its run did not quit); replaying what it holds");
    const json run = engine::ParseOutsideJson<json>(check.run);
    if (!run.is_object()) {
        error = o.inputFile + ": the recording's run is not readable";
        return false;
    }
    std::string why;
    auto none = [](const auto& v) { return v.empty(); };
    auto negative = [](int v) { return v < 0; };
    std::optional<unsigned> seed;
    // The chain stops at the first refusal, so why holds that one reason. Options filled before it
    // keep the recorded values, so o must not be used after false.
    bool ok = Take(run, "sandbox", "--sandbox", o.sandbox, none, why) &&
              Take(run, "mission", "--mission", o.mission, none, why) &&
              Take(run, "camera", "--camera", o.camera, none, why) &&
              Take(run, "enemies", "--enemies", o.enemies, negative, why) &&
              Take(run, "allies", "--allies", o.allies, negative, why) &&
              Take(run, "ground", "--ground", o.ground, negative, why) &&
              Take(run, "lang", "--lang", o.lang, none, why);
    if (ok && run.contains("seed")) {
        if (!run["seed"].is_number_unsigned()) ok = false, why = "the recording's \"seed\" is not valid";
        else if (o.seed && *o.seed != run["seed"].get<unsigned>())
            ok = false, why = "--seed differs from the recording's; leave it out to replay the recorded run";
        else o.seed = run["seed"].get<unsigned>();
    }
    if (ok && run.contains("autopilot")) {
        // A bool cannot show whether it was given, so the two sides are joined with an or: the
        // command line can add the autopilot to a replay but not remove a recorded one.
        if (!run["autopilot"].is_boolean()) ok = false, why = "the recording's \"autopilot\" is not valid";
        else o.autopilot = o.autopilot || run["autopilot"].get<bool>();
    }
    if (ok && run.contains("menus")) {
        if (!run["menus"].is_boolean()) ok = false, why = "the recording's \"menus\" is not valid";
        else o.missionMenus = o.missionMenus || run["menus"].get<bool>();
    }
    // The command line may shorten or lengthen a replay.
    if (ok && !o.seconds && run.contains("seconds") && run["seconds"].is_number())
        o.seconds = run["seconds"].get<double>();
    if (!ok) {
        error = o.inputFile + ": " + why;
        return false;
    }
    // Parse saw only the command line. A recorded mission can meet a --sandbox given there, so the
    // pair is checked again after the merge.
    if (!o.mission.empty() && !o.sandbox.empty()) {
        error = o.inputFile + ": the recording names both a mission and a sandbox";
        return false;
    }
    TarvikDebug::Log("Replay " + o.inputFile + " of the run " + check.run);
    return true;
}

void EnsureRecordingSeed(Options& o) {
    if (o.seed) return;
    std::random_device device;
    o.seed = device();
}
