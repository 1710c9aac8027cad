/*
 * Checks the static StreamHelper queries that read SSRCs, labels, payload types, clock rates, bit
 * rates and origination out of a stream's SDP. Most tests write media sections as text and pass
 * them to StreamOf, which parses them and returns a stream that reports exactly that description.
 * The query under test then runs on this stream, and its result is compared, or its exception text
 * goes through ExpectFailure. The bit rate test instead builds the whole description itself and
 * uses a real origin from the factory. Two groups of queries stand out: some accept one or more
 * sections and read the first, others insist on exactly one.
 */
#include "Common/System/TavrinException.h"
#include "Webrtc/StreamHelper.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::sdp::SdpRtpPayloadType;
using ::testing::HasSubstr;

// Holds the service set and the parsed descriptions, and offers the two tools the tests share:
// StreamOf to turn SDP text into a stream, and ExpectFailure to check an exception by its message.
class StreamHelperTest : public ::testing::Test {
protected:
    // An origin over the session lines followed by the given sections (no stream check: the helper
    // is asked of descriptions the core would refuse too).
    std::shared_ptr<IStream> StreamOf(const std::string& sections) {
        // The factory gets a description without media, so the sections under test are not passed
        // through origin creation. They come in only through the wrapper below, which lets a test
        // use zero sections, two sections or an unknown media kind.
        auto stream = services_.streamFactory->CreateStreamOrigin(services_.NoMediaSdp());
        // The sections go straight after the session lines, so each must begin with its own m=
        // line and end with a line break. An empty string leaves a description with no section at
        // all.
        sdps_.push_back(services_.Read(StreamTestServices::SessionLines() + sections));
        return std::make_shared<FixedSdpStream>(stream, sdps_.back());
    }

    // Reports a fixed description and forwards nothing else: the helper only reads GetSdp.
    class FixedSdpStream : public IStreamOrigin {
    public:
        // Takes shared ownership of both the real origin and the description. GetSdp and SetSdp
        // work on the description held here; the other overrides pass their arguments on to the
        // real origin, so state, mute and listeners behave as they do there.
        FixedSdpStream(std::shared_ptr<IStreamOrigin> inner, std::shared_ptr<protocol::sdp::Sdp> sdp)
            : inner_(std::move(inner)), sdp_(std::move(sdp)) {}
        std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return sdp_; }
        void Print(std::ostream* stream) const override { inner_->Print(stream); }
        protocol::rtp::StreamIdentifier GetStreamId() const override { return inner_->GetStreamId(); }
        StreamStateType GetState() const override { return inner_->GetState(); }
        StreamMuteState GetMuteState() const override { return inner_->GetMuteState(); }
        void SetMuteState(const StreamMuteState& m) override { inner_->SetMuteState(m); }
        void Close() override { inner_->Close(); }
        void AddDisposable(std::unique_ptr<disposable::IDisposable> d) override { inner_->AddDisposable(std::move(d)); }
        std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
            const StreamListener<StreamStateType>& l) override {
            return inner_->RegisterOnStateChangeHandler(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
            const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& l) override {
            return inner_->RegisterSenderReportHandler(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
            const StreamListener<protocol::rtcp::KeyFrameRequest>& l) override {
            return inner_->RegisterKeyFrameRequestObserver(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
            const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& l) override {
            return inner_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
            const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& l) override {
            return inner_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
            const StreamListener<StreamMuteState>& l) override {
            return inner_->RegisterStreamMuteStateObserver(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterStreamDataStateChangeObserver(
            const StreamListener<StreamDataState>& l) override {
            return inner_->RegisterStreamDataStateChangeObserver(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
            const StreamListener<protocol::bitrate::BitRateOverride>& l) override {
            return inner_->RegisterBitRateOverrideObserver(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
            const StreamListener<protocol::rtp::NewFrame>& l) override {
            return inner_->RegisterNewFrameObserver(l);
        }
        void PublishTemporaryMaximumMediaStreamBitRate(
            const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& r) override {
            inner_->PublishTemporaryMaximumMediaStreamBitRate(r);
        }
        void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
            const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& n) override {
            inner_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(n);
        }
        void PublishStreamDataStateChange(const StreamDataState& d) override {
            inner_->PublishStreamDataStateChange(d);
        }
        void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& o) override {
            inner_->PublishBitRateOverride(o);
        }
        // The subscription is made by the inner origin, which is not told about sdp_. A test that
        // needs a subscription to see the fixed description has to pass it in the last argument.
        std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
            const boost::optional<std::shared_ptr<logging::Logger>>& a, const boost::optional<boost::uuids::uuid>& b,
            const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& c,
            const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& d) override {
            return inner_->CreateStreamSubscription(a, b, c, d);
        }
        // Swaps the pointer held here and leaves the inner origin's description as it was, so
        // later GetSdp calls return the new one.
        void SetSdp(const std::shared_ptr<protocol::sdp::Sdp>& sdp) override { sdp_ = sdp; }
        void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& p) override { inner_->PublishRtpMessage(p); }
        void PublishSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& p) override {
            inner_->PublishSenderReport(p);
        }
        void PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>& p) override {
            inner_->PublishBye(p);
        }
        void PublishNack(const protocol::rtp::Nack& n) override { inner_->PublishNack(n); }
        void PublishNewFrame(const protocol::rtp::NewFrame& f) override { inner_->PublishNewFrame(f); }
        std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
            const StreamListener<protocol::rtcp::ReceiverReport>& l) override {
            return inner_->RegisterReceiverReportHandler(l);
        }
        std::unique_ptr<disposable::IDisposable> RegisterNackObserver(
            const StreamListener<protocol::rtp::Nack>& l) override {
            return inner_->RegisterNackObserver(l);
        }

    private:
        std::shared_ptr<IStreamOrigin> inner_;
        std::shared_ptr<protocol::sdp::Sdp> sdp_;
    };

    // Passes when the call throws a TavrinException whose text contains the message; a substring
    // is enough, so a test may give just the stable beginning of a longer text. ADD_FAILURE
    // records the failure without throwing or returning, so loops over several calls go on and
    // report each one that did not fail. An exception of another type is not caught here and ends
    // the test as failed.
    static void ExpectFailure(const std::function<void()>& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << "expected the failure " << message;
        } catch (const system::TavrinException& exception) {
            EXPECT_THAT(exception.what(), HasSubstr(message));
        }
    }

    StreamTestServices services_;
    // Grows by one with each StreamOf call and shares ownership with the stream, so a description
    // stays alive until the fixture is destroyed, even when its stream was a temporary.
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps_;
};

