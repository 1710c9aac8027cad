#pragma once

#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

namespace tavrin {
namespace media {

// What a source URI names, by its scheme.
enum class UriType : uint64_t {
    unknown = 0,
    https = 1,
    file = 2,
    rtsps = 3,
    rtmps = 4,
    udp = 5,
    tcp = 6,
    mpegtstcp = 7,
};

// Where a URI media source reads its media: a URI text and its type. A bare path of an existing
// regular file becomes a "file://" URI.
class MediaUri final : public system::IPrintable {
public:
    MediaUri(std::string text, UriType type);

    // An empty text gives no URI; any other text gives one, of type unknown when its scheme is unknown.
    static void TryCreateMediaUri(const std::string& text, boost::optional<MediaUri>* uri);
    // The option converters: reading and writing always succeed.
    static bool TryReadUri(const std::string& text, boost::optional<MediaUri>* uri, std::string* error);
    static bool TryWriteUri(const boost::optional<MediaUri>& uri, std::string* text, std::string* error);

    const std::string& GetText() const { return text_; }
    UriType GetType() const { return type_; }

    // The path of a file URI; a drive path after three slashes loses the third one.
    boost::optional<std::string> TryGetUriFilePath() const;
    // The host and port of an mpegtstcp URI; nothing without a colon or with a port that is not a
    // decimal number up to 65535.
    boost::optional<std::pair<std::string, uint16_t>> TryGetUriMpegTsTcpHostAndPort() const;

    void Print(std::ostream* stream) const override;

private:
    std::string text_;
    UriType type_;
};

std::ostream& operator<<(std::ostream& stream, const UriType& type);

}  // namespace media

std::string ToStdString(const media::UriType& type);

// The exact (case-sensitive) text of a type; false, and *value untouched, for any other text.
template <typename T>
bool TryFromString(const char* text, T* value);
template <>
bool TryFromString<media::UriType>(const char* text, media::UriType* value);

}  // namespace tavrin
