/*
 * Turns the command line into an Options value and picks the data folder. Parse walks the
 * arguments once, storing each value as it goes and stopping at the first bad one; after the loop
 * it checks combinations, so the order of the flags does not matter to those checks. Numbers go
 * through two strict helpers, and the operation of --online through ParseOnlineOperation. Each
 * refusal fills error and returns false.
 */
#include "app/Options.h"

#include <charconv>
#include <filesystem>

#include "app/OnlineRun.h"
#include "engine/platform/FileStorage.h"
#include "services/AdTypes.h"

namespace {
// Accepts the text only if from_chars uses all of it: "1.5" passes, while "1.5s" stops at the s
// and an empty text has no number to read. A negative such as "-2" is refused after out has been
// written, so out must not be used when this returns false.
bool ParseDouble(const std::string& text, double& out) {
    auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}
// from_chars takes no minus sign for an unsigned type and reports a value too large for it, so
// "-1" is refused and does not wrap round to a huge number.
bool ParseUnsigned(const std::string& text, unsigned& out) {
    auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

// The ranges and words named here repeat what Parse enforces, such as 0..39 for --enemies and
// 0..20 for --ground, so a change on one side needs the other.
const char* Options::Usage() {
    return "usage: skylance [options]\n"
           "  --headless           no window, no audio device; fixed steps as fast as the CPU allows\n"
           "  --data-dir DIR       where preferences, the profile and caches live\n"
           "  --seconds S          run S seconds of game time, then quit\n"
           "  --seed N             seed of the shared random generator\n"
           "  --input FILE         timeline of injected input events (see README); a recording replays its run\n"
           "  --record FILE        record the run's input, seed and mission to FILE, to replay with --input\n"
           "  --report FILE        write a JSON report of the run on exit\n"
           "  --audio-out FILE     no sound device: mix what would play into a WAV file (mono, 22050 Hz)\n"
           "  --screenshot FILE    save a PNG of the frame at game time --at S (window only)\n"
           "  --at S               game time of the screenshot (default 0)\n"
           "  --lang CODE          store CODE as the language preference\n"
           "  --sandbox LEVEL[:W]  flight sandbox in a level (developer tool)\n"
           "  --camera VIEW        the sandbox's first view: chase or cockpit (not stored)\n"
           "  --enemies N          sandbox battle: N armed enemy aircraft (0..39)\n"
           "  --allies K           sandbox battle: K armed allied aircraft (0..39)\n"
           "  --ground M           sandbox battle: M enemy ground units (ships in level 7; 0..20)\n"
           "  --autopilot          sandbox, --mission or --online: the air AI flies and fights the player's aircraft\n"
           "  --mission M          start a mission directly: 0#N#C career N from checkpoint C, 1#N endless N,\n"
           "                       2#S, 3#S, 4#S a local match (team, free-for-all, base and fleet) in level S\n"
           "  --online [OP]        once in the hangar, find a match of operation OP (2, 3, 4; default 2)\n"
           "  --window W,H[,X,Y]   window size and, optionally, its top-left corner on the desktop\n"
           "  --scene NAME         open the named scene instead of the game's start (developer tool)\n"
           "  --ads OUTCOME        serve simulated ads: player (watch or skip), complete, skip, fail (do not\n"
           "                       open) or none (never fill)\n";
}

// Fields set before a bad argument keep their new values, so the object is not fit to run with
// after false. --seconds given twice keeps the later value, and --help does not end the walk: a
// bad argument after it still fails.
bool Options::Parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the argument after the flag and moves i past it, so the loop does not read it as
        // a flag. It is taken as it stands, even if it begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            headless = true;
        } else if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--data-dir") {
            if (!value(dataDir)) return false;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return false;
            // The comma operator stores the message and then yields false, which is what gets
            // returned; the other value checks use the same form.
            if (!ParseDouble(v, s)) return error = "--seconds takes a non-negative number, not '" + v + "'", false;
            seconds = s;
        } else if (a == "--seed") {
            unsigned n;
            if (!value(v)) return false;
            if (!ParseUnsigned(v, n)) return error = "--seed takes a whole number, not '" + v + "'", false;
            seed = n;
        } else if (a == "--input") {
            if (!value(inputFile)) return false;
        } else if (a == "--record") {
            if (!value(recordFile)) return false;
        } else if (a == "--report") {
            if (!value(reportFile)) return false;
        } else if (a == "--audio-out") {
            if (!value(audioOut)) return false;
        } else if (a == "--screenshot") {
            if (!value(screenshotFile)) return false;
        } else if (a == "--at") {
            if (!value(v)) return false;
            if (!ParseDouble(v, screenshotAt)) return error = "--at takes a non-negative number, not '" + v + "'", false;
        } else if (a == "--lang") {
            if (!value(lang)) return false;
        } else if (a == "--scene") {
            if (!value(scene)) return false;
        } else if (a == "--mission") {
            if (!value(mission)) return false;
        } else if (a == "--sandbox") {
            if (!value(sandbox)) return false;
        } else if (a == "--enemies" || a == "--allies") {
            unsigned n;
            if (!value(v)) return false;
            if (!ParseUnsigned(v, n) || n > 39)
                return error = a + " takes a whole number 0..39, not '" + v + "'", false;
            (a == "--enemies" ? enemies : allies) = static_cast<int>(n);
        } else if (a == "--ground") {
            unsigned n;
            if (!value(v)) return false;
            if (!ParseUnsigned(v, n) || n > 20)
                return error = "--ground takes a whole number 0..20, not '" + v + "'", false;
            ground = static_cast<int>(n);
        } else if (a == "--ads") {
            if (!value(ads)) return false;
            if (AdScript s; !AdScriptFromName(ads, s))
                return error = "--ads takes player, complete, skip, fail or none, not '" + ads + "'", false;
        } else if (a == "--online") {
            online = true;
            // The operation is optional, so the next argument counts as one unless it begins with
            // "--": "--online 3" takes 3, while "--online --autopilot" leaves the text empty,
            // which ParseOnlineOperation reads as 2.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) onlineOperation = args[++i];
            // Parsed here only to refuse a bad value early; op is dropped and the option keeps the
            // text.
            int op = 0;
            if (!ParseOnlineOperation(onlineOperation, op, error)) return false;
        } else if (a == "--window") {
            if (!value(v)) return false;
            unsigned n[4] = {0, 0, 0, 0};
            std::size_t count = 0, start = 0;
            bool ok = true;
            // Cuts v at its commas. "1280,720,10,20" moves start from 0 to 5, 9 and 12 and ends
            // with count 4; "1280,720" finds no second comma and breaks with count 2. An empty
            // piece, as in "1280,,10", fails in ParseUnsigned and ends the loop.
            while (ok && count < 4) {
                const std::size_t end = v.find(',', start);
                ok = ParseUnsigned(v.substr(start, end == std::string::npos ? std::string::npos : end - start),
                                   n[count]);
                ++count;
                if (end == std::string::npos) break;
                start = end + 1;
            }
            // Three numbers are refused because a position needs both X and Y. The position is
            // read as unsigned, so a corner with a negative coordinate cannot be given.
            if (!ok || (count != 2 && count != 4) || n[0] < 320 || n[1] < 200 || n[0] > 8192 || n[1] > 8192 ||
                n[2] > 16384 || n[3] > 16384)
                return error = "--window takes W,H or W,H,X,Y (at least 320,200), not '" + v + "'", false;
            windowW = int(n[0]);
            windowH = int(n[1]);
            // With two numbers windowX and windowY keep their -1, which stands for the default
            // position.
            if (count == 4) windowX = int(n[2]), windowY = int(n[3]);
        } else if (a == "--autopilot") {
            autopilot = true;
        } else if (a == "--lod-error") {
            double px;
            if (!value(v)) return false;
            if (!ParseDouble(v, px)) return error = "--lod-error takes a non-negative number, not '" + v + "'", false;
            lodError = px;
        } else if (a == "--camera") {
            if (!value(camera)) return false;
            if (camera != "chase" && camera != "cockpit")
                return error = "--camera takes chase or cockpit, not '" + camera + "'", false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (!screenshotFile.empty() && headless) {
        error = "--screenshot needs a window; drop --headless";
        return false;
    }
    if (!mission.empty() && !sandbox.empty()) {
        error = "--mission and --sandbox exclude each other";
        return false;
    }
    // The counts start at -1, so 0 or more means the flag was given; even "--enemies 0" needs a
    // sandbox.
    if ((enemies >= 0 || allies >= 0 || ground >= 0) && sandbox.empty()) {
        error = "--enemies, --allies and --ground work with --sandbox";
        return false;
    }
    if (online && (!sandbox.empty() || !mission.empty() || !scene.empty())) {
        error = "--online starts the game as usual: no --sandbox, --mission or --scene with it";
        return false;
    }
    if (autopilot && sandbox.empty() && mission.empty() && !online) {
        error = "--autopilot works with --sandbox, --mission or --online";
        return false;
    }
    if (enemies + allies > 38) {
        error = "--enemies and --allies together fill at most 39 of the mission's 40 air slots";
        return false;
    }
    if (!camera.empty() && sandbox.empty()) {
        error = "--camera works with --sandbox";
        return false;
    }
    return true;
}

// create_directories is given an error code, so a folder that cannot be made raises no filesystem
// exception and is not reported. The path comes back either way, and the caller cannot take it as
// proof that the folder exists.
std::string ResolveDataDir(const Options& options) {
    std::string dir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}
