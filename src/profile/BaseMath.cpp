/*
 * Converts between digit strings and 64-bit numbers, a digit being worth its position in the
 * alphabet passed in. Base2Dec and Dec2Base are lenient and together make up Base2Base, while
 * TryBase2Dec is strict and writes its result only on success.
 */
#include "profile/BaseMath.h"

uint64_t BaseMath::Base2Dec(const std::string& value, const std::string& base) {
    uint64_t result = 0, weight = 1;
    const uint64_t n = base.size();
    for (size_t i = value.size(); i-- > 0;) {
        size_t digit = base.find(value[i]);
        if (digit != std::string::npos) result += digit * weight;
        // The weight grows for unknown characters too, so they hold their place: "1?1" in decimal
        // reads as 101.
        weight *= n;
    }
    return result;
}

std::string BaseMath::Dec2Base(uint64_t dec, const std::string& base) {
    if (base.empty()) return "";
    const uint64_t n = base.size();
    std::string out;
    for (;;) {
        out.insert(out.begin(), base[dec % n]);
        // Tested before dividing, so 0 still yields one digit.
        bool last = dec < n;
        dec /= n;
        if (last) break;
    }
    return out;
}

std::string BaseMath::Base2Base(const std::string& value, const std::string& baseOld, const std::string& baseNew) {
    return Dec2Base(Base2Dec(value, baseOld), baseNew);
}

bool BaseMath::TryBase2Dec(const std::string& value, const std::string& base, uint64_t limit, uint64_t& out) {
    if (value.empty() || base.size() < 2) return false;
    const uint64_t n = base.size();
    uint64_t result = 0;
    for (char c : value) {
        size_t digit = base.find(c);
        if (digit == std::string::npos) return false;
        // With ten digits, limit 100 and digit 5, the bound is 95 / 10 = 9: a result of 9 goes on
        // to 95, and 10 is refused.
        if (result > (limit - digit) / n) return false;  // result * n + digit would reach limit
        result = result * n + digit;
        if (result >= limit) return false;
    }
    out = result;
    return true;
}
