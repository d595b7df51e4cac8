/*
 * Converts bytes to padded Base64 and back, three bytes to four symbols at a time. Decoding is
 * strict: a wrong length, a foreign character, misplaced padding or stray bits give nullopt
 * instead of partial output.
 */
#include "engine/crypto/Base64.h"

#include <array>

namespace engine {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time; -1 marks characters outside it.
constexpr std::array<std::int8_t, 256> MakeReverse() {
    std::array<std::int8_t, 256> r{};
    r.fill(-1);
    for (int i = 0; i < 64; ++i) r[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return r;
}
constexpr auto kReverse = MakeReverse();
}  // namespace

std::string Base64Encode(ByteView bytes) {
    std::string out;
    // Exact size, rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46, giving "TWFu".
        std::uint32_t v = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // A lone "M" gives 0x4D0000, so the symbols are 19 and 16 and the text is "TQ==".
        std::uint32_t v = std::uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= std::uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    // A non-empty text has at least four characters here, so looking two back stays in range.
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t symbols = last ? 4 - pad : 4;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::int8_t d = 0;
            if (k < symbols) {
                d = kReverse[static_cast<unsigned char>(text[i + k])];
                if (d < 0) return std::nullopt;  // also catches "=" before the end
            }
            // Padding shifts in zeros, so v holds 24 bits whatever the group.
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        // Bits the padding leaves unused must be zero.
        if (pad == 1 && last && (v & 0xff) != 0) return std::nullopt;
        // "TR==" gives 0x4D1000 and is refused, which leaves "TQ==" as the one spelling of that
        // byte.
        if (pad == 2 && last && (v & 0xffff) != 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (symbols > 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (symbols > 3) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace engine
