#pragma once
// Command-line options of the game binary.
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    std::string dataDir;          // empty: $XDG_DATA_HOME/skylance or ~/.local/share/skylance
    std::optional<double> seconds;  // run this much game time, then quit
    std::optional<unsigned> seed;
    std::string inputFile;
    std::string recordFile;  // write the run's input timeline here, to replay it with --input
    std::string reportFile;
    std::string audioOut;  // no sound device: mix what would play into this WAV file
    std::string screenshotFile;
    double screenshotAt = 0;
    std::string lang;
    std::string sandbox;
    // The on-screen error (pixels) coarser detail levels may show; 0 draws
    // everything at full detail and the terrain as whole tiles.
    double lodError = 1.0;
    std::string camera;  // the sandbox's first view: "chase" or "cockpit" (empty: the stored choice)
    int enemies = -1, allies = -1;  // the sandbox battle's sides (-1: no battle flag)
    int ground = -1;                // the sandbox battle's ground units (-1: no flag)
    bool autopilot = false;         // the air AI flies the player's aircraft (sandbox battle, --mission)
    // --mission with the menus' screens over the flight (intro, overlay, score table, results):
    // a windowed run, or the headless replay of one (set from the window or the recording).
    bool missionMenus = false;
    std::string mission;  // "0#n#c" career mission n from checkpoint c, "1#n" endless mission n, "2#s".."4#s" online
    bool online = false;            // look for a match once in the hangar
    std::string onlineOperation;    // its operation ("" = 2)
    std::string scene;  // open this scene instead of the game's start (developer tool)
    std::string
        ads;  // serve the simulated ad networks: player, complete, skip, fail, none (empty: the database decides)
    int windowW = 0, windowH = 0, windowX = -1, windowY = -1;  // --window (0 / -1: defaults)
    bool help = false;

    // Parses argv; on a bad flag returns false and fills error.
    bool Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

// The data folder the options point at (created if missing).
std::string ResolveDataDir(const Options& options);
