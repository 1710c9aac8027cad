// A subscriber moved between content groups: the group of highest priority that is live, a failed
// group left at once, a returning group of higher priority taken back at its key frame, an
// insertion spliced in behind the last output and left when its content ends; across all of it the
// output's sequence numbers are contiguous, its time stamps and RTP time stamps run on as one
// timeline, every group change lands on a key frame and the group switched to is asked for one.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Media/Stream/Switching/Groups/GroupSwitchSynchronizerFactory.h"
#include "Media/Stream/Switching/Groups/GroupTimeStampCalculationStrategyFactory.h"
#include "MediaTest/ScriptedGroupInput.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Stream/Switching/Groups/GroupsStrategy.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {
namespace {

using pipeline::Payload;
using std::chrono::microseconds;

constexpr uint32_t kOutputSsrc = 4242;

using media::test::ScriptedGroupInput;

struct GroupSpec {
    Identifier id;
    GroupType type;
    // Key frames at frames congruent to this modulo 10.
    int keyFramePhase;
    // The group's own timeline: its media time stamp at frame 0, in seconds.
    int64_t timelineSeconds;
};

class GroupsStrategyTest : public testing::Test {
protected:
    void Build(const std::vector<GroupSpec>& specs) {
        const std::string section = "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\n";
        GroupsInputData input;
        input.sdp = streams_.Read(webrtc::test::StreamTestServices::SessionLines() + section);
        input.outputSsrc = kOutputSsrc;
        for (const GroupSpec& spec : specs) {
            auto group = std::make_unique<GroupContext>();
            group->groupId = spec.id;
            group->groupType = spec.type;
            auto scripted = std::make_shared<ScriptedGroupInput>(
                streams_.Read(webrtc::test::StreamTestServices::SessionLines() + section),
                streams_.eventHandlerFactory);
            inputs_[spec.id] = scripted;
            specs_[spec.id] = spec;
            group->groupInput = scripted;
            input.groupContexts.push_back(std::move(group));
        }
        const auto disposables = std::make_shared<disposable::DisposableFactory>();
        const auto observables = std::make_shared<observable::ObservableFactory>(
            std::make_shared<observable::ObservableUtilities>(disposables), disposables);
        GroupsStrategy::Services services;
        services.eventHandlerFactory = streams_.eventHandlerFactory;
        services.disposableFactory = streams_.disposableFactory;
        services.bufferFactory = buffers_;
        services.payloadFactory = std::make_shared<const pipeline::PayloadFactory>();
        services.timeProvider = clock_;
        services.rewriter = std::make_shared<const protocol::rtp::RenumberingPayloadRewriter>(buffers_);
        services.groupSwitchSynchronizerFactory = std::make_shared<GroupSwitchSynchronizerFactory>(
            observables, std::make_shared<GroupSwitchStateFactory>(), logger_);
        strategy_ = std::make_shared<GroupsStrategy>(
            input, services, std::make_shared<GroupTimeStampCalculationStrategyFactory>(logger_),
            std::set<system::BitsPerSecond>{}, logger_);
        strategy_->Initialize(false);
        registration_ = strategy_->RegisterRtpMessageHandler(
            [this](const std::shared_ptr<Payload>& payload) {
                std::lock_guard<std::mutex> lock(mutex_);
                outputs_.push_back(payload);
                return true;
            },
            "test");
    }

    // The group's packet of the frame: one per frame, 40 ms long; the data name group and frame.
    std::shared_ptr<Payload> Packet(Identifier id, int frame, bool endOfSegment = false, int64_t sent = -1) {
        const GroupSpec& spec = specs_.at(id);
        const uint8_t data[3] = {static_cast<uint8_t>(id), static_cast<uint8_t>(frame), 0x55};
        pipeline::rtp::RtpPayloadInfo info;
        info.type = 96;
        const int64_t timestamp = spec.timelineSeconds * 1000000 + static_cast<int64_t>(frame) * 40000;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(pipeline::MediaType::kRtp)
            .WithSequenceNumber(1000 * (id + 1) + static_cast<uint64_t>(sent < 0 ? frame : sent))
            .WithTimeStamp(microseconds(timestamp))
            .WithRtpTimeStamp(static_cast<uint64_t>(timestamp) * 9 / 100)
            .WithDuration(microseconds(40000))
            .WithFragMarker(frame % 10 == spec.keyFramePhase ? 7 : 3)
            .WithExtendedMarker(endOfSegment ? pipeline::ExtendedMediaMarker::kLastPacketInSegment
                                             : pipeline::ExtendedMediaMarker::kNone)
            .WithMediaData(memory::BufferUtilities::CreateBuffer2WithData(buffers_, data, sizeof(data)))
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
            .BuildPayload();
    }

