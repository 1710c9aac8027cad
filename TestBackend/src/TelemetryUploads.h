#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Poco {
namespace Net {
class HTTPServerRequest;
class HTTPServerResponse;
}  // namespace Net
}  // namespace Poco

namespace tavrin {
namespace testbackend {

// One POST to the telemetry endpoint as it arrived.
struct TelemetryUpload {
    std::string path;
    std::string contentType;
    // The body's bytes, still in the upload's UTF-8 form.
    std::string body;
    // The serialised batch read back from the body; empty when the body is not that form.
    std::string batch;
    // Records in the batch, or -1 when it did not parse.
    int records = -1;
};

// The telemetry endpoint: "POST /telemetry/logs" takes a StoreLogRecords batch, "POST /telemetry/metrics"
// a SubmitMetricRecords batch, each answered with status "ok" and the count of its records (400 when the
// batch does not parse). Keeps the latest uploads for the tests.
class TelemetryUploads {
public:
    static constexpr const char* kLogsPath = "/telemetry/logs";
    static constexpr const char* kMetricsPath = "/telemetry/metrics";

    explicit TelemetryUploads(size_t capacity) : capacity_(capacity) {}

    static bool Serves(const std::string& path) { return path == kLogsPath || path == kMetricsPath; }

    void Serve(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);

    // The latest uploads to the path, oldest first.
    std::vector<TelemetryUpload> GetUploads(const std::string& path) const;

    // Each UTF-8 character below U+0100 back to its one byte; false for any other text.
    static bool Utf8ToLatin1(const std::string& text, std::string* bytes);

private:
    const size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<TelemetryUpload> uploads_;
};

}  // namespace testbackend
}  // namespace tavrin
