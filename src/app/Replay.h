#pragma once
// Recordings of a run (`--record FILE`) and their replay (`--input FILE`): the
// file is an input timeline whose header names the options that decide the
// run (seed, sandbox or mission and their arguments), so that replaying it
// flies the same run again, to the same trajectory fingerprint.
#include <string>

#include "app/Options.h"

// The header's "run" object for these options (a JSON object as text).
std::string ReplayRunJson(const Options& options);

// Reads the file named by --input strictly (see engine::CheckInputTimeline)
// and, for a recording, takes the run's options from its header. A damaged or
// foreign file, or a command-line option that contradicts the recording, is
// refused: false with `error` saying why.
bool ApplyReplayFile(Options& options, std::string& error);

// Recording a run without --seed: one is drawn so the recording can name it.
void EnsureRecordingSeed(Options& options);
