#pragma once
// Overwrites secrets in memory so that the compiler cannot drop the write.
#include <cstddef>

namespace engine {
void SecureWipe(void* data, std::size_t size);
}  // namespace engine
