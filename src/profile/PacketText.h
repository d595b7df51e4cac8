#pragma once
// Dictionary texts for the transactions' toasts.
#include <string>

#include "services/TarvikPlugin.h"

namespace PacketText {
// The dictionary's text for a key, or the key while no dictionary is loaded.
inline std::string Tr(const std::string& key) { return TarvikPlugin::Text ? TarvikPlugin::Text(key) : key; }
}  // namespace PacketText