    std::vector<std::vector<int>> Segments() const {
        std::vector<std::vector<int>> segments;
        for (const auto& payload : outputs_) {
            const auto bytes = tavrin::crypto::test::BytesOf(payload->GetBuffer2());
            const int group = bytes.at(0);
            const int frame = bytes.at(1);
            if (segments.empty() || segments.back()[0] != group) {
                EXPECT_EQ(payload->GetFragMarker() & 4, 4) << "a change of group at a key frame";
                segments.push_back({group, frame, frame});
            }
            segments.back()[2] = frame;
        }
        return segments;
    }

    // Contiguous sequence numbers from 65536, one strictly increasing timeline whose RTP time stamps
    // follow the media time stamps at 90 kHz, and the output SSRC.
    void ExpectOneContinuousOutput() const {
        ASSERT_FALSE(outputs_.empty());
        const Payload& first = *outputs_.front();
        for (size_t index = 0; index < outputs_.size(); ++index) {
            const Payload& payload = *outputs_[index];
            EXPECT_EQ(payload.GetSequenceNumber(), 65536 + index);
            EXPECT_EQ(payload.GetPayloadIdentifier(), pipeline::PayloadIdentifier(kOutputSsrc));
            EXPECT_EQ((payload.GetTimeStamp() - first.GetTimeStamp()).count() * 9 / 100,
                      static_cast<int64_t>(payload.GetRtpTimeStamp() - first.GetRtpTimeStamp()))
                << "output " << index;
            if (index > 0) {
                EXPECT_GT(payload.GetTimeStamp(), outputs_[index - 1]->GetTimeStamp()) << "output " << index;
            }
        }
    }

    webrtc::test::StreamTestServices streams_;
    const std::shared_ptr<const memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("Switching:Group", boost::none, false);
    std::map<Identifier, std::shared_ptr<ScriptedGroupInput>> inputs_;
    std::map<Identifier, GroupSpec> specs_;
    std::shared_ptr<GroupsStrategy> strategy_;
    std::unique_ptr<disposable::IDisposable> registration_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Payload>> outputs_;
};

// Groups: 0 an insertion with content of its own from frame 40 to 49 (its last packet ends the
// segment), 1 and 2 overlap groups on one content timeline, 1 silent from frame 20 to 29.
TEST_F(GroupsStrategyTest, SwitchScriptOverFailureReturnInsertionAndEndOfContent) {
    Build({{0, GroupType::kInsertion, 0, 500}, {1, GroupType::kOverlap, 0, 1000}, {2, GroupType::kOverlap, 5, 2000}});
    for (int frame = 0; frame < 60; ++frame) {
        if (frame >= 40 && frame < 50) {
            inputs_[0]->Raise(Packet(0, frame - 40, frame == 49));
        }
        if (frame < 20 || frame >= 30) {
            inputs_[1]->Raise(Packet(1, frame));
        }
        inputs_[2]->Raise(Packet(2, frame));
        clock_->Advance(microseconds(40000));
    }
    // 1 until it falls silent; 2 from its key frame once 1 has been silent over 200 ms; 1 back at
    // once at its key frame 30; the insertion from its first packet, spliced in behind frame 39,
    // until its end-of-segment packet; 1 again from its next key frame.
    EXPECT_EQ(Segments(),
              (std::vector<std::vector<int>>{{1, 0, 19}, {2, 25, 29}, {1, 30, 39}, {0, 0, 8}, {1, 50, 59}}));
    ExpectOneContinuousOutput();
    // The insertion's first packet directly behind the last output, one frame duration later.
    const auto it = std::find_if(outputs_.begin(), outputs_.end(), [](const std::shared_ptr<Payload>& payload) {
        return tavrin::crypto::test::BytesOf(payload->GetBuffer2()).at(0) == 0;
    });
    ASSERT_NE(it, outputs_.end());
    EXPECT_EQ(((*it)->GetTimeStamp() - (*(it - 1))->GetTimeStamp()).count(), 40000);
    EXPECT_EQ(inputs_[2]->keyFrameRequests.load(), 1);
    EXPECT_EQ(inputs_[1]->keyFrameRequests.load(), 2);
    EXPECT_EQ(inputs_[0]->keyFrameRequests.load(), 1);
    EXPECT_EQ(strategy_->GetCurrentGroupId(), 1u);
    EXPECT_EQ(strategy_->GetMode(), GroupsStrategy::Mode::kWorking);
}

// Group 1 announces the end of its content with a control payload and comes back at frame 25: the
// output moves to group 2 at once; group 1 is current again from frame 25, cleared at once, so group
// 2 stops there and group 1 starts at its first key frame, 30.
TEST_F(GroupsStrategyTest, EndOfStreamLeavesTheGroupUntilItDeliversAgain) {
    Build({{1, GroupType::kOverlap, 0, 1000}, {2, GroupType::kOverlap, 0, 2000}});
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 10) {
            pipeline::PayloadBuilder builder;
            inputs_[1]->Raise(builder.WithMediaType(pipeline::MediaType::kControl)
                                  .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
                                      pipeline::control::ControlPayloadType::kEndOfStream)))
                                  .BuildPayload());
        }
        if (frame < 10 || frame >= 25) {
            inputs_[1]->Raise(Packet(1, frame));
        }
        inputs_[2]->Raise(Packet(2, frame));
        clock_->Advance(microseconds(40000));
    }
    EXPECT_EQ(Segments(), (std::vector<std::vector<int>>{{1, 0, 9}, {2, 10, 24}, {1, 30, 39}}));
    ExpectOneContinuousOutput();
    EXPECT_EQ(inputs_[2]->keyFrameRequests.load(), 1);
    EXPECT_EQ(inputs_[1]->keyFrameRequests.load(), 1);
}

