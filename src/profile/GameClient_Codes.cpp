// GameClient's methods on one subject, kept apart from GameClient.cpp:
// Restore codes (an account id in a short, checkable form) and invitation codes
// (an account number in seven characters). Decoders accept only well-formed
// codes: anything else is "not a code", never a wrapped or overflowed number.
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/base/Assets.h"
#include "profile/BaseMath.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"
#include "engine/base/JsonDepth.h"

namespace {
// An empty checkAlphabet marks tables that were never filled: the decoders and ClientNoToInvID
// test it and refuse to work. The base and hex alphabets have usable defaults.
struct CodeTables {
    bool loaded = false;
    std::string base = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string hex = "0123456789abcdef";
    std::string checkAlphabet;
    std::array<int, 6> order{};
    std::array<int, 6> add{};
    std::array<std::array<int, 6>, 6> mix{};
    int checkAdd = 0;
    std::array<int, 6> checkWeights{};
};

CodeTables& Tables() {
    static CodeTables t;
    if (!t.loaded) {
        // The flag must be set before loading, because LoadCodeTables itself ends by calling
        // Tables(), which would otherwise load again without end.
        t.loaded = true;  // one attempt: a missing file is logged once
        std::string text;
        std::string error;
        if (!engine::ReadAssetText("codes.json", text) || !GameClient::LoadCodeTables(text, &error)) {
            TarvikDebug::LogError("GameClient: code tables unavailable " + error);
        }
    }
    return t;
}

// The % operator keeps the sign of its left side, so a negative remainder is moved up into 0..35:
// -1 becomes 35.
int Mod36(long long v) {
    long long m = v % 36;
    return int(m < 0 ? m + 36 : m);
}

// Inverse of u modulo 36 (u coprime with 36), or -1.
int Inverse36(int u) {
    // Trying every candidate is enough for so small a modulus. For u = 5 it returns 29, since 5 *
    // 29 = 145 = 4 * 36 + 1.
    for (int x = 1; x < 36; ++x)
        if ((u * x) % 36 == 1) return x;
    return -1;
}
}  // namespace

// Fills a local copy and installs it only after every check has passed, so a bad text leaves the
// tables in force unchanged. Missing keys and wrong types throw inside the try and come back as
// false with the message in error.
bool GameClient::LoadCodeTables(const std::string& json, std::string* error) {
    CodeTables t;
    t.loaded = true;
    try {
        if (!engine::JsonDepthWithin(json)) throw std::runtime_error("nested too deep");
        auto j = nlohmann::json::parse(json);
        auto& r = j.at("restore");
        t.base = r.at("base").get<std::string>();
        t.hex = r.at("hex").get<std::string>();
        t.checkAlphabet = r.at("check_alphabet").get<std::string>();
        auto& inv = j.at("invite");
        auto order = inv.at("order").get<std::vector<int>>();
        auto add = inv.at("add").get<std::vector<int>>();
        auto mix = inv.at("mix").get<std::vector<std::vector<int>>>();
        auto weights = inv.at("check_weights").get<std::vector<int>>();
        t.checkAdd = inv.at("check_add").get<int>();
        if (order.size() != 6 || add.size() != 6 || mix.size() != 6 || weights.size() != 6)
            throw std::runtime_error("invite tables need six entries each");
        std::array<bool, 6> seen{};
        for (int i = 0; i < 6; ++i) {
            // The range is tested before seen is indexed. A repeated entry would leave one digit
            // of the account number out of the code, and it could not be recovered.
            if (order[i] < 0 || order[i] > 5 || seen[order[i]]) throw std::runtime_error("invite order is not a permutation");
            seen[order[i]] = true;
            if (mix[i].size() != 6) throw std::runtime_error("invite mix rows need six entries");
            // InvID2ClientNo divides by the diagonal entry modulo 36, which is possible only when
            // it has an inverse.
            if (Inverse36(Mod36(mix[i][i])) < 0) throw std::runtime_error("invite mix diagonal must be coprime with 36");
            // Zeros above the diagonal let the decoder recover the digits one after another, each
            // from those already found.
            for (int k = i + 1; k < 6; ++k)
                if (mix[i][k] != 0) throw std::runtime_error("invite mix must be lower triangular");
            t.order[i] = order[i];
            t.add[i] = add[i];
            t.checkWeights[i] = weights[i];
            for (int k = 0; k < 6; ++k) t.mix[i][k] = mix[i][k];
        }
        if (t.base.size() != 36 || t.hex.size() != 16 || t.checkAlphabet.size() != 52)
            throw std::runtime_error("restore alphabets must have 36, 16 and 52 characters");
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    Tables() = t;
    return true;
}

// Weights each character by its position from 1, so swapping two different neighbours changes the
// sum. The last character is left out, which lets the same function make the check character over
// a placeholder and verify it in a finished code. For "ab0" the sum is 97 * 1 + 98 * 2 = 293, and
// with 52 characters index 33 is used.
char GameClient::MakeCRC(const std::string& inv) {
    const auto& alphabet = Tables().checkAlphabet;
    if (alphabet.empty() || inv.empty()) return '?';
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < inv.size(); ++i) sum += uint64_t(static_cast<unsigned char>(inv[i])) * (i + 1);
    return alphabet[sum % alphabet.size()];
}

