#pragma once
// Number bases given as digit alphabets ("0123456789abcdef"), for the codes
// players exchange. Unsigned 64-bit throughout.
#include <cstdint>
#include <string>

class BaseMath {
public:
    // A character outside the alphabet is worth 0; the sum wraps in 64 bits.
    static uint64_t Base2Dec(const std::string& value, const std::string& base);
    // 0 gives the alphabet's first character.
    static std::string Dec2Base(uint64_t dec, const std::string& base);
    static std::string Base2Base(const std::string& value, const std::string& baseOld, const std::string& baseNew);
    // Strict reading for decoders: false when a character is outside the
    // alphabet or the value does not fit below `limit`.
    static bool TryBase2Dec(const std::string& value, const std::string& base, uint64_t limit, uint64_t& out);
};
