#pragma once
// Bytes from the cryptographic random generator.
#include <cstddef>
#include <optional>

#include "engine/crypto/Bytes.h"

namespace engine {

// Fails (and logs) only when the generator cannot be seeded; callers must not
// fall back to a weaker source for keys, salts or ivs.
std::optional<Bytes> RandomBytes(std::size_t n);

}  // namespace engine
