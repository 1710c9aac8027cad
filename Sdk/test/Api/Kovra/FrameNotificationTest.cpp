#include "Sdk/Api/Kovra/FrameNotification.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <string>
#include <vector>

namespace {

using tavrin::kovra::MediaFormat;
using tavrin::media::NativeFrame;
using tavrin::media::NativeFrameHolder;
using tavrin::pipeline::MediaProtocol;

NativeFrame* FakeFrame(uintptr_t address) {
    return reinterpret_cast<NativeFrame*>(address);
}

// A render pipeline's notification for one frame: it converts when it can and records what was asked.
class RecordingNotification : public tavrin::media::INativeFrameNotification {
public:
    tavrin::pipeline::MediaType GetMediaType() const override { return tavrin::pipeline::MediaType::kVideo; }
    uint64_t GetIdentifier() const override { return 7; }

    void Read(const std::function<void(const NativeFrameHolder&)>& onFrame,
              const boost::optional<MediaProtocol>& desiredFormat) const override {
        readFormats.push_back(desiredFormat);
        if (convertible) {
            const NativeFrameHolder holder(FakeFrame(0x1000), [this](NativeFrame*) { ++releases; });
            onFrame(holder);
        } else {
            onFrame(NativeFrameHolder());
        }
    }

    void Write(const NativeFrameHolder& frame) const override {
        written.push_back(frame.IsEngaged() ? frame.GetFrame() : nullptr);
    }

    void Drop() const override { ++drops; }

    bool convertible = true;
    mutable std::vector<boost::optional<MediaProtocol>> readFormats;
    mutable std::vector<NativeFrame*> written;
    mutable int drops = 0;
    mutable int releases = 0;
};

TEST(FrameNotificationTest, ReadsInTheRequestedFormatOrInThePipelinesOwn) {
    RecordingNotification pipeline;
    const tavrin::sdk::api::kovra::FrameNotification notification(pipeline);
    std::vector<NativeFrame*> frames;
    const auto collect = [&frames](NativeFrame* frame) { frames.push_back(frame); };
    notification.Read(collect);
    notification.Read(MediaFormat::I420, collect);
    notification.Read(MediaFormat::NV12, collect);
    notification.Read(MediaFormat::ARGB, collect);
    const std::vector<boost::optional<MediaProtocol>> expected = {boost::none, MediaProtocol::kI420,
                                                                  MediaProtocol::kNv12, MediaProtocol::kArgb};
    EXPECT_EQ(pipeline.readFormats, expected);
    EXPECT_EQ(frames, std::vector<NativeFrame*>(4, FakeFrame(0x1000)));
    EXPECT_EQ(pipeline.releases, 4) << "each frame read is released by the pipeline's holder";

    pipeline.convertible = false;
    notification.Read(collect);
    EXPECT_EQ(frames.size(), 4u) << "a frame that cannot be converted is not handed over";
}

TEST(FrameNotificationTest, AnUnknownFormatThrowsBeforeAnythingIsRead) {
    RecordingNotification pipeline;
    const tavrin::sdk::api::kovra::FrameNotification notification(pipeline);
    bool called = false;
    try {
        notification.Read(static_cast<MediaFormat>(3), [&called](NativeFrame*) { called = true; });
        FAIL() << "no exception";
    } catch (const tavrin::system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Unable to map pipeline::MediaFormat value [3] to pipeline::MediaProtocol"),
                  std::string::npos);
    }
    EXPECT_FALSE(called);
    EXPECT_TRUE(pipeline.readFormats.empty());
}

TEST(FrameNotificationTest, WriteHandsOverTheApplicationsFrameWithoutTakingItAndDropForwards) {
    RecordingNotification pipeline;
    const tavrin::sdk::api::kovra::FrameNotification notification(pipeline);
    NativeFrame* const frame = FakeFrame(0x2000);
    notification.Write(frame);
    notification.Drop();
    EXPECT_EQ(pipeline.written, std::vector<NativeFrame*>({frame}));
    EXPECT_EQ(pipeline.drops, 1);
}

TEST(NativeFrameHolderTest, AnEngagedHolderReleasesItsFrameOnceWhereverItMoves) {
    std::vector<NativeFrame*> released;
    {
        NativeFrameHolder first(FakeFrame(0x10), [&released](NativeFrame* frame) { released.push_back(frame); });
        NativeFrameHolder moved(std::move(first));
        EXPECT_FALSE(first.IsEngaged());
        NativeFrameHolder assigned(FakeFrame(0x20), [&released](NativeFrame* frame) { released.push_back(frame); });
        assigned = std::move(moved);
        EXPECT_EQ(released, std::vector<NativeFrame*>({FakeFrame(0x20)}));
        const NativeFrameHolder withoutRelease(FakeFrame(0x30), nullptr);
    }
    EXPECT_EQ(released, std::vector<NativeFrame*>({FakeFrame(0x20), FakeFrame(0x10)}));
}

}  // namespace
