#pragma once
// Remotely configured experiment values from the game database's
// "Experiments" rows. A missing or empty value, or one that does not parse,
// is logged and gives the caller's default.
#include <string>

#include "database/DBRecords.h"

class ExperimentManager {
public:
    enum class VALUES { Enabled = 0, Value1 = 1, Value2 = 2, Value3 = 3 };

    static int ExperimentInt(const std::string& experimentName, VALUES value, int defVal);
    static float ExperimentFloat(const std::string& experimentName, VALUES value, float defVal);
    static bool ExperimentBool(const std::string& experimentName, VALUES value, bool defVal);
    static std::string ExperimentText(const std::string& experimentName, VALUES value, const std::string& defVal);
    static bool ExperimentEnabled(const std::string& experimentName);
};
