#include "forces/PilotIds.h"

#include "engine/math/Random.h"

int PilotIds::RandomNumber() { return engine::SharedRandom().Range(MinNumber, MaxNumber); }
std::string PilotIds::AIAir() { return "AIA" + std::to_string(RandomNumber()); }
std::string PilotIds::AIGround() { return "AIG" + std::to_string(RandomNumber()); }
std::string PilotIds::AISupport() { return "AIS" + std::to_string(RandomNumber()); }
// The format text is used as it stands, with no number put in: every naval
// unit carries the same id.
std::string PilotIds::Naval() { return "AIG-{0}"; }
