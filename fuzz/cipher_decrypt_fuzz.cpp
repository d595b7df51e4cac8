// fuzz-deps: engine_crypto nlohmann_json::nlohmann_json src/profile/Cipher.cpp src/profile/CipherPassPhrase.cpp
// src/services/TarvikDebug.cpp Cipher.Decrypt must turn any text into either its plain text or a clear failure, never a
// crash. The first byte picks what the rest is fed as:
//   0: the text itself, as a stored preference or file could hold it;
//   1: the decoded bytes (salt, iv, cipher text), Base64-encoded first, so the
//      key derivation, CBC and padding checks see arbitrary lengths and blocks;
//   2: Base64 and Encrypt/Decrypt round trips on the rest.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/crypto/Base64.h"
#include "core/Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Log::SetEchoToStderr(false);
        Cipher::SetPassPhrase("fuzz pass phrase");
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            CipherFailure why = CipherFailure::None;
            const auto plain = Cipher::Decrypt(rest, &why);
            if (plain.has_value() != (why == CipherFailure::None)) std::abort();
            break;
        }
        case 1:
            (void)Cipher::Decrypt(engine::Base64Encode(engine::AsBytes(rest)));
            break;
        default: {
            // Only canonical Base64 is accepted, so decoding and encoding again gives the same text.
            if (const auto bytes = engine::Base64Decode(rest)) {
                if (engine::Base64Encode(*bytes) != rest) std::abort();
            }
            CipherFailure why = CipherFailure::None;
            const auto text = Cipher::Encrypt(rest, &why);
            if (!text) {
                if (why != CipherFailure::NotUtf8) std::abort();
            } else if (Cipher::Decrypt(*text) != std::string(rest)) {
                std::abort();
            }
            break;
        }
    }
    return 0;
}
