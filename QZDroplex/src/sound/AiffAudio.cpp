/*
 * Decodes AIFF and AIFF-C data held in memory into interleaved 16-bit samples. It walks the
 * chunks, takes the format from COMM and the position of the samples from SSND, and converts only
 * after the walk, so the two may come in either order. Each length is checked against the
 * remaining bytes before it is used.
 */
#include "sound/AiffAudio.h"

#include <cmath>
#include <cstring>

namespace QZDroplex {

namespace {

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    // Put together by shifts, so the result does not depend on the machine's byte order.
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::uint16_t bigEndian16(const unsigned char* bytes)
{
    return std::uint16_t(bytes[0] << 8 | bytes[1]);
}

// The 80-bit extended float of the COMM chunk.
double extended(const unsigned char* bytes)
{
    int exponent = (bytes[0] & 0x7f) << 8 | bytes[1];
    std::uint64_t mantissa = 0;
    for (int index = 2; index < 10; ++index)
        mantissa = mantissa << 8 | bytes[index];
    if (exponent == 0 && mantissa == 0)
        return 0;
    // The exponent is biased by 16383, and the mantissa has 63 bits after its leading one. For
    // 44100 the exponent is 16398 and the mantissa 44100 shifted left by 48; 16398 - 16383 - 63 is
    // -48, which undoes the shift.
    double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return bytes[0] & 0x80 ? -value : value;
}

}

std::optional<AiffAudio> AiffAudio::decode(std::string_view text)
{
    auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    if (size < 12 || std::memcmp(bytes, "FORM", 4) != 0)
        return std::nullopt;
    bool compressed = std::memcmp(bytes + 8, "AIFC", 4) == 0;
    if (!compressed && std::memcmp(bytes + 8, "AIFF", 4) != 0)
        return std::nullopt;

    AiffAudio audio;
    std::uint32_t frames = 0;
    bool littleEndian = false;
    bool haveCommon = false;
    const unsigned char* sound = nullptr;
    std::size_t soundSize = 0;
    for (std::size_t offset = 12; offset + 8 <= size;) {
        const unsigned char* chunk = bytes + offset;
        std::size_t length = bigEndian32(chunk + 4);
        // The loop condition guarantees the 8 header bytes, so this subtraction cannot wrap, as
        // adding a huge length to the offset might.
        if (length > size - offset - 8)
            return std::nullopt;
        const unsigned char* data = chunk + 8;
        if (std::memcmp(chunk, "COMM", 4) == 0) {
            // The compression type of AIFF-C follows the 18 common bytes and takes 4 more.
            if (length < 18 || (compressed && length < 22))
                return std::nullopt;
            audio.channels = bigEndian16(data);
            frames = bigEndian32(data + 2);
            int sampleSize = bigEndian16(data + 6);
            audio.sampleRate = extended(data + 8);
            if (compressed) {
                if (std::memcmp(data + 18, "sowt", 4) == 0)
                    littleEndian = true;
                else if (std::memcmp(data + 18, "NONE", 4) != 0 && std::memcmp(data + 18, "twos", 4) != 0)
                    return std::nullopt;
            }
            if (sampleSize != 16 || audio.channels < 1 || !(audio.sampleRate > 0) || !std::isfinite(audio.sampleRate))
                return std::nullopt;
            haveCommon = true;
        } else if (std::memcmp(chunk, "SSND", 4) == 0) {
            if (length < 8)
                return std::nullopt;
            // SSND starts with 8 bytes of its own, the first four of which say how far after them
            // the samples begin.
            std::size_t skip = bigEndian32(data);
            if (skip > length - 8)
                return std::nullopt;
            sound = data + 8 + skip;
            soundSize = length - 8 - skip;
        }
        // Chunks are padded to an even length: one of 5 bytes takes up 14 with header and padding.
        offset += 8 + length + (length & 1);
    }
    if (!haveCommon || !sound)
        return std::nullopt;

    // The smaller of the declared and the present amount counts, cut to whole frames. 100 stereo
    // frames with only 399 bytes give 199 samples, then 198.
    std::size_t count = std::min<std::size_t>(std::size_t(frames) * std::size_t(audio.channels), soundSize / 2);
    count -= count % std::size_t(audio.channels);
    audio.samples.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        const unsigned char* sample = sound + 2 * index;
        audio.samples[index] = std::int16_t(littleEndian ? sample[1] << 8 | sample[0] : sample[0] << 8 | sample[1]);
    }
    return audio;
}

}
