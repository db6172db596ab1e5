#include "Platform/UUID.h"

#include <array>
#include <atomic>
#include <cstring>
#include <openssl/rand.h>
#include <pthread.h>
#include <stdexcept>

namespace Platform {

namespace {

// OpenSSL's generator (seeded by the kernel, one per thread): a block costs a sixth of what the kernel's own
// source takes to fill it, which was a few per cent of a page conversion.
void fillRandom(std::uint8_t* bytes, std::size_t size)
{
    if (RAND_bytes(bytes, static_cast<int>(size)) != 1)
        throw std::runtime_error("UUID: the random source failed");
}

// Bumped in a forked child, so that no thread there hands out bytes its parent also holds.
std::atomic<std::uint64_t> forkGeneration { 0 };

// Random bytes fetched a block at a time per thread: one call per 256 identifiers instead of one each
// (conversions make one per node). Bytes are used once and the block is refilled after a fork.
struct RandomBlock {
    std::array<std::uint8_t, 4096> bytes {};
    std::size_t used = bytes.size();
    std::uint64_t generation = 0;

    void take(std::uint8_t* out, std::size_t size)
    {
        static const bool registered = [] {
            pthread_atfork(nullptr, nullptr, [] { forkGeneration.fetch_add(1, std::memory_order_relaxed); });
            return true;
        }();
        (void)registered;
        std::uint64_t current = forkGeneration.load(std::memory_order_relaxed);
        if (used + size > bytes.size() || generation != current) {
            fillRandom(bytes.data(), bytes.size());
            used = 0;
            generation = current;
        }
        std::memcpy(out, bytes.data() + used, size);
        std::memset(bytes.data() + used, 0, size);
        used += size;
    }
};

}

UUID UUID::random()
{
    thread_local RandomBlock block;
    Bytes bytes;
    block.take(bytes.data(), bytes.size());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return UUID(bytes);
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}

std::optional<UUID> UUID::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0 || isHyphenPosition(i + 1))
            return std::nullopt;
        bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const
{
    std::string text(36, '-');
    writeText(text.data());
    return text;
}

void UUID::writeText(char* out, char separator) const
{
    // Each byte's two digits from a table, at its place between the separators: every context and node makes
    // one, and a character at a time cost more than drawing the bytes.
    static constexpr auto digitPairs = [] {
        constexpr char digits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> pairs {};
        for (std::size_t byte = 0; byte < pairs.size(); ++byte)
            pairs[byte] = { digits[byte >> 4], digits[byte & 0x0F] };
        return pairs;
    }();
    static constexpr std::uint8_t places[16] = { 0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34 };
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        std::memcpy(out + places[i], digitPairs[bytes_[i]].data(), 2);
    for (std::size_t at : { 8, 13, 18, 23 })
        out[at] = separator;
}

}