// The output's sender reports come from the current group only, once something was put out, each
// group's moved by the difference between the output's base and that group's first report.
TEST_F(GroupsStrategyTest, SenderReportsFollowTheCurrentGroupOnOneClock) {
    Build({{1, GroupType::kOverlap, 0, 1000}, {2, GroupType::kOverlap, 0, 2000}});
    std::vector<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> reports;
    auto registration = strategy_->RegisterSenderReportHandler(
        [&](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            reports.push_back(report);
            return true;
        });
    inputs_[1]->RaiseReport(1000000, 90000);
    EXPECT_TRUE(reports.empty()) << "nothing put out yet";
    inputs_[1]->Raise(Packet(1, 0));
    inputs_[2]->Raise(Packet(2, 0));
    inputs_[2]->RaiseReport(5000000, 180000);  // group 2's first report; 2 is not current
    inputs_[1]->RaiseReport(1100000, 99000);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetSenderSsrc().ssrcIdentifier, kOutputSsrc);
    EXPECT_EQ(reports[0]->GetSenderInfo().ntpTimestamp, 1100000u) << "the base is group 1's first report";
    EXPECT_EQ(reports[0]->GetSenderInfo().rtpTimestamp, 99000u);
    EXPECT_EQ(reports[0]->GetSenderInfo().sendersPacketCount, 0u);
    // Group 1 silent over 200 ms: group 2 becomes current.
    for (int frame = 1; frame < 20; ++frame) {
        clock_->Advance(microseconds(40000));
        inputs_[2]->Raise(Packet(2, frame));
    }
    ASSERT_EQ(strategy_->GetCurrentGroupId(), 2u);
    inputs_[1]->RaiseReport(1200000, 108000);
    inputs_[2]->RaiseReport(5300000, 207000);
    ASSERT_EQ(reports.size(), 2u) << "only the current group's report";
    EXPECT_EQ(reports[1]->GetSenderInfo().ntpTimestamp, 1000000u + 5300000u - 5000000u);
    EXPECT_EQ(reports[1]->GetSenderInfo().rtpTimestamp, 90000u + 207000u - 180000u);
}

TEST_F(GroupsStrategyTest, AnInsertionCannotOpenTheOutput) {
    Build({{0, GroupType::kInsertion, 0, 500}, {1, GroupType::kOverlap, 0, 1000}});
    for (int frame = 0; frame < 5; ++frame) {
        inputs_[0]->Raise(Packet(0, frame));
        clock_->Advance(microseconds(40000));
    }
    EXPECT_TRUE(outputs_.empty()) << "discarded before anything was put out";
    for (int frame = 0; frame < 3; ++frame) {
        inputs_[1]->Raise(Packet(1, frame));
        clock_->Advance(microseconds(40000));
    }
    EXPECT_EQ(Segments(), (std::vector<std::vector<int>>{{1, 0, 2}}));
}

// Each group on a thread of its own, as group inputs deliver; one switch back and forth after another.
TEST_F(GroupsStrategyTest, GroupsDeliveringOnTheirOwnThreads) {
    Build({{1, GroupType::kOverlap, 0, 1000}, {2, GroupType::kOverlap, 0, 2000}});
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (const Identifier id : {1u, 2u}) {
        threads.emplace_back([this, id, &go] {
            while (!go.load()) {
            }
            // Numbered by what was sent, so that a pause is no loss the output would have to show.
            int64_t sent = 0;
            for (int frame = 0; frame < 500; ++frame) {
                if (id == 1 && (frame / 50) % 2 == 1) {
                    continue;  // group 1 comes and goes
                }
                inputs_[id]->Raise(Packet(id, frame, false, sent++));
                if (id == 2) {
                    clock_->Advance(microseconds(40000));
                }
                std::this_thread::yield();
            }
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_FALSE(outputs_.empty());
    // Payloads of the two groups' calls may interleave in any order; the numbers stay one sequence.
    std::vector<uint64_t> numbers;
    for (const auto& payload : outputs_) {
        numbers.push_back(payload->GetSequenceNumber());
    }
    std::sort(numbers.begin(), numbers.end());
    for (size_t index = 0; index < numbers.size(); ++index) {
        EXPECT_EQ(numbers[index], 65536 + index);
    }
}

}  // namespace
}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
