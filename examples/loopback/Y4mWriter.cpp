/*
 * Turns a run of decoded pictures into one raw video file, picture by picture. The first
 * acceptable picture opens the file and fixes its size in the header; later ones append a frame
 * marker and their planes. Callers finish with TryClose to learn of a late write error, since the
 * destructor closes without reporting.
 */
#include "Y4mWriter.h"

#include "Media/Platform/Apple/NativeFrameImage.h"

#include <cerrno>
#include <cstring>

namespace tavrin {
namespace examples {

namespace {

constexpr uint32_t kY4mI420PixelFormat = 0x79343230;  // 'y420'

}  // namespace

Y4mWriter::Y4mWriter(std::string path) : path_(std::move(path)) {}

Y4mWriter::~Y4mWriter() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool Y4mWriter::TryWrite(const media::platform::apple::NativeFrameImage& image, int64_t frameMicroseconds,
                         std::string* error) {
    // I420: a full-size luma plane and two quarter-size chroma planes, rows without padding.
    const bool i420 = image.pixelFormat == kY4mI420PixelFormat && image.planes.size() == 3 && image.width > 0 &&
                      image.height > 0 && image.planes[0].bytes.size() == image.width * image.height;
    // The size is compared only once the file is open, as width_ and height_ are 0 before that.
    // After a 320x240 start, a 160x120 picture raises leftOut_ and still returns true.
    if (!i420 || (file_ != nullptr && (image.width != width_ || image.height != height_))) {
        ++leftOut_;
        return true;
    }
    if (file_ == nullptr) {
        file_ = std::fopen(path_.c_str(), "wb");
        if (file_ == nullptr) {
            *error = "cannot write " + path_ + ": " + std::strerror(errno);
            return false;
        }
        width_ = image.width;
        height_ = image.height;
        // The rate as frames per million microseconds; progressive, square pixels, chroma sited as JPEG does.
        const long long duration = frameMicroseconds > 0 ? frameMicroseconds : 66667;
        std::fprintf(file_, "YUV4MPEG2 W%zu H%zu F1000000:%lld Ip A1:1 C420jpeg\n", width_, height_, duration);
    }
    std::fputs("FRAME\n", file_);
    for (const auto& plane : image.planes) {
        std::fwrite(plane.bytes.data(), 1, plane.bytes.size(), file_);
    }
    if (std::ferror(file_)) {
        *error = "cannot write " + path_;
        return false;
    }
    ++written_;
    return true;
}

bool Y4mWriter::TryClose(std::string* error) {
    if (file_ == nullptr) {
        return true;
    }
    // Read before fclose, after which the stream may not be touched; fclose itself can fail while
    // flushing buffered bytes, so both results count.
    const bool failed = std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed || !closed) {
        *error = "cannot write " + path_;
        return false;
    }
    return true;
}

}  // namespace examples
}  // namespace tavrin
