#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// The lines of a playlist as views into its text. LF ends a line, and a CR before it is dropped
// (RFC 8216 section 4.1 allows either); a last line without LF is read too.
class HlsLineReader {
public:
    explicit HlsLineReader(const std::string& text) : text_(text) {}

    bool TryReadLine(std::string_view* line) {
        if (position_ >= text_.size()) {
            return false;
        }
        const size_t end = text_.find('\n', position_);
        const size_t stop = end == std::string_view::npos ? text_.size() : end;
        size_t length = stop - position_;
        if (length > 0 && text_[position_ + length - 1] == '\r') {
            --length;
        }
        *line = text_.substr(position_, length);
        position_ = end == std::string_view::npos ? text_.size() : end + 1;
        return true;
    }

private:
    const std::string_view text_;
    size_t position_ = 0;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
