/*
 * Reads typed experiment settings from the rows in CommonDB::Experiments. Field finds the row by
 * name and picks the column, and the public readers parse that text or return it unchanged.
 * Nothing is cached, so each call searches the list again and sees its present content. The log
 * wording tells an absent or empty value from one that does not parse.
 */
#include "database/ExperimentManager.h"

#include <charconv>

#include "database/CommonDB.h"
#include "services/TarvikDebug.h"

namespace {
const char* FieldName(ExperimentManager::VALUES v) {
    switch (v) {
        case ExperimentManager::VALUES::Enabled: return "Enabled";
        case ExperimentManager::VALUES::Value1: return "Value1";
        case ExperimentManager::VALUES::Value2: return "Value2";
        case ExperimentManager::VALUES::Value3: return "Value3";
    }
    return "Enabled";
}

// The text of the first experiment of that name, or none (logged).
const std::string* Field(const std::string& name, ExperimentManager::VALUES v) {
    for (const ExperimentData& e : CommonDB::Experiments) {
        if (e.Name != name) continue;
        // The pointer leads into CommonDB::Experiments and may dangle once that list changes, so
        // callers use it at once and do not store it.
        const std::string* f = v == ExperimentManager::VALUES::Enabled  ? &e.Enabled
                               : v == ExperimentManager::VALUES::Value1 ? &e.Value1
                               : v == ExperimentManager::VALUES::Value2 ? &e.Value2
                                                                        : &e.Value3;
        if (!f->empty()) return f;
        // An empty field ends the search: a later row of the same name is not tried.
        break;
    }
    TarvikDebug::Log("Unknown Experiment Value: " + name + " " + FieldName(v) + ", defValue Used Instead");
    return nullptr;
}

template <class T>
T Number(const std::string& name, ExperimentManager::VALUES v, T defVal) {
    const std::string* f = Field(name, v);
    if (!f) return defVal;
    T out{};
    // The whole text must be a number and nothing is trimmed: "12" gives 12, while " 12", "12 "
    // and "+12" give the default. "1.5" works for a float but not for an int.
    auto [p, ec] = std::from_chars(f->data(), f->data() + f->size(), out);
    if (ec == std::errc() && p == f->data() + f->size()) return out;
    TarvikDebug::Log("Unable To Parse Value: " + name + " " + FieldName(v) + ", defValue Used Instead");
    return defVal;
}
}  // namespace

int ExperimentManager::ExperimentInt(const std::string& experimentName, VALUES value, int defVal) {
    return Number<int>(experimentName, value, defVal);
}

float ExperimentManager::ExperimentFloat(const std::string& experimentName, VALUES value, float defVal) {
    return Number<float>(experimentName, value, defVal);
}

bool ExperimentManager::ExperimentBool(const std::string& experimentName, VALUES value, bool defVal) {
    const std::string* f = Field(experimentName, value);
    if (!f) return defVal;
    // Just these spellings count; "TRUE" or "1" is logged and gives the default.
    if (*f == "True" || *f == "true") return true;
    if (*f == "False" || *f == "false") return false;
    TarvikDebug::Log("Unable To Parse Value: " + experimentName + " " + FieldName(value) + ", defValue Used Instead");
    return defVal;
}

std::string ExperimentManager::ExperimentText(const std::string& experimentName, VALUES value,
                                              const std::string& defVal) {
    const std::string* f = Field(experimentName, value);
    return f ? *f : defVal;
}

bool ExperimentManager::ExperimentEnabled(const std::string& experimentName) {
    // An experiment that is absent or has an unreadable Enabled field counts as off.
    return ExperimentBool(experimentName, VALUES::Enabled, false);
}
