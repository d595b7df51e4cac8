#pragma once
// `--online [OP]`: the game starts as usual and, once in the hangar, looks for
// a match of operation OP (2 team, 3 free-for-all, 4 naval; default 2) on the
// configured server. With --autopilot the AI flies the player's aircraft and
// the run ends at the results (or when no match is found), for tests and
// load runs. The run report gains "online".
#include <string>

// "2", "3" or "4" (empty: 2). False with `error` filled otherwise.
bool ParseOnlineOperation(const std::string& text, int& op, std::string& error);
void StartOnlineRun(int operation, bool autopilot);
void AddOnlineReportMember();
