#pragma once

// SipHash-1-3 over a byte stream, keyed once per process from the kernel's random source. Hashes of the
// compute cache live only in memory, so the key never leaves the process.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace TNElement::PropertyCompute::detail {

struct SipKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

/// The process's key, drawn on first use.
const SipKey& processSipKey();

class SipHasher {
public:
    SipHasher()
    {
        const SipKey& key = processSipKey();
        v0_ = 0x736f6d6570736575ULL ^ key.k0;
        v1_ = 0x646f72616e646f6dULL ^ key.k1;
        v2_ = 0x6c7967656e657261ULL ^ key.k0;
        v3_ = 0x7465646279746573ULL ^ key.k1;
    }

    void bytes(const void* data, std::size_t size)
    {
        const auto* in = static_cast<const unsigned char*>(data);
        length_ += size;
        if (pending_ > 0) {
            while (size > 0 && pending_ < 8) {
                tail_ |= static_cast<std::uint64_t>(*in++) << (8 * pending_++);
                --size;
            }
            if (pending_ < 8)
                return;
            compress(tail_);
            tail_ = 0;
            pending_ = 0;
        }
        while (size >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in, 8); // little-endian machines only, as the project targets
            compress(word);
            in += 8;
            size -= 8;
        }
        while (size > 0) {
            tail_ |= static_cast<std::uint64_t>(*in++) << (8 * pending_++);
            --size;
        }
    }

    void byte(std::uint8_t value) { bytes(&value, 1); }
    void boolean(bool value) { byte(value ? 1 : 0); }
    void u64(std::uint64_t value) { bytes(&value, 8); }
    void i64(std::int64_t value) { bytes(&value, 8); }
    /// The length, then the contents; canonically equivalent texts feed the same bytes.
    void text(std::string_view value);
    void optionalText(const std::optional<std::string>& value)
    {
        byte(value ? 1 : 0);
        if (value)
            text(*value);
    }

    std::uint64_t finish()
    {
        std::uint64_t last = (static_cast<std::uint64_t>(length_ & 0xff) << 56) | tail_;
        compress(last);
        v2_ ^= 0xff;
        round();
        round();
        round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

    void round()
    {
        v0_ += v1_;
        v1_ = rotl(v1_, 13);
        v1_ ^= v0_;
        v0_ = rotl(v0_, 32);
        v2_ += v3_;
        v3_ = rotl(v3_, 16);
        v3_ ^= v2_;
        v0_ += v3_;
        v3_ = rotl(v3_, 21);
        v3_ ^= v0_;
        v2_ += v1_;
        v1_ = rotl(v1_, 17);
        v1_ ^= v2_;
        v2_ = rotl(v2_, 32);
    }

    void compress(std::uint64_t word)
    {
        v3_ ^= word;
        round();
        v0_ ^= word;
    }

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;
    unsigned pending_ = 0;
    std::uint64_t length_ = 0;
};

}
