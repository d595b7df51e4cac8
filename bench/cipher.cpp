// bench-deps: profile engine_crypto
// The string cipher of the profile save and the local files, and its parts:
// the key derivation (run on every Encrypt and Decrypt) and the raw block cipher.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/crypto/Pbkdf2.h"
#include "engine/crypto/Rijndael256.h"
#include "engine/crypto/Rijndael256Cbc.h"
#include "core/Cipher.h"

namespace {
// Adds field entries until 24 or fewer characters remain; for i = 2 the entry is "field_2":15838,
// at 16 characters. The resize then makes the length exactly size, by padding with spaces or
// cutting the tail, and the fixed byte count in BM_CipherDecrypt4K relies on that.
std::string ProfileLikeText(std::size_t size) {
    std::string text = "{";
    for (int i = 0; text.size() + 24 < size; ++i) text += "\"field_" + std::to_string(i) + "\":" + std::to_string(i * 7919) + ",";
    text += "\"end\":true}";
    text.resize(size, ' ');
    return text;
}

void BM_CipherEncrypt4K(benchmark::State& state) {
    Cipher::SetPassPhrase("benchmark pass phrase");
    const std::string plain = ProfileLikeText(4096);
    for (auto _ : state) benchmark::DoNotOptimize(Cipher::Encrypt(plain));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_CipherEncrypt4K)->Unit(benchmark::kMillisecond);

void BM_CipherDecrypt4K(benchmark::State& state) {
    Cipher::SetPassPhrase("benchmark pass phrase");
    const std::string text = Cipher::Encrypt(ProfileLikeText(4096)).value();
    for (auto _ : state) benchmark::DoNotOptimize(Cipher::Decrypt(text));
    // Counts plaintext bytes, as the encrypt benchmark does, so the two rates compare directly
    // whatever length the ciphertext has.
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_CipherDecrypt4K)->Unit(benchmark::kMillisecond);

// The share of the two above that is the 1000-round PBKDF2-HMAC-SHA1.
void BM_KeyDerivation(benchmark::State& state) {
    // Salt and pass phrase stay fixed, so each iteration repeats the same derivation of 32 bytes,
    // the key length Rijndael256 takes below.
    const engine::Bytes salt(32, 0x5a);
    const std::string pass = "benchmark pass phrase";
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            engine::Pbkdf2HmacSha1(engine::AsBytes(pass), salt, Cipher::DerivationIterations, 32));
    }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);

// The fixed-extent spans below view 32 bytes through a raw pointer without checking the vector's
// size, so neither buffer may be shorter.
const engine::Bytes kKey(32, 0x11), kIv(32, 0x22);

void BM_Rijndael256EncryptBlocks(benchmark::State& state) {
    engine::Rijndael256 cipher(std::span<const std::uint8_t, 32>(kKey.data(), 32));
    engine::Bytes buf(64 * 1024, 0x33);
    for (auto _ : state) {
        // Works in place, so each iteration encrypts the previous one's output. 64 KiB is 2048
        // blocks of 32 bytes, with no remainder.
        for (std::size_t at = 0; at < buf.size(); at += 32) cipher.EncryptBlock(buf.data() + at, buf.data() + at);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buf.size()));
}
BENCHMARK(BM_Rijndael256EncryptBlocks);

void BM_Rijndael256DecryptBlocks(benchmark::State& state) {
    engine::Rijndael256 cipher(std::span<const std::uint8_t, 32>(kKey.data(), 32));
    engine::Bytes buf(64 * 1024, 0x33);
    for (auto _ : state) {
        for (std::size_t at = 0; at < buf.size(); at += 32) cipher.DecryptBlock(buf.data() + at, buf.data() + at);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buf.size()));
}
BENCHMARK(BM_Rijndael256DecryptBlocks);

void BM_Rijndael256CbcDecrypt64K(benchmark::State& state) {
    const auto key = std::span<const std::uint8_t, 32>(kKey.data(), 32);
    const auto iv = std::span<const std::uint8_t, 32>(kIv.data(), 32);
    const engine::Bytes text = engine::Rijndael256CbcEncrypt(key, iv, engine::Bytes(64 * 1024, 0x44));
    for (auto _ : state) benchmark::DoNotOptimize(engine::Rijndael256CbcDecrypt(key, iv, text));
    // The rate counts ciphertext, the input of the timed call, rather than the 64 KiB of
    // plaintext.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Rijndael256CbcDecrypt64K);

// Evaluated for its side effect during static initialisation, so the setting is made before the
// benchmarks run; the comma expression only supplies a value to store.
const bool kQuiet = (engine::Log::SetEchoToStderr(false), true);
}  // namespace
