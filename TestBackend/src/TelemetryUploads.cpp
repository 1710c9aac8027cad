/*
 * Receives posted telemetry batches, keeps them for the tests and answers with the count of their
 * records. Serve reads the body, Utf8ToLatin1 undoes its UTF-8 form, and Answered parses the
 * resulting bytes and builds the answer. The upload is then queued under the mutex, parsed or not,
 * and the reply goes out last. GetUploads copies from the same queue, possibly on another thread.
 */
#include "TelemetryUploads.h"

#include "telemetry.pb.h"

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace testbackend {

namespace {

// The answer of both endpoints; the two answer messages share their layout.
template <typename Batch, typename Answer>
bool Answered(const std::string& batch, int* records, std::string* answer) {
    Batch message;
    // The count is written only after a successful parse, so a failed one leaves the upload's
    // records at -1.
    if (!message.ParseFromString(batch)) {
        return false;
    }
    *records = message.records_size();
    Answer reply;
    reply.set_status("ok");
    reply.set_recordcount(static_cast<uint64_t>(message.records_size()));
    *answer = reply.SerializeAsString();
    return true;
}

}  // namespace

bool TelemetryUploads::Utf8ToLatin1(const std::string& text, std::string* bytes) {
    bytes->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            bytes->push_back(text[i]);
            continue;
        }
        // Only the lead bytes C2 and C3 start characters from U+0080 to U+00FF; a lead byte with
        // nothing after it is refused too.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 == text.size()) {
            return false;
        }
        const auto next = static_cast<uint8_t>(text[++i]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        // The lead gives the top two bits, the continuation byte the low six: C3 A9 becomes 0xC0 |
        // 0x29 = 0xE9.
        bytes->push_back(static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F)));
    }
    return true;
}

void TelemetryUploads::Serve(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
    if (request.getMethod() != Poco::Net::HTTPRequest::HTTP_POST) {
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_METHOD_NOT_ALLOWED);
        response.setContentLength(0);
        response.send();
        return;
    }
    TelemetryUpload upload;
    upload.path = Poco::URI(request.getURI()).getPath();
    upload.contentType = request.getContentType();
    Poco::StreamCopier::copyToString(request.stream(), upload.body);

    std::string answer;
    bool parsed = Utf8ToLatin1(upload.body, &upload.batch);
    if (parsed) {
        // A path other than the logs one is read as a metrics batch, so the caller checks Serves
        // first.
        parsed = upload.path == kLogsPath
                     ? Answered<::telemetry::StoreLogRecords, ::telemetry::StoreLogRecordsResponse>(
                           upload.batch, &upload.records, &answer)
                     : Answered<::telemetry::SubmitMetricRecords, ::telemetry::SubmitMetricRecordsResponse>(
                           upload.batch, &upload.records, &answer);
    }
    {
        // Stored before the answer is sent, so a client that has its answer finds the upload in
        // GetUploads. The upload is moved away here; only the parse result and the answer are used
        // below.
        std::lock_guard<std::mutex> lock(mutex_);
        uploads_.push_back(std::move(upload));
        while (uploads_.size() > capacity_) {
            uploads_.pop_front();
        }
    }
    if (!parsed) {
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
        response.setContentLength(0);
        response.send();
        return;
    }
    response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_OK);
    response.setContentType("application/protobuf");
    response.setContentLength(static_cast<std::streamsize>(answer.size()));
    response.send() << answer;
}

std::vector<TelemetryUpload> TelemetryUploads::GetUploads(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TelemetryUpload> uploads;
    for (const auto& upload : uploads_) {
        if (upload.path == path) {
            uploads.push_back(upload);
        }
    }
    return uploads;
}

}  // namespace testbackend
}  // namespace tavrin
