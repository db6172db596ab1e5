/*
 * Turns the first decodable frame of a video, from a local file or an http(s) URL, into an RGBA
 * image within a size bound. firstFrame picks the protocol options by URL scheme, opens and probes
 * the container, then feeds packets to the decoder until a frame comes out. That frame is scaled
 * to square pixels and reoriented last, by what orientationOf reads from the stream. Input owns
 * the FFmpeg objects on the way, so a throw at a later stage still releases them, while Deadline
 * limits network reading.
 */
#include "Platform/VideoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

namespace Platform {

namespace {

// Containers only: no playlist (HLS, DASH), concatenation or image-sequence format can name other inputs.
constexpr const char* allowedContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi";

std::string averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(code, text, sizeof text);
    return text;
}

// gnutls reads one trust file when one is given: the system's authorities and the extra file are joined
// into one bundle, written once per process.
std::optional<std::string> extraTrustBundle()
{
    static std::once_flag once;
    static std::optional<std::string> bundle;
    // Concurrent first callers wait here until the bundle is written; later calls get the stored
    // result, even when that is nothing.
    std::call_once(once, [] {
        const char* extra = std::getenv("ZELVO_EXTRA_CA_FILE");
        if (!extra || !*extra)
            return;
        std::error_code error;
        auto path = std::filesystem::temp_directory_path(error) / ("zelvo-video-ca-" + std::to_string(getpid()) + ".pem");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const char* part : { "/etc/ssl/certs/ca-certificates.crt", extra }) {
            std::ifstream in(part, std::ios::binary);
            // The newline keeps one file's last line from running into the next file's first. A
            // part that gives no characters sets failbit on out, so a missing or empty file leaves
            // the bundle unset.
            out << in.rdbuf() << '\n';
        }
        if (out)
            bundle = path.string();
    });
    return bundle;
}

// expired has the signature of FFmpeg's interrupt callback and gets the Deadline through opaque; a
// result of 1 makes a blocking read or connect give up.
struct Deadline {
    std::chrono::steady_clock::time_point end;
    static int expired(void* opaque) { return std::chrono::steady_clock::now() > static_cast<Deadline*>(opaque)->end ? 1 : 0; }
};

// Each free function accepts a pointer that is still null, so the destructor works however far the
// setup got. A copy would free the same objects twice.
struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~Input()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Quarter turns clockwise (0-3) and a horizontal mirror, read from the stream's display matrix.
struct Orientation {
    int quarterTurns = 0;
    bool mirrored = false;
};

Orientation orientationOf(const AVStream* stream)
{
    Orientation orientation;
    const auto* matrix = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return orientation;
    // The matrix's rotation is counter-clockwise; a negative determinant means a mirrored picture.
    const double determinant = double(matrix[0]) * matrix[4] - double(matrix[1]) * matrix[3];
    orientation.mirrored = determinant < 0;
    double degrees = av_display_rotation_get(matrix);
    if (std::isnan(degrees))
        return orientation;
    if (orientation.mirrored)
        degrees = -degrees;
    // Rounds to the nearest quarter turn and brings it into 0-3. For an unmirrored picture, -90
    // degrees gives 1, and 90 gives -1, which becomes (-1 + 4) % 4 = 3.
    const long turns = std::lround(-degrees / 90.0);
    orientation.quarterTurns = int(((turns % 4) + 4) % 4);
    return orientation;
}

// Expects tightly packed rows, four bytes a pixel. Each source pixel is mirrored first and then
// turned, an order that matters for odd turns, and is written to its place in a result of the same
// byte count.
std::vector<std::uint8_t> oriented(const std::vector<std::uint8_t>& rgba, int width, int height, Orientation orientation, int& outWidth, int& outHeight)
{
    const bool swaps = orientation.quarterTurns % 2 == 1;
    outWidth = swaps ? height : width;
    outHeight = swaps ? width : height;
    std::vector<std::uint8_t> result(rgba.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = orientation.mirrored ? width - 1 - x : x;
            int dx = 0, dy = 0;
            switch (orientation.quarterTurns) {
            case 0: dx = sx; dy = y; break;
            // In a picture 3 wide and 2 high, the top left pixel (0, 0) goes to (1, 0), the top
            // right of a result 2 wide and 3 high.
            case 1: dx = height - 1 - y; dy = sx; break;
            case 2: dx = width - 1 - sx; dy = height - 1 - y; break;
            default: dx = y; dy = width - 1 - sx; break;
            }
            std::copy_n(&rgba[(std::size_t(y) * width + x) * 4], 4, &result[(std::size_t(dy) * outWidth + dx) * 4]);
        }
    return result;
}

}

