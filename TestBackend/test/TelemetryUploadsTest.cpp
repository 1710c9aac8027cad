/*
 * Checks that the backend undoes the encoding the SDK applies to telemetry bodies, by sending all
 * 256 byte values through Worker::Latin1ToUtf8 and back, and that it refuses text this encoding
 * cannot produce.
 */
#include "TelemetryUploads.h"

#include "Protocol/Telemetry/TelemetryWorker.h"

#include "telemetry.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

using Worker = protocol::telemetry::TelemetryWorker<::telemetry::LogData, ::telemetry::StoreLogRecords>;

// The backend reads back every byte the SDK's upload body can carry, and only that form.
TEST(TelemetryUploadsTest, TheBodyReadsBackIntoTheBatchsBytes) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every.push_back(static_cast<char>(byte));
    }
    const std::string body = Worker::Latin1ToUtf8(every);
    // Bytes 0 to 127 stay single and 128 to 255 take two bytes each: 128 + 256 = 384.
    EXPECT_EQ(body.size(), 128u + 2 * 128u);
    EXPECT_EQ(body.substr(body.size() - 4), "\xC3\xBE\xC3\xBF");
    std::string bytes;
    ASSERT_TRUE(TelemetryUploads::Utf8ToLatin1(body, &bytes));
    EXPECT_EQ(bytes, every);

    struct Case {
        const char* name;
        std::string text;
    };
    // The last text is split into two literals because a hexadecimal escape takes in as many hex
    // digits as follow, and "A" would be one of them.
    for (const auto& c : std::vector<Case>{{"a character beyond U+00FF", "\xE2\x82\xAC"},
                                           {"a lone lead byte", "ok\xC3"},
                                           {"a lone continuation byte", "\x80"},
                                           {"a lead byte without continuation",
                                            "\xC2"
                                            "A"}}) {
        EXPECT_FALSE(TelemetryUploads::Utf8ToLatin1(c.text, &bytes)) << c.name;
    }
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