std::string GameClient::IdToCode(const std::string& id, const std::string& strBase) {
    const auto& t = Tables();
    if (id.size() != 24) return "-";
    for (char c : id)
        if (t.hex.find(c) == std::string::npos) return "-";
    // Each half is twelve hex digits, 48 bits, so its value fits a 64-bit integer; the whole id
    // would not.
    std::string h1 = BaseMath::Base2Base(id.substr(0, 12), t.hex, strBase);
    std::string h2 = BaseMath::Base2Base(id.substr(12), t.hex, strBase);
    std::string body = h1 + "-" + h2;
    // The "0" only holds the place of the check character, which MakeCRC skips.
    return body + MakeCRC(body + "0");
}

std::string GameClient::CodeToId(const std::string& inv, const std::string& strBase, bool& ok) {
    const auto& t = Tables();
    // Cleared first, so each early return reports failure; it turns true only after both halves
    // have decoded.
    ok = false;
    if (inv.empty() || t.checkAlphabet.empty() || inv.back() != MakeCRC(inv)) return "-";
    std::string body = inv.substr(0, inv.size() - 1);
    size_t dash = body.find('-');
    // Exactly one dash must separate the halves.
    if (dash == std::string::npos || body.find('-', dash + 1) != std::string::npos) return "-";
    std::string out;
    for (const std::string& part : {body.substr(0, dash), body.substr(dash + 1)}) {
        uint64_t value = 0;
        // The limit passed is 2^48, one more than the largest value of twelve hex digits.
        if (!BaseMath::TryBase2Dec(part, strBase, uint64_t(1) << 48, value)) return "-";
        std::string h = BaseMath::Dec2Base(value, t.hex);
        // Leading zeros are put back so that each half is twelve digits again. The subtraction is
        // unsigned, so h must not be longer than twelve.
        out += std::string(12 - h.size(), '0') + h;
    }
    ok = true;
    return out;
}

std::string GameClient::IdToRes(const std::string& id) { return IdToCode(id, Tables().base); }

std::string GameClient::ResToId(const std::string& code, bool& ok) { return CodeToId(code, Tables().base, ok); }

int GameClient::PowerInt(int a, int p) {
    // Multiplies unsigned, where overflow wraps by definition instead of being undefined as for
    // int. An exponent of zero or less gives 1.
    uint32_t r = 1;
    for (int i = 0; i < p; ++i) r *= uint32_t(a);
    return int32_t(r);
}

// Maps '0'..'9' to 0..9 and 'a'..'z' to 10..35 ('a' is 97 - 87 = 10). Other characters give
// meaningless numbers, so callers must check and lower-case first.
int GameClient::CharToCode(char ch) {
    int c = static_cast<unsigned char>(ch);
    return c < 58 ? c - 48 : c - 87;
}

char GameClient::CodeToChar(int code) { return code < 10 ? char('0' + code) : char('a' + code - 10); }

std::string GameClient::ClientNoToInvID(int id) {
    const auto& t = Tables();
    if (id < 0 || t.checkAlphabet.empty()) return "-";
    std::array<int, 6> d{};
    int rest = id;
    // Splits the number into six base-36 digits, highest first: 37 becomes 0,0,0,0,1,1. The
    // largest int divided by 36^5 is 35, so the first digit stays in range too.
    for (int i = 0; i < 6; ++i) {
        int w = PowerInt(36, 5 - i);
        d[i] = rest / w;
        rest %= w;
    }
    std::array<int, 7> c{};
    long long check = t.checkAdd;
    for (int i = 0; i < 6; ++i) {
        long long v = t.add[i];
        // Code digit i mixes in only the digits at order[0] to order[i], the pattern the decoder
        // undoes in the same sequence.
        for (int j = 0; j <= i; ++j) v += (long long)t.mix[i][j] * d[t.order[j]];
        c[i] = Mod36(v);
        check += (long long)t.checkWeights[i] * c[i];
    }
    // The seventh digit is computed from the six encoded digits, not the original ones, so a
    // decoder can verify it before undoing the mix.
    c[6] = Mod36(check);
    std::string out;
    for (int v : c) out += CodeToChar(v);
    return out;
}

int GameClient::InvID2ClientNo(const std::string& invCode) {
    const auto& t = Tables();
    if (invCode.size() != 7 || t.checkAlphabet.empty()) return -1;
    std::array<int, 7> c{};
    for (int i = 0; i < 7; ++i) {
        // Upper-case input is accepted by folding it to lower case before the range test.
        char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(invCode[i])));
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z'))) return -1;
        c[i] = CharToCode(ch);
    }
    long long check = t.checkAdd;
    for (int i = 0; i < 6; ++i) check += (long long)t.checkWeights[i] * c[i];
    if (Mod36(check) != c[6]) return -1;
    std::array<int, 6> d{};
    for (int i = 0; i < 6; ++i) {
        long long known = t.add[i];
        // Sums the part of c[i] that comes from add and the digits found in earlier rounds, so the
        // loop must run upwards.
        for (int j = 0; j < i; ++j) known += (long long)t.mix[i][j] * d[t.order[j]];
        // Removes that part and multiplies by the inverse of the diagonal entry. With a diagonal
        // of 5, a known part of 3 and c[i] = 13, it gets 29 * 10 = 290, which is 2 modulo 36;
        // encoding 2 gives 3 + 5 * 2 = 13 again.
        d[t.order[i]] = Mod36((long long)Inverse36(Mod36(t.mix[i][i])) * Mod36(c[i] - known));
    }
    // Summed in 64 bits, so the range test below sees the true value.
    long long result = 0;
    for (int i = 0; i < 6; ++i) result = result * 36 + d[i];
    // Six base-36 digits reach 36^6 - 1, beyond a 32-bit account number.
    return result > INT32_MAX ? -1 : int(result);
}