// One complete audio section that ends in a line break. Text appended to it, such as an a=ssrc
// line, belongs to this section until another m= line opens the next one. Callers convert it to
// std::string first because two character pointers cannot be added.
const char* const kAudio = "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n";

TEST_F(StreamHelperTest, SectionCountsSelectTheSectionOrFail) {
    auto none = StreamOf("");
    // Filled beforehand so that a write on the failing path would show: TryGetLabel must return
    // false and leave the output as it was, while GetLabel throws on the same stream.
    std::string label = "kept";
    EXPECT_FALSE(StreamHelper::TryGetLabel(none, &label));
    EXPECT_EQ(label, "kept");
    ExpectFailure([&] { StreamHelper::GetLabel(none); }, "Unable to obtain label from SDP");
    ExpectFailure([&] { StreamHelper::GetSsrc(none); }, "Stream needs at least one media track");
    ExpectFailure([&] { StreamHelper::GetSsrcs(none); }, "Stream needs at least one media track");
    ExpectFailure([&] { StreamHelper::GetCname(none); }, "Stream needs at least one media track");

    // Both sections carry an SSRC and a cname, so the results tell which section was read: 1111
    // and "first" come from the first one, 2222 and "second" would come from the other.
    auto two = StreamOf(std::string(kAudio) + "a=ssrc:1111 cname:first\n" + kAudio + "a=ssrc:2222 cname:second\n");
    EXPECT_EQ(StreamHelper::GetSsrc(two), 1111U);
    EXPECT_EQ(StreamHelper::GetCname(two), "first");
    // Zero and two sections must both be refused with the same text. It says "one media track",
    // not "at least one" as in the checks above, which separates the queries that need exactly one
    // section from those that take the first of several.
    for (const auto& stream : {none, two}) {
        // The lambdas capture the loop's stream by reference, so the list is rebuilt in each pass
        // and must not outlive it.
        const std::vector<std::function<void()>> singleSection = {
            [&] { StreamHelper::GetRtpPayloadTypes(stream); },
            [&] { StreamHelper::GetMediaProtocols(stream); },
            [&] { StreamHelper::GetPayloadTypeToMediaProtocolMapping(stream); },
            [&] { StreamHelper::GetMediaType(stream); },
            [&] { StreamHelper::GetFirstClockRate(stream); },
            [&] { StreamHelper::GetClockRates(stream); },
            [&] { StreamHelper::GetClockRate(stream); },
            [&] {
                protocol::bitrate::BitRateControlsType controls;
                StreamHelper::UpdateBitRateControls(stream, &controls);
            },
            [&] { StreamHelper::GetSdpOriginationType(stream); },
        };
        for (const auto& call : singleSection) {
            ExpectFailure(call, "Stream needs one media track");
        }
    }
}

