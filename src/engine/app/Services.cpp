/*
 * Builds the shared service table on the first call to Kernel.
 */
#include "engine/app/Services.h"

namespace engine {
Services& Kernel() {
    static Services services;
    return services;
}
}  // namespace engine
