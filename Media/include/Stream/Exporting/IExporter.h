#pragma once

#include "Common/System/IPrintable.h"

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// Writes the payload data of an input stream to an existing named pipe, to one file, or to chunk
// files of a fixed media-time length. It publishes no stream.
class IExporter : public system::IPrintable {
public:
    struct Options {
        // When present the export goes to this pipe and the other fields are ignored.
        std::optional<std::string> pipeName;
        std::optional<std::string> outputPath;
        // The single file's name, or with a chunk duration the Boost.Format template of chunk names.
        std::optional<std::string> chunkFilename;
        std::optional<std::chrono::microseconds> chunkDuration;
    };

    ~IExporter() override = default;

    // The input stream's origin, looked up again; throws ProcessedStreamException when it is gone.
    virtual std::shared_ptr<webrtc::IStreamOrigin> GetInputStream() const = 0;
    virtual const Options& GetOptions() const = 0;
    virtual std::string GetLastChunkName() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IExporter::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
