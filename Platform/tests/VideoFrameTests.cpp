#include "Platform/VideoFrame.h"

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Platform;
using TestSupport::ScratchFolder;

namespace {

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A testsrc clip; a rotation is written into the container's display matrix by a second, copying pass.
std::filesystem::path clip(const ScratchFolder& folder, const std::string& name, const std::string& options, int rotation = 0)
{
    const auto path = folder / name;
    const auto encoded = rotation ? folder / ("unturned-" + name) : path;
    if (!run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x90:rate=10 -frames:v 3 -pix_fmt yuv420p " + options + " '" + encoded.string() + "'"))
        return {};
    if (rotation && !run("ffmpeg -nostdin -v error -y -i '" + encoded.string() + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(rotation) + " '" + path.string() + "'"))
        return {};
    return path;
}

int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift : { 24, 16, 8 })
        largest = std::max(largest, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return largest;
}

}

TEST(VideoFrame, TheFirstFrameTurnedAsShownAndBounded)
{
    ScratchFolder folder;
    struct Row {
        const char* name;
        int rotation;
        int maximumSide;
        int width, height;
    };
    const Row rows[] = {
        { "plain.mp4", 0, 0, 160, 90 },
        { "bounded.mp4", 0, 80, 80, 45 },
        { "never-enlarged.mkv", 0, 1000, 160, 90 },
        { "quarter.mov", 90, 0, 90, 160 },
        { "quarter-bounded.mov", 270, 40, 23, 40 },
        { "half.mp4", 180, 0, 160, 90 },
        { "webm.webm", 0, 0, 160, 90 },
        { "avi.avi", 0, 0, 160, 90 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = clip(folder, row.name, "", row.rotation);
        ASSERT_FALSE(file.empty()) << "ffmpeg made no clip";
        const Image frame = VideoFrame::firstFrame(URL::fileURL(file), row.maximumSide);
        EXPECT_EQ(frame.pixelWidth(), row.width);
        EXPECT_EQ(frame.pixelHeight(), row.height);
    }
}

TEST(VideoFrame, TurnedAsFFmpegShowsIt)
{
    ScratchFolder folder;
    for (int rotation : { 90, 180, 270 }) {
        SCOPED_TRACE(rotation);
        const auto turned = clip(folder, "turned-" + std::to_string(rotation) + ".mov", "", rotation);
        ASSERT_FALSE(turned.empty());
        // ffmpeg turns by the display matrix on its own.
        const auto reference = folder / ("reference-" + std::to_string(rotation) + ".png");
        ASSERT_TRUE(run("ffmpeg -nostdin -v error -y -i '" + turned.string() + "' -frames:v 1 '" + reference.string() + "'"));
        const auto shown = Image::fromData(dataFromString(TestSupport::readFile(reference)));
        ASSERT_TRUE(shown);
        const Image frame = VideoFrame::firstFrame(URL::fileURL(turned));
        ASSERT_EQ(frame.pixelWidth(), shown->pixelWidth());
        ASSERT_EQ(frame.pixelHeight(), shown->pixelHeight());
        for (auto [x, y] : { std::pair { 5, 5 }, std::pair { frame.pixelWidth() - 6, 5 }, std::pair { 5, frame.pixelHeight() - 6 } })
            EXPECT_LE(channelDistance(frame.pixel(x, y), shown->pixel(x, y)), 24) << x << "," << y;
    }
}

TEST(VideoFrame, RefusesWhatIsNoSupportedVideo)
{
    ScratchFolder folder;
    const auto text = folder.write("notes.mp4", "no video here");
    const auto mp4 = clip(folder, "inner.mp4", "");
    ASSERT_FALSE(mp4.empty());
    // A concatenation list would make the reader open other files.
    const auto list = folder.write("list.txt", "ffconcat version 1.0\nfile '" + mp4.string() + "'\n");
    const auto playlist = folder.write("list.m3u8", "#EXTM3U\n#EXTINF:1,\n" + mp4.string() + "\n");
    for (const auto& path : { text, list, playlist }) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_THROW(VideoFrame::firstFrame(URL::fileURL(path)), VideoError);
    }
    EXPECT_THROW(VideoFrame::firstFrame(*URL::parse("ftp://127.0.0.1/clip.mp4")), VideoError);
    EXPECT_THROW(VideoFrame::firstFrame(URL::fileURL(folder / "missing.mp4")), VideoError);
}
