/*
 * Fills a new buffer from OpenSSL's random generator, logging the library's own reason when that
 * fails.
 */
#include "engine/crypto/Random.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>
#include <string>

#include "engine/base/Log.h"

namespace engine {

std::optional<Bytes> RandomBytes(std::size_t n) {
    // RAND_bytes takes an int count, so a larger request is refused before the cast.
    if (n > INT_MAX) {
        Log::Error("RandomBytes: request too large");
        return std::nullopt;
    }
    Bytes out(n);
    if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
        char reason[256];
        ERR_error_string_n(ERR_get_error(), reason, sizeof(reason));
        Log::Error(std::string("RandomBytes: the random generator failed: ") + reason);
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
