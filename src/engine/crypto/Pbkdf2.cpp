/*
 * Derives key bytes from a pass phrase and a salt through OpenSSL, giving nullopt after a log
 * entry when the arguments are out of range or the derivation fails.
 */
#include "engine/crypto/Pbkdf2.h"

#include <openssl/evp.h>

#include <climits>

#include "engine/base/Log.h"

namespace engine {

std::optional<Bytes> Pbkdf2HmacSha1(ByteView pass, ByteView salt, int iterations, std::size_t length) {
    // OpenSSL takes these sizes as int, so they are bounded before the casts below; a larger
    // size_t would narrow to a wrong or negative length.
    if (iterations < 1 || pass.size() > INT_MAX || salt.size() > INT_MAX || length > INT_MAX) {
        Log::Error("Pbkdf2HmacSha1: parameters out of range");
        return std::nullopt;
    }
    Bytes out(length);
    // A null pointer with length 0 is fine for OpenSSL, but keep the pointers valid.
    static const std::uint8_t none = 0;
    const char* p = pass.empty() ? reinterpret_cast<const char*>(&none) : reinterpret_cast<const char*>(pass.data());
    const unsigned char* s = salt.empty() ? &none : salt.data();
    if (PKCS5_PBKDF2_HMAC_SHA1(p, static_cast<int>(pass.size()), s, static_cast<int>(salt.size()), iterations,
                               static_cast<int>(length), out.data()) != 1) {
        Log::Error("Pbkdf2HmacSha1: key derivation failed");
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
