/*
 * Classifies a media address by its scheme and takes file paths or host and port back out of it.
 * Creation stores the text with a type, and the getters rely on that type to know how long a
 * prefix to cut off. One table of names serves parsing and printing alike.
 */
#include "Media/MediaUri.h"

#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <sstream>

namespace tavrin {
namespace media {
namespace {

constexpr const char* kSeparator = "://";

// Read in both directions, by ToStdString and TryFromString. A scheme added here is also
// recognized by TypeOf.
const std::pair<UriType, const char*> kTexts[] = {
    {UriType::unknown, "unknown"}, {UriType::https, "https"},         {UriType::file, "file"},
    {UriType::rtsps, "rtsps"},     {UriType::rtmps, "rtmps"},         {UriType::udp, "udp"},
    {UriType::tcp, "tcp"},         {UriType::mpegtstcp, "mpegtstcp"},
};

// The scheme in front of the first "://" when it is lower-case letters only (or nothing).
bool TryGetScheme(const std::string& text, std::string* scheme) {
    const size_t separator = text.find(kSeparator);
    if (separator == std::string::npos) {
        return false;
    }
    for (size_t index = 0; index < separator; ++index) {
        if (text[index] < 'a' || text[index] > 'z') {
            return false;
        }
    }
    *scheme = text.substr(0, separator);
    return true;
}

UriType TypeOf(const std::string& text) {
    std::string scheme;
    if (!TryGetScheme(text, &scheme)) {
        return UriType::unknown;
    }
    UriType type = UriType::unknown;
    // http, rtsp and rtmp are folded into their secure types.
    if (TryFromString(scheme.c_str(), &type) || TryFromString((scheme + "s").c_str(), &type)) {
        return type;
    }
    return UriType::unknown;
}

bool IsRegularFile(const std::string& path) {
    // With an error code, status does not throw for a path that cannot be examined; the result is
    // then simply not a regular file.
    boost::system::error_code error;
    return boost::filesystem::is_regular_file(boost::filesystem::status(path, error));
}

}  // namespace

// Text and type are not compared here. The getters cut a fixed prefix according to the type, so a
// caller must pass text that begins with it.
MediaUri::MediaUri(std::string text, UriType type) : text_(std::move(text)), type_(type) {}

void MediaUri::TryCreateMediaUri(const std::string& text, boost::optional<MediaUri>* uri) {
    if (text.empty()) {
        *uri = boost::none;
        return;
    }
    const UriType type = TypeOf(text);
    if (type == UriType::unknown && IsRegularFile(text)) {
        *uri = MediaUri(std::string("file") + kSeparator + text, UriType::file);
        return;
    }
    *uri = MediaUri(text, type);
}

// Reports success for every input; empty text shows up as an unset uri, which TryWriteUri turns
// back into an empty string.
bool MediaUri::TryReadUri(const std::string& text, boost::optional<MediaUri>* uri, std::string*) {
    TryCreateMediaUri(text, uri);
    return true;
}

bool MediaUri::TryWriteUri(const boost::optional<MediaUri>& uri, std::string* text, std::string*) {
    *text = uri ? uri->GetText() : std::string();
    return true;
}

boost::optional<std::string> MediaUri::TryGetUriFilePath() const {
    if (type_ != UriType::file) {
        return boost::none;
    }
    std::string path = text_.substr(std::strlen("file") + std::strlen(kSeparator));
    if (path.find(':') != std::string::npos && !path.empty() && path.front() == '/') {
        path.erase(0, 1);
    }
    return path;
}

boost::optional<std::pair<std::string, uint16_t>> MediaUri::TryGetUriMpegTsTcpHostAndPort() const {
    if (type_ != UriType::mpegtstcp) {
        return boost::none;
    }
    const std::string rest = text_.substr(std::strlen("mpegtstcp") + std::strlen(kSeparator));
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) {
        return boost::none;
    }
    const std::string portText = rest.substr(colon + 1);
    // Decimal digits after an optional plus sign, at most 65535; a minus sign is refused, not wrapped.
    size_t at = !portText.empty() && portText.front() == '+' ? 1 : 0;
    // Catches an empty port as well as a lone plus sign.
    if (at == portText.size()) {
        return boost::none;
    }
    uint32_t port = 0;
    for (; at < portText.size(); ++at) {
        const char c = portText[at];
        if (c < '0' || c > '9') {
            return boost::none;
        }
        port = port * 10 + static_cast<uint32_t>(c - '0');
        // Testing after each digit keeps the sum from overflowing: it never exceeds 65535 * 10 + 9
        // = 655359, however long the text is.
        if (port > 65535) {
            return boost::none;
        }
    }
    return std::make_pair(rest.substr(0, colon), static_cast<uint16_t>(port));
}

void MediaUri::Print(std::ostream* stream) const {
    *stream << text_;
}

std::ostream& operator<<(std::ostream& stream, const UriType& type) {
    return stream << ToStdString(type);
}

}  // namespace media

std::string ToStdString(const media::UriType& type) {
    for (const auto& entry : media::kTexts) {
        if (entry.first == type) {
            return entry.second;
        }
    }
    // Reached for values not in the table, which are printed as a number so that they can still be
    // told apart in a log.
    std::ostringstream text;
    text << "[Unknown tavrin::media::UriType=" << static_cast<uint32_t>(static_cast<uint64_t>(type)) << "]";
    return text.str();
}

template <>
bool TryFromString<media::UriType>(const char* text, media::UriType* value) {
    // Needs a non-null text and matches whole names, case included. On failure value is left
    // untouched, which lets TypeOf try a second spelling.
    for (const auto& entry : media::kTexts) {
        if (std::strcmp(text, entry.second) == 0) {
            *value = entry.first;
            return true;
        }
    }
    return false;
}

}  // namespace tavrin
