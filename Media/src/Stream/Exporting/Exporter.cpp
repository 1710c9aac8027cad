/*
 * Implements the handle on a running export: it prints the options and finds the input stream on
 * demand. The handle keeps the stream manager and the subscription but not the input's origin, so
 * once the manager no longer knows the stream, GetInputStream() throws.
 */
#include "Stream/Exporting/Exporter.h"

#include "ProcessedStreamThrow.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

// Serves the options whose values can be streamed directly. The chunk duration is printed
// separately, since std::chrono durations have no stream operator before C++20.
template <typename T>
void PrintExporterOption(std::ostream& stream, const std::optional<T>& value) {
    if (value) {
        stream << *value;
    } else {
        stream << "N/A";
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const IExporter::Options& options) {
    stream << "IExporter::Options[pipeName=";
    PrintExporterOption(stream, options.pipeName);
    stream << ", outputPath=";
    PrintExporterOption(stream, options.outputPath);
    stream << ", chunkFilename=";
    PrintExporterOption(stream, options.chunkFilename);
    stream << ", chunkDuration=";
    // Printed as a bare count with its unit: a chunk of two seconds shows as 2000000us.
    if (options.chunkDuration) {
        stream << options.chunkDuration->count() << "us";
    } else {
        stream << "N/A";
    }
    return stream << "]";
}

Exporter::Exporter(const std::shared_ptr<const webrtc::IStreamManager>& streamManager,
                   const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription, const Options& options)
    : streamManager_(streamManager), inputStreamSubscription_(inputStreamSubscription), options_(options) {}

void Exporter::Print(std::ostream* stream) const {
    *stream << "Exporter[options=" << options_ << ", inputStreamSubscription=" << *inputStreamSubscription_ << "]";
}

// Asks the manager anew on each call, using the subscription's stream ID. A failed lookup becomes
// an exception, so callers need not handle a "not found" result.
std::shared_ptr<webrtc::IStreamOrigin> Exporter::GetInputStream() const {
    const auto identifier = inputStreamSubscription_->GetStreamId();
    std::shared_ptr<webrtc::IStreamOrigin> origin;
    if (!streamManager_->TryGetStream(identifier, &origin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Couldn't get exporter input stream ID [" << identifier << "]");
    }
    return origin;
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
