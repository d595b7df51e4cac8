#pragma once
// Deep analytics: the database's rules that, when a written tag matches all
// of a rule's criteria, send a snapshot of chosen values to the server once.
// Only allow-listed values leave the device, with a random install id, never
// the account's id, name or codes.
#include <string>
#include <vector>

class DeepAnalytics {
public:
    // Runs after a tag has been stored (the tag store's write hook).
    static void LogDA(const std::string& eventName);
    // One criterion "type name operator reference", against the server
    // document's value of that name, else the tag. Unknown types, operators
    // and unparsable values give false (logged).
    static bool CompareDA(const std::string& criterion);
    // The value names a rule may send.
    static bool Allowed(const std::string& property);
};
