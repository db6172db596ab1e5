#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace QZDroplex {

/// The samples of an AIFF or AIFF-C file of 16-bit linear PCM (compression "NONE" or "sowt").
struct AiffAudio {
    int channels = 0;
    double sampleRate = 0;
    /// Interleaved, in the machine's byte order.
    std::vector<std::int16_t> samples;

    double duration() const { return channels && sampleRate > 0 ? double(samples.size() / channels) / sampleRate : 0; }

    /// Absent for anything else: another form, sample size or compression, or chunks that run past the end.
    static std::optional<AiffAudio> decode(std::string_view bytes);
};

}
