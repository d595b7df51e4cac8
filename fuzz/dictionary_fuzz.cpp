// fuzz-deps: engine_text engine_crypto nlohmann_json::nlohmann_json src/database/GameLang.cpp src/database/AppStore.cpp
// src/database/GameDic.cpp src/database/DicLint.cpp src/database/DicFile.cpp src/database/LangFix.cpp
// src/database/LangEnums.cpp src/profile/Cipher.cpp src/profile/CipherPassPhrase.cpp src/services/TarvikDebug.cpp Any
// dictionary text a server could hand us: parsing, loading into a right-to-left language (which shapes every value) and
// the content check must never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/DicLint.h"
#include "database/GameLang.h"
#include "database/LangFix.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GameLang fa;
    fa.EnumLang = EnumLangs::fa;
    fa.LangAlign = Alignment::RightToLeft;
    fa.LoadFromText(text);
    LintDicFile(ParseDicFile(text), true);
    LangFixText(text, EnumLangs::fa);
    return 0;
}
