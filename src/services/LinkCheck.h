#pragma once
// Checks of the links the game opens (from the database, the server or the
// store record) and the encoding of ids placed in them.
#include <string>
#include <string_view>

namespace LinkCheck {

// An application id: two or more dot-separated parts of [A-Za-z][A-Za-z0-9_]*.
bool ValidBundle(const std::string& bundle);
// https with a plain host (no user info, no port) and no spaces, quotes or
// control characters.
bool SafeWebLink(const std::string& url);
// A safe web link, or a store link "market://details?id=<bundle>" /
// "bazaar://details?id=<bundle>".
bool SafeStoreLink(const std::string& url);
// Every byte outside [A-Za-z0-9._~-] as %XX.
std::string PercentEncode(std::string_view text);

}  // namespace LinkCheck
