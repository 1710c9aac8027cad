/*
 * Wraps two recording devices in logging decorators that share one logger, and sends the same
 * payloads through both. The recorders show that each payload is forwarded in order, and the
 * captured log shows that each decorator writes a line for its first render only.
 */
#include "Media/LoggingRenderDevice.h"

#include "CommonTest/CapturingLogSink.h"

#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

// The class name and its namespace are part of the log text expected below, so renaming or moving
// it breaks that check.
class RecordingRenderDevice final : public IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        rendered.push_back(payload->GetSequenceNumber());
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::vector<uint64_t> rendered;
};

TEST(LoggingRenderDeviceTest, LogsTheFirstRenderOnceAndForwardsEveryPayload) {
    tavrin::test::CapturingLogSink log;
    const auto logger = std::make_shared<logging::Logger>("RenderDeviceTest", boost::none, false);
    const auto first = std::make_shared<RecordingRenderDevice>();
    const auto second = std::make_shared<RecordingRenderDevice>();
    // Two decorators on one logger show that the once-only rule belongs to each decorator, not to
    // the logger or the process.
    LoggingRenderDevice a(first, logger);
    LoggingRenderDevice b(second, logger);
    for (uint64_t sequenceNumber : {7, 8, 9}) {
        pipeline::PayloadBuilder builder;
        const auto payload = builder.WithMediaType(pipeline::MediaType::kVideo)
                                 .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
                                 .WithSequenceNumber(sequenceNumber)
                                 .BuildPayload();
        a.Render(payload);
        b.Render(payload);
    }
    EXPECT_EQ(first->rendered, (std::vector<uint64_t>{7, 8, 9}));
    EXPECT_EQ(second->rendered, (std::vector<uint64_t>{7, 8, 9}));
    size_t lines = 0;
    for (const auto& line : log.Lines()) {
        if (line.message.find("]: Render [") != std::string::npos) {
            ++lines;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // check.
            EXPECT_EQ(line.message.rfind("On thread [", 0), 0u) << line.message;
            EXPECT_NE(line.message.find("renderDevice=tavrin::media::(anonymous namespace)::RecordingRenderDevice]"),
                      std::string::npos)
                << line.message;
        }
    }
    // Six renders, three through each decorator, leave two lines.
    EXPECT_EQ(lines, 2u);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
