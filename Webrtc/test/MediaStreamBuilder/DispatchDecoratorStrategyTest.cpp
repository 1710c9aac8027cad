/*
 * Checks which packets the RTCP and RTP dispatch decorators pass to the strategy they wrap. Each
 * table row is run through both decorators over an inner strategy that refuses the packet, counts
 * the call and lengthens the delay. A consulted inner strategy therefore shows in the result, the
 * count and the delay. A packet of another kind has to be let through with its delay untouched.
 */
#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "CommonTest/FragmentedBytes.h"
#include "Webrtc/RtcpDispatchDecoratorStrategy.h"
#include "Webrtc/RtpDispatchDecoratorStrategy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

class BytesPacket final : public network::IDispatchablePacket {
public:
    // An empty vector becomes a default Buffer2 without going through MakeFragmented, so the
    // "empty" row hands the decorators a packet with nothing to classify.
    explicit BytesPacket(const std::vector<uint8_t>& bytes)
        : buffer_(bytes.empty() ? memory::Buffer2() : tavrin::crypto::test::MakeFragmented({bytes})) {}
    const memory::Buffer2& GetFirstBuffer() const override { return buffer_; }
    uint64_t GetTotalSize() const override { return 0; }
    uint64_t GetSequenceNumber() const override { return 0; }
    environment::ITimeProvider::SteadyClockTimePoint GetLocalTimeStamp() const override { return {}; }
    void Dispatch() override {}

private:
    memory::Buffer2 buffer_;
};

// Drops every packet it sees and holds it back 7 ms.
class DroppingStrategy final : public network::IDispatchingStrategy {
public:
    void Print(std::ostream* stream) const override { *stream << "Dropping"; }
    bool ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>&,
                              std::chrono::microseconds* delay) override {
        ++seen;
        *delay += std::chrono::milliseconds(7);
        return false;
    }
    int seen = 0;
};

TEST(DispatchDecoratorStrategyTest, EachDecoratorHitsOnlyItsKindOfPacket) {
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        bool rtcp;
        bool rtp;
    };
    // 0x80 is version 2 in both RTP and RTCP, so the second byte decides: 0xC8 (200) and 0xC9
    // (201) are RTCP report types, while 0x60 is payload type 96 and 0xE0 is the same with the
    // marker bit. A lone 0x80 has no second byte and counts as RTP.
    const std::vector<Case> cases{
        {"sender report", {0x80, 0xC8, 0x00, 0x06}, true, false},
        {"receiver report", {0x80, 0xC9, 0x00, 0x01}, true, false},
        {"RTP", {0x80, 0x60, 0x00, 0x01}, false, true},
        {"RTP with marker", {0x80, 0xE0, 0x00, 0x01}, false, true},
        {"STUN", {0x00, 0x01, 0x00, 0x00}, false, false},
        {"DTLS", {22, 0xFE, 0xFD}, false, false},
        {"one RTP byte", {0x80}, false, true},
        {"empty", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto packet = std::make_shared<BytesPacket>(c.bytes);
        for (const bool rtcpDecorator : {true, false}) {
            const auto inner = std::make_shared<DroppingStrategy>();
            std::unique_ptr<network::IDispatchingStrategy> decorator;
            if (rtcpDecorator) {
                decorator = std::make_unique<RtcpDispatchDecoratorStrategy>(inner);
            } else {
                decorator = std::make_unique<RtpDispatchDecoratorStrategy>(inner);
            }
            const bool hit = rtcpDecorator ? c.rtcp : c.rtp;
            // Starting at 3 instead of 0 tells adding from overwriting: a hit gives 3 + 7000 =
            // 7003 microseconds, a miss leaves 3.
            std::chrono::microseconds delay(3);
            EXPECT_EQ(decorator->ShouldDispatchPacket(packet, &delay), !hit) << rtcpDecorator;
            EXPECT_EQ(inner->seen, hit ? 1 : 0);
            EXPECT_EQ(delay, hit ? std::chrono::microseconds(7003) : std::chrono::microseconds(3));
        }
    }
    std::ostringstream printed;
    RtcpDispatchDecoratorStrategy(std::make_shared<DroppingStrategy>()).Print(&printed);
    RtpDispatchDecoratorStrategy(std::make_shared<DroppingStrategy>()).Print(&printed);
    EXPECT_EQ(printed.str(), "RtcpDispatchDecoratorStrategy[Dropping]RtpDispatchDecoratorStrategy[Dropping]");
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