TEST_F(StreamHelperTest, SsrcLinesGiveSsrcsLabelAndCname) {
    // SSRC 1111 appears on three lines and 2222 on one, yet the result must be the two distinct
    // values in order of first appearance. The mslabel line comes before the label line, so a
    // loose match on "label" would return "other". The cname stands last, after a line of the
    // other SSRC, so the search may not stop at the first SSRC line.
    auto stream = StreamOf(std::string(kAudio) +
                           "a=ssrc:1111 mslabel:other\na=ssrc:1111 label:the-label\na=ssrc:2222 msid:x y\n"
                           "a=ssrc:1111 cname:c\n");
    const auto ssrcs = StreamHelper::GetSsrcs(stream);
    // Fatal on purpose: the two index accesses below are valid only with two entries.
    ASSERT_EQ(ssrcs.size(), 2U);
    EXPECT_EQ(ssrcs[0], 1111U);
    EXPECT_EQ(ssrcs[1], 2222U);
    EXPECT_EQ(StreamHelper::GetLabel(stream), "the-label");
    EXPECT_EQ(StreamHelper::GetCname(stream), "c");
    // The section does have an SSRC line, but with msid only. That gets past the section check and
    // reaches the separate failure for an absent cname.
    ExpectFailure([&] { StreamHelper::GetCname(StreamOf(std::string(kAudio) + "a=ssrc:5 msid:a b\n")); },
                  "Sdp needs to contain a cname and it doesn't");
    // Here a section exists without any a=ssrc line, which gives a different message from the one
    // for a description without sections.
    ExpectFailure([&] { StreamHelper::GetSsrc(StreamOf(kAudio)); }, "Unable to obtain SSRC from SDP");
}

TEST_F(StreamHelperTest, PayloadTypesProtocolsAndClockRates) {
    // Payload type 96 is listed twice, and 96 and 97 both map to VP8 at different rates. The plain
    // lists keep order and repeats, giving 3 entries; the map keyed by payload type has 2; the
    // clock rates count once per protocol, giving 1. Of 90000 and 45000 the rate of 96 wins,
    // because 96 comes first on the m= line.
    auto repeated = StreamOf(
        "m=video 9 UDP/TLS/RTP/SAVPF 96 97 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\n"
        "a=rtpmap:97 VP8/45000\n");
    EXPECT_EQ(StreamHelper::GetRtpPayloadTypes(repeated),
              (std::vector<SdpRtpPayloadType>{SdpRtpPayloadType(96), SdpRtpPayloadType(97), SdpRtpPayloadType(96)}));
    EXPECT_EQ(StreamHelper::GetMediaProtocols(repeated).size(), 3U);
    EXPECT_EQ(StreamHelper::GetPayloadTypeToMediaProtocolMapping(repeated).size(), 2U);
    EXPECT_EQ(StreamHelper::GetClockRates(repeated).size(), 1U);
    EXPECT_EQ(StreamHelper::GetClockRate(repeated), 90000U) << "the first payload type of a protocol counts";
    EXPECT_EQ(StreamHelper::GetMediaType(repeated), pipeline::MediaType::kVideo);

    // A remote audio offer: opus and PCMU in one section, and the static type 0 without an rtpmap line.
    auto mixed = StreamOf(
        "m=audio 9 UDP/TLS/RTP/SAVPF 111 0 8\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n"
        "a=rtpmap:8 PCMA/8000\n");
    // Type 0 still counts as a payload type, giving 3, but without an rtpmap line it yields
    // neither a protocol nor a clock rate, so the checks below see just 111 and 8.
    EXPECT_EQ(StreamHelper::GetRtpPayloadTypes(mixed).size(), 3U);
    EXPECT_EQ(StreamHelper::GetMediaProtocols(mixed),
              (std::vector<pipeline::MediaProtocol>{pipeline::MediaProtocol::kOpus, pipeline::MediaProtocol::kPcma}));
    const auto clockRates = StreamHelper::GetPayloadTypeToClockRateMapping(mixed);
    EXPECT_EQ(clockRates.size(), 2U);
    EXPECT_EQ(clockRates.at(SdpRtpPayloadType(111)), 48000U);
    EXPECT_EQ(clockRates.at(SdpRtpPayloadType(8)), 8000U);
    // Opus at 48000 and PCMA at 8000 give two entries. GetFirstClockRate settles for the rate of
    // 111, the first listed type, whereas GetClockRate needs a single answer and throws.
    EXPECT_EQ(StreamHelper::GetClockRates(mixed).size(), 2U);
    EXPECT_EQ(StreamHelper::GetFirstClockRate(mixed), 48000U);
    ExpectFailure([&] { StreamHelper::GetClockRate(mixed); }, "Multiple clock rates not supported. Media protocol [");
    EXPECT_EQ(StreamHelper::GetMediaType(mixed), pipeline::MediaType::kAudio);

    // The only payload type has no rtpmap line. An empty protocol list is a valid answer, but a
    // clock rate cannot be made up, so GetFirstClockRate throws.
    auto unmapped = StreamOf("m=audio 9 UDP/TLS/RTP/SAVPF 0\nc=IN IP4 0.0.0.0\n");
    EXPECT_TRUE(StreamHelper::GetMediaProtocols(unmapped).empty());
    ExpectFailure([&] { StreamHelper::GetFirstClockRate(unmapped); },
                  "No payload type of the stream has an rtpmap line");
}

