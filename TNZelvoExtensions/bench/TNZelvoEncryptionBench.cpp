/*
 * Measures how fast 16 MiB are sealed and opened, and compares that with the bare AES-256-GCM
 * cipher from OpenSSL. The first two benchmarks go through the encryption class and share one key,
 * and opening works on an envelope sealed beforehand. Each reports bytes per second, plus the
 * fastest repetition as "min", which appears only when the run is repeated.
 */
#include "TNZelvoExtensions/TNZelvoEncryption.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

using namespace TNZelvoExtensions;

namespace {

const EncryptionKey key { "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "" };
// 16,777,216 bytes, which also fits the int length that EVP_EncryptUpdate takes.
constexpr std::size_t size = 16 << 20;

// On a shared machine the fastest repetition is the one least disturbed by others.
double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void BM_Seal16MiB(benchmark::State& state)
{
    Platform::Data plain(size, 0x5a);
    for (auto _ : state) {
        Platform::Data envelope = TNZelvoEncryption::encryptData(plain, key);
        benchmark::DoNotOptimize(envelope.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}
BENCHMARK(BM_Seal16MiB)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Open16MiB(benchmark::State& state)
{
    // Sealed once before the loop, so only decryption is timed.
    Platform::Data envelope = TNZelvoEncryption::encryptData(Platform::Data(size, 0x5a), key);
    for (auto _ : state) {
        Platform::Data plain = TNZelvoEncryption::decryptData(envelope, key);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}
BENCHMARK(BM_Open16MiB)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The cipher alone, sealing into a buffer allocated once: the ceiling the two above are measured against.
void BM_RawCipherSeal16MiB(benchmark::State& state)
{
    // The 28 extra bytes are 12 in front for a nonce and 16 behind for the tag.
    Platform::Data plain(size, 0x5a), out(size + 28);
    unsigned char keyBytes[32] = {}, nonce[12];
    // Fetched once, so the algorithm lookup is not timed.
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        // GCM must not see the same nonce twice under one key, so drawing a new one belongs to the
        // cost of each message.
        RAND_bytes(nonce, sizeof nonce);
        int written = 0;
        EVP_EncryptInit_ex2(context, cipher, keyBytes, nonce, nullptr);
        EVP_EncryptUpdate(context, out.data() + 12, &written, plain.data(), int(size));
        EVP_EncryptFinal_ex(context, out.data() + 12 + size, &written);
        // The tag exists only after the final call, which in GCM adds no ciphertext, so the tag
        // goes directly behind the data.
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, 16, out.data() + 12 + size);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}
BENCHMARK(BM_RawCipherSeal16MiB)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}
