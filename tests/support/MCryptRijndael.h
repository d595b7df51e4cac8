#pragma once
// libmcrypt's "rijndael-256" in CBC mode: the independent reference for our own
// Rijndael-256. libmcrypt pads nothing, so the helpers here pad for it.
#include <mcrypt.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace mcrypt_ref {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t Block = 32;

// CBC over whole blocks with a 32-byte key and iv.
inline Bytes Cbc(bool encrypt, const Bytes& key, const Bytes& iv, Bytes data) {
    MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>("cbc"), nullptr);
    if (td == MCRYPT_FAILED) throw std::runtime_error("libmcrypt has no rijndael-256/cbc");
    if (mcrypt_enc_get_block_size(td) != int(Block)) throw std::runtime_error("unexpected block size");
    Bytes k = key, v = iv;  // libmcrypt takes non-const pointers
    if (mcrypt_generic_init(td, k.data(), int(k.size()), v.data()) < 0) throw std::runtime_error("init failed");
    int rc = encrypt ? mcrypt_generic(td, data.data(), int(data.size()))
                     : mdecrypt_generic(td, data.data(), int(data.size()));
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    if (rc != 0) throw std::runtime_error("libmcrypt failed");
    return data;
}

inline Bytes Pkcs7Pad(Bytes data) {
    const std::size_t pad = Block - data.size() % Block;
    data.insert(data.end(), pad, static_cast<std::uint8_t>(pad));
    return data;
}

inline Bytes Random(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

}  // namespace mcrypt_ref