TEST_F(StreamHelperTest, BitRateAndOriginationComeFromTheSectionFirst) {
    struct Case {
        const char* name;
        std::string session;
        std::string section;
        // Bits per second; none means that the update must leave the maximum as the caller set it.
        boost::optional<uint64_t> expected;
    };
    // AS is given in kilobits per second and TIAS in bits per second, so AS:500 becomes 500000
    // while TIAS:300000 stays 300000. Within one level TIAS wins whichever line comes first. The
    // level is decided before the kind: a section with AS:100 gives 100000 even though the session
    // has TIAS:700000.
    const Case cases[] = {
        {"AS alone", "", "b=AS:500\n", uint64_t{500000}},
        {"TIAS after AS", "", "b=AS:500\nb=TIAS:300000\n", uint64_t{300000}},
        {"TIAS before AS", "", "b=TIAS:300000\nb=AS:500\n", uint64_t{300000}},
        {"section AS over session TIAS", "b=TIAS:700000\n", "b=AS:100\n", uint64_t{100000}},
        {"session only", "b=AS:20\n", "", uint64_t{20000}},
        {"none", "", "", boost::none},
    };
    for (const auto& c : cases) {
        // Built by hand because StreamOf can only append after the session lines, while SDP wants
        // a session's b= line before t= and a section's b= line after c= and before the a= lines.
        const auto sdp = services_.Read("v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\n" + c.session + "t=0 0\n" +
                                        "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\n" + c.section +
                                        "a=rtpmap:111 opus/48000/2\n");
        // Stops the test at a text that does not parse, before the result is handed to the
        // factory.
        ASSERT_NE(sdp, nullptr) << c.name;
        auto stream = services_.streamFactory->CreateStreamOrigin(sdp);
        protocol::bitrate::BitRateControlsType controls;
        controls.MinimumBitRateInBps = system::BitsPerSecond(1);
        // Set just for the case without bandwidth lines, where 42 must survive. In the other cases
        // the maximum is left as constructed, so the value checked below has to come from the
        // update.
        if (!c.expected) {
            controls.MaximumBitRateInBps = system::BitsPerSecond(42);
        }
        StreamHelper::UpdateBitRateControls(stream, &controls);
        ASSERT_TRUE(controls.MaximumBitRateInBps.has_value()) << c.name;
        EXPECT_EQ(controls.MaximumBitRateInBps->GetValue(), c.expected ? *c.expected : 42U) << c.name;
        EXPECT_EQ(controls.MinimumBitRateInBps->GetValue(), 1U) << c.name << ": untouched";
    }

    // An absent origination line gives kUnknown and no exception, unlike an absent SSRC or cname.
    EXPECT_EQ(StreamHelper::GetSdpOriginationType(StreamOf(kAudio)), protocol::sdp::XSdpOriginationValueType::kUnknown);
    EXPECT_EQ(StreamHelper::GetSdpOriginationType(StreamOf(std::string(kAudio) + "a=x-sdp-origination:transcoding\n")),
              protocol::sdp::XSdpOriginationValueType::kTranscoding);
}

TEST_F(StreamHelperTest, AnUnknownMediaKindHasNoMediaType) {
    // Only the media kind is unusual; the opus mapping is the same as in the audio sections, so
    // the failure must come from the kind. The expected text holds "unknown" and not "image",
    // which shows that the kind was already reduced to a general value before the conversion to
    // MediaType.
    auto unknown = StreamOf("m=image 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n");
    ExpectFailure(
        [&] { StreamHelper::GetMediaType(unknown); },
        "FromString called with input [unknown] that can't be converted for enum [tavrin::pipeline::MediaType]");
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