Image VideoFrame::firstFrame(const URL& url, int maximumSide, double timeout)
{
    std::string location;
    AVDictionary* options = nullptr;
    if (url.isFileURL()) {
        // The explicit protocol keeps a colon in the path from being read as the end of a protocol
        // name.
        location = "file:" + url.path();
        av_dict_set(&options, "protocol_whitelist", "file", 0);
    } else if (url.scheme() == "http" || url.scheme() == "https") {
        location = url.absoluteString();
        // The list also holds for redirects, so a remote address cannot lead to a local file.
        av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls", 0);
        av_dict_set(&options, "tls_verify", "1", 0);
        if (auto bundle = extraTrustBundle())
            av_dict_set(&options, "ca_file", bundle->c_str(), 0);
        av_dict_set(&options, "reconnect", "0", 0);
    } else {
        // No option has been set on this path, so there is no dictionary to free.
        throw VideoError("unsupported URL scheme \"" + url.scheme() + "\"");
    }
    av_dict_set(&options, "format_whitelist", allowedContainers, 0);

    Input input;
    // The timeout is in seconds: 2.5 becomes 2500 ms, and a negative one counts as 0.
    Deadline deadline { std::chrono::steady_clock::now() + std::chrono::milliseconds(std::int64_t(std::max(0.0, timeout) * 1000)) };
    // Allocated by hand because the interrupt callback must be in place before opening, which
    // already connects. If opening fails, FFmpeg frees the context and nulls the pointer, so Input
    // does not free it again.
    input.format = avformat_alloc_context();
    if (!input.format) {
        av_dict_free(&options);
        throw VideoError("out of memory");
    }
    if (!url.isFileURL())
        input.format->interrupt_callback = { &Deadline::expired, &deadline };
    int status = avformat_open_input(&input.format, location.c_str(), nullptr, &options);
    // Opening leaves the options it did not use in the dictionary, which is the caller's to free
    // on success and failure alike.
    av_dict_free(&options);
    if (status < 0)
        throw VideoError("cannot open the video: " + averror(status));
    if ((status = avformat_find_stream_info(input.format, nullptr)) < 0)
        throw VideoError("cannot read the video's streams: " + averror(status));
    const AVCodec* decoder = nullptr;
    const int streamIndex = av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder)
        throw VideoError("the file has no video stream that can be decoded");
    const AVStream* stream = input.format->streams[streamIndex];
    input.codec = avcodec_alloc_context3(decoder);
    if (!input.codec || avcodec_parameters_to_context(input.codec, stream->codecpar) < 0)
        throw VideoError("cannot set up the decoder");
    // Slice threads speed one frame up; frame threads would first fill a pipeline of frames.
    input.codec->thread_count = 0;
    input.codec->thread_type = FF_THREAD_SLICE;
    if ((status = avcodec_open2(input.codec, decoder, nullptr)) < 0)
        throw VideoError("cannot open the decoder: " + averror(status));

    input.packet = av_packet_alloc();
    input.frame = av_frame_alloc();
    bool decoded = false;
    bool draining = false;
    // The decoder is asked for a frame before each packet, as one packet may not be enough for a
    // frame. EAGAIN means it wants more input; any other error ends the loop.
    while (!decoded) {
        status = avcodec_receive_frame(input.codec, input.frame);
        if (status == 0) {
            decoded = true;
            break;
        }
        if (status == AVERROR_EOF || (status != AVERROR(EAGAIN)))
            break;
        if (draining)
            break;
        status = av_read_frame(input.format, input.packet);
        if (status < 0) {
            // End of file, a read error and an expired deadline all land here. The null packet
            // makes the decoder hand out frames it still holds back, so a very short video can
            // still give one.
            draining = true;
            avcodec_send_packet(input.codec, nullptr);
            continue;
        }
        if (input.packet->stream_index == streamIndex)
            avcodec_send_packet(input.codec, input.packet);
        av_packet_unref(input.packet);
    }
    if (!decoded)
        throw VideoError(Deadline::expired(&deadline) && !url.isFileURL() ? "timed out reading the video" : "no frame of the video could be decoded");

    const int codedWidth = input.frame->width;
    const int codedHeight = input.frame->height;
    if (codedWidth <= 0 || codedHeight <= 0)
        throw VideoError("the decoded frame has no size");
    double displayWidth = codedWidth;
    const AVRational aspect = input.frame->sample_aspect_ratio;
    // An unknown aspect (0) counts as square. With 1440x1080 coded pixels at 4:3, the display
    // width is 1440 * 4 / 3 = 1920.
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den)
        displayWidth = codedWidth * av_q2d(aspect);
    double displayHeight = codedHeight;
    const Orientation orientation = orientationOf(stream);
    // Turning keeps the longer side, so bounding before the turn bounds the shown picture.
    const double shownLonger = std::max(displayWidth, displayHeight);
    // Only shrinks, and a bound of 0 or less means none. 1920x1080 with a bound of 960 gives a
    // scale of 0.5, so 960x540.
    if (maximumSide > 0 && shownLonger > maximumSide) {
        const double scale = maximumSide / shownLonger;
        displayWidth *= scale;
        displayHeight *= scale;
    }
    // A very flat picture could round to 0: 4000x1 bounded to 100 has a height of 0.025, raised
    // here to 1.
    const int width = std::max(1, int(std::lround(displayWidth)));
    const int height = std::max(1, int(std::lround(displayHeight)));

    SwsContext* scaler = sws_getContext(codedWidth, codedHeight, AVPixelFormat(input.frame->format), width, height, AV_PIX_FMT_RGBA,
        SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler)
        throw VideoError("cannot convert the frame's pixel format");
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    std::uint8_t* planes[4] = { rgba.data(), nullptr, nullptr, nullptr };
    int strides[4] = { width * 4, 0, 0, 0 };
    sws_scale(scaler, input.frame->data, input.frame->linesize, 0, codedHeight, planes, strides);
    sws_freeContext(scaler);

    if (orientation.quarterTurns == 0 && !orientation.mirrored)
        return Image(width, height, std::move(rgba));
    int outWidth = 0, outHeight = 0;
    auto turned = oriented(rgba, width, height, orientation, outWidth, outHeight);
    return Image(outWidth, outHeight, std::move(turned));
}

}
