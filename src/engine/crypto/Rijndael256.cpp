#include "engine/crypto/Rijndael256.h"

#include <openssl/crypto.h>

#include <cstring>

namespace engine {
namespace {

// The state is eight 32-bit columns; byte r of a column (row r) is its r-th
// byte in memory, so a column is loaded little-endian with row 0 lowest.
// ShiftRows for an 8-column block rotates rows 1, 2 and 3 by 1, 3 and 4 columns.
constexpr int Nb = 8;
constexpr int Nk = 8;
constexpr int Nr = Rijndael256::Rounds;
constexpr int C1 = 1, C2 = 3, C3 = 4;

constexpr std::uint8_t XTime(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

constexpr std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t p = 0;
    while (b) {
        if (b & 1) p ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return p;
}

constexpr std::uint8_t Rotl8(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::uint32_t Rotl32(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return std::uint32_t(b0) | (std::uint32_t(b1) << 8) | (std::uint32_t(b2) << 16) | (std::uint32_t(b3) << 24);
}

struct Tables {
    std::uint8_t sbox[256]{};
    std::uint8_t inv[256]{};
    std::uint32_t te[4][256]{};  // SubBytes + MixColumns, one table per row of origin
    std::uint32_t td[4][256]{};  // InvSubBytes + InvMixColumns
};

constexpr Tables MakeTables() {
    Tables t{};
    for (int x = 0; x < 256; ++x) {
        // Multiplicative inverse in GF(2^8) (0 maps to 0), then the affine map.
        std::uint8_t inverse = 0;
        for (int y = 1; y < 256 && x != 0; ++y) {
            if (GfMul(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) == 1) {
                inverse = static_cast<std::uint8_t>(y);
                break;
            }
        }
        std::uint8_t s = static_cast<std::uint8_t>(inverse ^ Rotl8(inverse, 1) ^ Rotl8(inverse, 2) ^
                                                   Rotl8(inverse, 3) ^ Rotl8(inverse, 4) ^ 0x63);
        t.sbox[x] = s;
        t.inv[s] = static_cast<std::uint8_t>(x);
    }
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = t.sbox[x];
        std::uint32_t e = Word(GfMul(s, 2), s, s, GfMul(s, 3));
        std::uint8_t i = t.inv[x];
        std::uint32_t d = Word(GfMul(i, 14), GfMul(i, 9), GfMul(i, 13), GfMul(i, 11));
        for (int r = 0; r < 4; ++r) {
            t.te[r][x] = r == 0 ? e : Rotl32(e, 8 * r);
            t.td[r][x] = r == 0 ? d : Rotl32(d, 8 * r);
        }
    }
    return t;
}

constexpr Tables kT = MakeTables();

static_assert(kT.sbox[0x00] == 0x63 && kT.sbox[0x53] == 0xed && kT.sbox[0xff] == 0x16);
static_assert(kT.inv[0x63] == 0x00 && kT.inv[0x16] == 0xff);

constexpr std::uint8_t B(std::uint32_t w, int row) { return static_cast<std::uint8_t>(w >> (8 * row)); }

std::uint32_t SubWord(std::uint32_t w) {
    return Word(kT.sbox[B(w, 0)], kT.sbox[B(w, 1)], kT.sbox[B(w, 2)], kT.sbox[B(w, 3)]);
}

std::uint32_t InvMixColumn(std::uint32_t w) {
    // td[r][inv^-1(x)] is InvMixColumns of byte x in row r.
    return kT.td[0][kT.sbox[B(w, 0)]] ^ kT.td[1][kT.sbox[B(w, 1)]] ^ kT.td[2][kT.sbox[B(w, 2)]] ^
           kT.td[3][kT.sbox[B(w, 3)]];
}

std::uint32_t Load(const std::uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }

void Store(std::uint32_t w, std::uint8_t* p) {
    p[0] = B(w, 0);
    p[1] = B(w, 1);
    p[2] = B(w, 2);
    p[3] = B(w, 3);
}

// Encryption takes row r of column j from column j + C_r, decryption
// (InvShiftRows) from column j - C_r.
template <bool Inverse>
constexpr int Shift(int c) {
    return Inverse ? Nb - c : c;
}

// One full round: SubBytes, ShiftRows and MixColumns through the tables, then AddRoundKey.
template <bool Inverse>
inline void Round(const std::uint32_t* s, std::uint32_t* t, const std::uint32_t* rk) {
    const auto& tab = Inverse ? kT.td : kT.te;
    constexpr int s1 = Shift<Inverse>(C1), s2 = Shift<Inverse>(C2), s3 = Shift<Inverse>(C3);
    for (int j = 0; j < Nb; ++j) {
        t[j] = tab[0][B(s[j], 0)] ^ tab[1][B(s[(j + s1) % Nb], 1)] ^ tab[2][B(s[(j + s2) % Nb], 2)] ^
               tab[3][B(s[(j + s3) % Nb], 3)] ^ rk[j];
    }
}

template <bool Inverse>
inline void FinalRound(const std::uint32_t* s, std::uint8_t* out, const std::uint32_t* rk) {
    const auto& box = Inverse ? kT.inv : kT.sbox;
    constexpr int s1 = Shift<Inverse>(C1), s2 = Shift<Inverse>(C2), s3 = Shift<Inverse>(C3);
    for (int j = 0; j < Nb; ++j) {
        std::uint32_t w = Word(box[B(s[j], 0)], box[B(s[(j + s1) % Nb], 1)], box[B(s[(j + s2) % Nb], 2)],
                               box[B(s[(j + s3) % Nb], 3)]);
        Store(w ^ rk[j], out + 4 * j);
    }
}

template <bool Inverse>
void Crypt(const std::uint32_t* keys, const std::uint8_t* in, std::uint8_t* out) {
    static_assert(Nr % 2 == 0, "rounds alternate between the two state buffers");
    std::uint32_t a[Nb], b[Nb];
    for (int j = 0; j < Nb; ++j) a[j] = Load(in + 4 * j) ^ keys[j];
    for (int r = 1; r < Nr - 1; r += 2) {
        Round<Inverse>(a, b, keys + Nb * r);
        Round<Inverse>(b, a, keys + Nb * (r + 1));
    }
    Round<Inverse>(a, b, keys + Nb * (Nr - 1));
    FinalRound<Inverse>(b, out, keys + Nb * Nr);
}

}  // namespace

Rijndael256::Rijndael256(std::span<const std::uint8_t, KeySize> key) {
    std::uint32_t* w = encKeys_.data();
    for (int i = 0; i < Nk; ++i) w[i] = Load(key.data() + 4 * i);
    std::uint8_t rcon = 1;
    for (std::size_t i = Nk; i < ScheduleWords; ++i) {
        std::uint32_t temp = w[i - 1];
        if (i % Nk == 0) {
            temp = SubWord((temp >> 8) | (temp << 24)) ^ rcon;  // RotWord, SubWord, Rcon
            rcon = XTime(rcon);
        } else if (i % Nk == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - Nk] ^ temp;
    }
    // Equivalent inverse cipher: round keys in reverse order, the inner ones
    // passed through InvMixColumns.
    for (int r = 0; r <= Nr; ++r) {
        for (int j = 0; j < Nb; ++j) {
            std::uint32_t k = encKeys_[Nb * (Nr - r) + j];
            decKeys_[Nb * r + j] = (r == 0 || r == Nr) ? k : InvMixColumn(k);
        }
    }
}

Rijndael256::~Rijndael256() {
    OPENSSL_cleanse(encKeys_.data(), sizeof(encKeys_));
    OPENSSL_cleanse(decKeys_.data(), sizeof(decKeys_));
}

void Rijndael256::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    Crypt<false>(encKeys_.data(), in, out);
}

void Rijndael256::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    Crypt<true>(decKeys_.data(), in, out);
}

}  // namespace engine
