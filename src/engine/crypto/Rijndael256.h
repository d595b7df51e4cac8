#pragma once
// Rijndael with a 256-bit block and a 256-bit key (Nb = 8, Nk = 8, Nr = 14).
// This is the wide-block member of the Rijndael family, not AES: AES fixes the
// block at 128 bits, so no common library offers it and it is written here.
// Table-driven ("T-box") rounds; the tables are built at compile time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/crypto/Bytes.h"

namespace engine {

class Rijndael256 {
public:
    static constexpr std::size_t BlockSize = 32;
    static constexpr std::size_t KeySize = 32;
    static constexpr int Rounds = 14;

    explicit Rijndael256(std::span<const std::uint8_t, KeySize> key);
    ~Rijndael256();
    Rijndael256(const Rijndael256&) = delete;
    Rijndael256& operator=(const Rijndael256&) = delete;

    // One block; in and out may be the same buffer.
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

private:
    static constexpr std::size_t ScheduleWords = 8 * (Rounds + 1);
    std::array<std::uint32_t, ScheduleWords> encKeys_{};
    std::array<std::uint32_t, ScheduleWords> decKeys_{};  // equivalent inverse cipher
};

}  // namespace engine
