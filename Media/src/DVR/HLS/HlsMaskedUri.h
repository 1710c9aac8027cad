/*
 * Copies a URI's text to a stream piece by piece, replacing the token values in its query on the
 * way, so no masked copy of the string is built.
 */
#pragma once

#include <ostream>
#include <string>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// A URI text for logs: the value of every "mirabondToken" query parameter is written as "...".
class HlsMaskedUri {
public:
    // Keeps a reference, so the string must outlive this object, as it does when this is a
    // temporary within one log statement.
    explicit HlsMaskedUri(const std::string& text) : text_(text) {}

    friend std::ostream& operator<<(std::ostream& stream, const HlsMaskedUri& uri) {
        static const std::string kKey = "mirabondToken=";
        const std::string& text = uri.text_;
        const size_t queryStart = text.find('?');
        size_t written = 0;
        size_t position = queryStart;
        while (position != std::string::npos && position < text.size()) {
            const size_t key = text.find(kKey, position);
            if (key == std::string::npos) {
                break;
            }
            // The search starts at the "?", so a match has at least one character before it. That
            // character tells the whole key from the tail of a longer one: "?xmirabondToken=1"
            // stays as it is.
            const char before = text[key - 1];
            const size_t valueStart = key + kKey.size();
            size_t valueEnd = text.find_first_of("&#", valueStart);
            if (valueEnd == std::string::npos) {
                valueEnd = text.size();
            }
            if (before == '?' || before == '&') {
                stream.write(text.data() + written, static_cast<std::streamsize>(valueStart - written));
                stream << "...";
                written = valueEnd;
            }
            position = valueEnd;
        }
        stream.write(text.data() + written, static_cast<std::streamsize>(text.size() - written));
        return stream;
    }

private:
    const std::string& text_;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
