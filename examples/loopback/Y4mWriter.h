#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
struct NativeFrameImage;
}  // namespace apple
}  // namespace platform
}  // namespace media

namespace examples {

// Writes I420 pictures of one size to a YUV4MPEG2 file (what ffmpeg and most players read raw video
// from): the header, with the size and frame rate, before the first picture.
class Y4mWriter {
public:
    // Opens nothing yet; the file is made at the first picture.
    explicit Y4mWriter(std::string path);
    ~Y4mWriter();
    Y4mWriter(const Y4mWriter&) = delete;
    Y4mWriter& operator=(const Y4mWriter&) = delete;

    // Appends the picture; the first sets the size, and pictures of another size or layout are left out.
    // `frameMicroseconds` (the time between frames) gives the header's rate. False, with the reason in
    // *error, when the file cannot be written.
    bool TryWrite(const media::platform::apple::NativeFrameImage& image, int64_t frameMicroseconds, std::string* error);
    // Closes the file; false, with the reason in *error, when the last writes failed.
    bool TryClose(std::string* error);

    size_t GetWritten() const { return written_; }
    size_t GetLeftOut() const { return leftOut_; }

private:
    const std::string path_;
    FILE* file_ = nullptr;
    size_t width_ = 0;
    size_t height_ = 0;
    size_t written_ = 0;
    size_t leftOut_ = 0;
};

}  // namespace examples
}  // namespace tavrin
