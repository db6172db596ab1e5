#pragma once

#include "Platform/Image.h"
#include "Platform/URL.h"

#include <stdexcept>

namespace Platform {

class VideoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reading frames of videos with libavformat and libavcodec. Only these containers are opened: MP4 and
/// QuickTime, Matroska and WebM, AVI; a playlist or concatenation format, which could send the reader to
/// other files or hosts, never is. A file URL is opened with the file protocol alone, an http or https URL
/// with http, https, tcp and tls alone (certificates verified against the system's authorities and
/// ZELVO_EXTRA_CA_FILE). Blocks the calling thread; any thread.
class VideoFrame {
public:
    VideoFrame() = delete;

    /// The first frame (time 0) of the video's best video stream, the display matrix (rotation, mirroring)
    /// and the pixel aspect applied, fitted inside maximumSide x maximumSide when maximumSide > 0 (never
    /// enlarged). A remote video is given `timeout` seconds in all. Throws VideoError with a description
    /// (unsupported scheme, unreadable or refused container, no video stream, no decodable frame, time-out).
    static Image firstFrame(const URL& url, int maximumSide = 0, double timeout = 30);
};

}
