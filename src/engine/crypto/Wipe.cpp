/*
 * Passes non-empty buffers to OpenSSL's cleanse; null or zero size does nothing.
 */
#include "engine/crypto/Wipe.h"

#include <openssl/crypto.h>

namespace engine {
void SecureWipe(void* data, std::size_t size) {
    if (data && size > 0) OPENSSL_cleanse(data, size);
}
}  // namespace engine
