// The heads the public factory makes, over the process's statistics managers: a receiving leg
// answers its sender's report with a receiver report built from the counted RTP and the last
// sender report, a sending leg reports its counted RTP in its own sender reports and records their
// NTP times for the round-trip time. What reaches the (fake) socket is read by our reader and by
// tshark. The public initialization factory ends a leg at the connection's socket once the
// handshakes are done.
#include "Common/Network/Endpoint.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Common/Time/NtpTimeStampConverterFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/RtcpDestinationPipelineHeadInitializationFactory.h"
#include "Protocol/Rtcp/RtcpPipelineHeadFactory.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/PcapWriter.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/TsharkFields.h"
#include "Reports/BitRateFeedbackTestDoubles.h"
#include "Rtcp/DispatchingRtcpPayloadFilter.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>
#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <mutex>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using Filter = IRtcpDestinationOriginPipelineHeadInitialization::Filter;

// The SSRC under which the receiving leg sends its own reports. It differs from the remote SSRC so
// that the test can tell the reporter of a receiver report from the stream its block is about.
constexpr uint32_t kLocalSsrc = 0x0a0a0a0a;
constexpr uint32_t kRemoteSsrc = 0x55667788;
// The SSRC of the sending legs, used both for their media and as their RTCP sender. The test
// doubles print it in decimal, so 0x11223344 shows up as 287454020 in the expected call logs.
constexpr uint32_t kSentSsrc = 0x11223344;
// 2020-01-01T00:00:00.020Z and the report's compact form.
constexpr uint64_t kRemoteNtp = 0xe1b77700051eb851u;

// Builds the head's pipeline at once, in the clear, ending in the test's collecting socket; called
// on the pipeline's dispatcher, as the connection's work is.
class ImmediateOriginInitialization final : public IRtcpDestinationOriginPipelineHeadInitialization {
public:
    // The dispatcher is handed on to the head as the one its pipeline works on. The socket becomes
    // the last filter of that pipeline, so the test reads there what would have gone out.
    ImmediateOriginInitialization(std::shared_ptr<threading::IDispatcher> dispatcher, std::shared_ptr<Filter> socket)
        : dispatcher_(std::move(dispatcher)), socket_(std::move(socket)) {}
    void Print(std::ostream* stream) const override { *stream << "ImmediateOriginInitialization[]"; }
    void InitializeOriginPipelineHead(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                                      const PipelineInitializationCallback& callback) override {
        // A disabled retriever stands for media without DTLS, so there is no handshake to wait for
        // and the callback can run before this method returns. That is why the caller has to be on
        // the dispatcher already.
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        callback(origin, retriever, dispatcher_, std::make_shared<DispatchingRtcpPayloadFilter>(dispatcher_, true), {},
                 {socket_});
    }
    // The head hands over its handler for SSRCs that turn up later. It is only stored here, and
    // the test calls it to announce the remote stream, which a real connection would do on the
    // first packets.
    void ProvideNewSsrcHandler(const std::shared_ptr<IRtcpDestinationOrigin>&, const NewSsrcHandler& given) override {
        newSsrc = given;
    }
    // Empty until the head has called ProvideNewSsrcHandler, so a test has to check it before
    // calling it.
    NewSsrcHandler newSsrc;

private:
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<Filter> socket_;
};

// The counterpart for sending legs: the callback also gets the source subscription. No handler for
// new SSRCs is kept, because a sending leg is told its SSRCs when it is created.
class ImmediateSubscriptionInitialization final : public IRtcpDestinationSubscriptionPipelineHeadInitialization {
public:
    ImmediateSubscriptionInitialization(std::shared_ptr<threading::IDispatcher> dispatcher,
                                        std::shared_ptr<Filter> socket)
        : dispatcher_(std::move(dispatcher)), socket_(std::move(socket)) {}
    void Print(std::ostream* stream) const override { *stream << "ImmediateSubscriptionInitialization[]"; }
    void InitializeSubscriptionPipelineHead(const std::shared_ptr<IRtcpDestinationSubscription>& destination,
                                            const std::shared_ptr<IRtcpSourceSubscription>& source,
                                            const PipelineInitializationCallback& callback) override {
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        // The callback runs within the call, in the clear, with the collecting socket as the end
        // of the pipeline, just as for the receiving leg.
        callback(destination, source, retriever, dispatcher_,
                 std::make_shared<DispatchingRtcpPayloadFilter>(dispatcher_, true), {}, {socket_});
    }

private:
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<Filter> socket_;
};

// Keeps the sender-report listener so the test can raise it.
class ListeningDestinationOrigin final : public IRtcpDestinationOrigin {
public:
    // The delegate type the event handlers take for an argument of type T. The overrides below
    // must spell their parameters with exactly this type to match the interface.
    template <typename T>
    using Listener = typename event::EventHandler<const T&>::InternalDelegateType;

    void Print(std::ostream* stream) const override { *stream << "ListeningDestinationOrigin[]"; }
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>>& listener) override {
        // One listener is kept, and a later registration replaces it. The registration returned
        // knows nothing of this field, so disposing of it does not stop the test from raising the
        // listener.
        senderReports = listener;
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(const Listener<ReceiverReport>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const Listener<KeyFrameRequest>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(const Listener<rtp::Nack>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const Listener<TemporaryMaximumMediaStreamBitRateRequest>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(const Listener<rtp::NewFrame>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const Listener<bitrate::BitRateOverride>&) override {
        return Registration();
    }
    // The same identifier 3 the test passes to the factory and uses in its statistics lookup keys.
    // If they differed, the looked-up statistics would not be those of this origin's leg.
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(3); }

    // Called by the test in place of an arriving sender report. It has to be called on the
    // dispatcher, where the connection's work runs.
    Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>> senderReports;

private:
    // Gives callers a registration they can own and dispose of, backed by a fresh flag that
    // nothing else here reads. Returning null instead would leave the head with nothing to dispose
    // of.
    static std::unique_ptr<disposable::IDisposable> Registration() {
        return std::make_unique<test::FlagDisposable>(std::make_shared<std::atomic<bool>>(false));
    }
};

class ListeningDestinationSubscription final : public IRtcpDestinationSubscription {
public:
    template <typename T>
    using Listener = typename event::EventHandler<const T&>::InternalDelegateType;

    // Sender reports are the one event a sending leg's tests raise. The other registrations below
    // are accepted and their listeners dropped.
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>>& listener) override {
        senderReports = listener;
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const Listener<std::shared_ptr<parsing::RtcpGoodbyePacket>>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(const Listener<ReceiverReport>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const Listener<TemporaryMaximumMediaStreamBitRateRequest>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const Listener<TavrinTemporaryMaximumMediaStreamBitRateNotification>&) override {
        return Registration();
    }
    // The same 4 that the tests give the fake source subscription as its last argument, so both
    // ends of the leg agree.
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(4); }

    Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>> senderReports;

private:
    static std::unique_ptr<disposable::IDisposable> Registration() {
        return std::make_unique<test::FlagDisposable>(std::make_shared<std::atomic<bool>>(false));
    }
};

// Keeps what is written to the sockets, from whichever thread writes.
class WrittenSockets final : public network::ISocketManager {
public:
    // One call of WriteData, with the bytes copied out so that the record does not depend on the
    // buffer the pipeline handed over.
    struct Write {
        network::SocketId socketId;
        std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair;
        std::vector<uint8_t> bytes;
    };
    std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<network::ISocketReaderWriter>&) override {
        return nullptr;
    }
    // Records the write and reports no reader-writer back. The completion handler is dropped
    // uncalled, so nothing that hangs on the end of a write takes place in a test over these
    // sockets.
    std::optional<std::shared_ptr<network::ISocketReaderWriter>> WriteData(
        const network::SocketId& socketId, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        memory::Buffer2&& data, WriteCompletionType&& /*handler*/) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        writes_.push_back({socketId, addressPair, BytesOf(data)});
        return std::nullopt;
    }
    // Work dispatched to a socket is discarded, not run. A test over this double can expect
    // results only from WriteData.
    void Dispatch(const network::SocketId&, std::function<void()>&&) override {}
    bool TryGetThreadSafeDispatcher(const network::SocketId&,
                                    std::shared_ptr<threading::ThreadsafeDispatcher>*) const override {
        return false;
    }
    // Returns a copy taken under the lock, so the test can walk through it while another thread
    // may still be writing.
    std::vector<Write> Writes() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

private:
    // Guards the writes, which the dispatcher adds and the test thread reads. It is mutable
    // because the reading method is const.
    mutable std::mutex mutex_;
    std::vector<Write> writes_;
};

// Every media description in the clear.
class ClearRetrievers final : public IDtlsContextRetrieverFactory {
public:
    // Ignores the manager and the media and returns a new disabled retriever for each call, so
    // reports reach the socket unencrypted and can be read as plain RTCP even though a DTLS
    // context manager takes part.
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>&, const std::shared_ptr<sdp::SdpMedia>&) const override {
        auto retriever = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
        retriever->enabled = false;
        return retriever;
    }
};

// A connection answered just now with a measured round trip, so the selection strategy picks it.
class AnsweredStunConnection final : public stun::StunConnection {
public:
    using StunConnection::StunConnection;
    // Claims a measured round trip without any STUN exchange having taken place. The result is
    // true on every call, so the connection does not count as one that is still unmeasured.
    bool TryGetWeightedRtt(stun::StunMessageDuration* rtt) const override {
        *rtt = stun::StunMessageDuration(20000);
        return true;
    }
    // Takes the creation time as the time of the last answer. The test creates the connection at
    // the clock's present time and does not advance the clock afterwards, so the answer does not
    // grow old.
    stun::StunMessageTime GetLastIncomingPongTime() const override { return GetCreationTime(); }
};

// tshark's fields of every packet written, one line per packet, "|" between fields.
std::vector<std::string> Dissect(const std::vector<std::shared_ptr<pipeline::Payload>>& sent,
                                 const std::vector<std::string>& fields) {
    // The capture lives in a directory bound to this scope, so tshark has to be done with it
    // before the function returns.
    tavrin::test::ScratchDirectory directory("tavrin-rtcp-heads");
    const std::string path = directory.File("heads.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& payload : sent) {
        pcap.Write(5005, 5005, BytesOf(payload->GetBuffer2()));
    }
    // The capture is closed before tshark opens it, since packets still held in the writer would
    // be missing from the output.
    pcap.Close();
    // Port 5005 does not tell tshark what it carries, so the -d rule makes it decode the packets
    // as RTCP. With occurrence=a and a comma as aggregator, all values of a repeated field come
    // out together: a sender report followed by a source description gives 200,202 for the packet
    // type.
    std::vector<std::string> command = {"tshark",       "-r",     path,          "-d",          "udp.port==5005,rtcp",
                                        "-T",           "fields", "-E",          "separator=|", "-E",
                                        "occurrence=a", "-E",     "aggregator=,"};
    for (const auto& field : fields) {
        command.push_back("-e");
        command.push_back(field);
    }
    const auto result = tavrin::test::ExternalProcess::Run(command);
    // A failure is recorded but does not end the function, so the comparison in the caller still
    // runs and shows what came out.
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    // Trimming takes off the final newline, which would otherwise add an empty last line. The bar
    // as separator survives the trim, so an empty last field still shows as a trailing bar; a tab
    // there would be lost.
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    return lines;
}

// Asked before each dissection, so that the checks made with our own reader have already run when
// a host without tshark skips the rest.
bool HasTshark() {
    return tavrin::test::ExternalProcess::Run({"tshark", "--version"}).exitCode == 0;
}

class RtcpPipelineHeadFactoryTest : public ::testing::Test {
protected:
    // Runs while all the fixture's members still exist, so queued work that refers to them
    // finishes first. Only then does the fixture let go of its reference to the dispatcher.
    ~RtcpPipelineHeadFactoryTest() override {
        Flush();
        dispatcher.reset();
    }
    // A round ends when its own empty task has run. With work run in the order posted, the first
    // round covers what was queued, the second what that work posted, and the third one step
    // further. Longer chains are not waited for.
    void Flush() {
        for (int round = 0; round < 3; ++round) {
            OnDispatcher([] {});
        }
    }
    // The connection's work runs on its dispatcher, which the statistics registry is confined to.
    void OnDispatcher(const std::function<void()>& work) {
        // The caller blocks until the work has run, so lambdas may capture the test's locals by
        // reference. It must not be called from the dispatcher's own work, which would then wait
        // for itself, and the work must not throw, since the promise is fulfilled only after it
        // returns.
        std::promise<void> done;
        dispatcher->Post(
            [&] {
                work();
                done.set_value();
            },
            "test");
        done.get_future().wait();
    }
    // Builds a media description with payload type 96: VP8 at 90000 for video, opus at 48000 for
    // any other kind. Lines are numbered from 1, first the rtpmap line, then one per SSRC. An
    // empty list describes a side that announces no SSRC of its own.
    std::shared_ptr<sdp::SdpMedia> Media(const std::string& kind, const std::vector<uint32_t>& ssrcs) const {
        sdp::SdpHasLineValueBuilder::LineContainer lines;
        unsigned int number = 1;
        lines.emplace(number++, sdp::test::SdpTestLines::RtpMap(96, kind == "video" ? "VP8" : "opus",
                                                                kind == "video" ? 90000 : 48000));
        for (const uint32_t ssrc : ssrcs) {
            // The cname given here is what the sender report's source description must carry,
            // which the tests check as the text leg in tshark's output.
            lines.emplace(number++, sdp::test::SdpTestLines::Ssrc(ssrc, "cname", std::string("leg")));
        }
        return std::make_shared<sdp::SdpMedia>(0, sdp::test::SdpTestLines::Media(kind, 9, "UDP/TLS/RTP/SAVPF", {96}),
                                               lines, sdpObjects.disposableFactory);
    }
    // Parses a compound message written in hex and picks out one packet, by default the first.
    // Unreadable input fails the expectation and gives null, so the caller's cast gives null as
    // well.
    std::shared_ptr<parsing::IRtcpPacket> Read(const std::string& hex, size_t position = 0) const {
        const memory::Buffer2 buffer = MakeFragmented({FromHex(hex)});
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
        EXPECT_TRUE(readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(
            memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
        return message == nullptr ? nullptr : message->GetPackets().at(position);
    }
    // Returns the whole compound message the leg sent, or null after a failed expectation. Callers
    // assert on the result before they look at its packets.
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> Read(const std::shared_ptr<pipeline::Payload>& sent) const {
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
        EXPECT_TRUE(readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(
            memory::Buffer2View<const uint8_t*>(sent->GetBuffer2()), 0, &message));
        return message;
    }

    // The sent stream's counts as its send pipeline records them, then a sender report asked of the leg.
    void AskForSenderReport(ListeningDestinationSubscription& destination, uint64_t packets, uint64_t octets) {
        // The lookup works only for a leg already created under subscription stream 7 with the
        // sent SSRC, since creating the leg is what registers these statistics. Otherwise the
        // assertion leaves this helper alone, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        std::shared_ptr<rtp::RtpStatistics> sentStatistics;
        ASSERT_TRUE(heads.rtpSubscriptionStatistics->TryGetStatistics(
            rtp::StatisticsType::Outgoing,
            rtp::RtpSubscriptionStatisticsLookupKey{rtp::SubscriptionStreamIdentifier(7),
                                                    rtp::parsing::RtpSsrc(kSentSsrc)},
            &sentStatistics));
        rtp::RtpStatisticsRecord record;
        record.packetCount = packets;
        record.octetCount = octets;
        // Both times are the clock's present time, so the counts are as fresh as they can be when
        // the report is built from them.
        record.lastMediaTimeStamp = clock->GetSteadyClockTimePoint().time_since_epoch().count();
        record.lastLocalTimeStamp = record.lastMediaTimeStamp;
        sentStatistics->SetStatisticsRecord(record);
        ASSERT_TRUE(destination.senderReports);
        // A sender report without report blocks: type 0xc8 is 200, and length 6 means seven 32-bit
        // words. Its own counts are 0x46, or 70 packets, and 0x121d, or 4637 octets. They differ
        // from the counts the callers pass in, so a leg that merely forwarded this report would
        // fail the test.
        const auto senderReport = std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(
            Read("80c80006 11223344 e1b77700 051eb851 00015f90 00000046 0000121d"));
        OnDispatcher([&] { destination.senderReports(senderReport); });
    }

    // Members are built in the order written, and those below use the ones above: the dispatcher
    // comes from these services, the registry from the dispatcher, and the head factory from all
    // of them. Moving a member up past something it uses would hand it an unset value.
    tavrin::test::ThreadingTestServices services;
    // The queue holds 4096 items and overflow counts as a failure, so lost work does not go
    // unnoticed.
    std::shared_ptr<threading::IDispatcher> dispatcher =
        services.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            4096, "RtcpHeads", threading::ProducerConsumerOverflowPolicy::Fail, false);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("HeadsTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    // Time has to move only when a test advances it: the receiving test expects a delay of exactly
    // 98304 units, which any real running time would spoil.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    sdp::test::SdpTestObjects sdpObjects;
    std::shared_ptr<observable::ObservableFactory> observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(services.disposableFactory), services.disposableFactory);
    // Confined to the dispatcher, so tests look series up, and create and release legs that
    // register them, through OnDispatcher.
    std::shared_ptr<statistics::TimeSeriesRegistry> registry = std::make_shared<statistics::TimeSeriesRegistry>(
        dispatcher, services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    // Kept by the fixture as well as given to the factory, so tests reach the same statistics
    // managers the legs use. They write counts there as the RTP pipelines would and see them come
    // back in the reports. The values are positional and must follow the order of the struct's
    // fields.
    RtcpPipelineHeadFactory::Services heads{
        bufferFactory,
        clock,
        services.futureFactory,
        services.disposableFactory,
        services.eventHandlerFactory,
        std::make_shared<test::FakeNotifier>(observables),
        std::make_shared<statistics::PointFactory>(clock),
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, ""),
        std::make_shared<RtcpPipelineHeadFactory::RtpOriginStatisticsManager>(),
        std::make_shared<RtcpPipelineHeadFactory::RtpSubscriptionStatisticsManager>(),
        std::make_shared<RtcpPipelineHeadFactory::RtcpOriginStatisticsManager>(),
        std::make_shared<RtcpPipelineHeadFactory::RtcpSubscriptionStatisticsManager>(),
        logger};
    std::shared_ptr<const RtcpPipelineHeadFactory> factory = RtcpPipelineHeadFactory::Create(heads);
    std::shared_ptr<rtp::RtpStatisticsKeyLookup> keyLookup = std::make_shared<rtp::RtpStatisticsKeyLookup>();
    // The end of the pipelines built by the immediate initializations. The tests over the public
    // initialization factory leave it out and look at their own sockets or origin.
    std::shared_ptr<test::CollectingFilter> socket = std::make_shared<test::CollectingFilter>();
};

// A receiving leg: 95 of 100 packets counted up to extended sequence number 1099 with jitter 40,
// the sender's report 1.5 s ago; its next report gets the receiver report about it from the leg's
// sender SSRC.
TEST_F(RtcpPipelineHeadFactoryTest, AReceivingLegAnswersItsSendersReportWithAReceiverReport) {
    const auto initialization = std::make_shared<ImmediateOriginInitialization>(dispatcher, socket);
    const auto origin = std::make_shared<ListeningDestinationOrigin>();
    const auto localMedia = Media("audio", {});
    const auto remoteMedia = Media("audio", {kRemoteSsrc});
    // Ties the remote SSRC to stream 3, the same pair that makes up the statistics key below.
    keyLookup->AddSsrc(rtp::parsing::RtpSsrc(kRemoteSsrc), rtp::StreamIdentifier(3));
    bitrate::BitRateControlsType controls;
    RtcpPipelineHeadFactory::Head head;
    OnDispatcher([&] {
        head = factory->CreateOriginPipelineHead(rtp::StreamIdentifier(3), parsing::RtcpSenderSsrc{kLocalSsrc},
                                                 initialization, origin, localMedia, remoteMedia, keyLookup, controls,
                                                 nullptr, logger);
        // A failed assertion here leaves only the lambda, which keeps an empty handler from being
        // called. OnDispatcher still finishes, and the test goes on to the checks below.
        ASSERT_TRUE(initialization->newSsrc);
        // The remote stream is announced to the leg by hand. The statistics looked up below belong
        // to this announcement, so it has to come first.
        initialization->newSsrc(origin, rtp::parsing::RtpSsrc(kRemoteSsrc), 0);
    });
    ASSERT_NE(head.head, nullptr);
    // The bounded wait keeps a pipeline that is never built from hanging the test. Once the future
    // is ready, Get returns at once or raises the reason for the failure.
    ASSERT_EQ(head.initialization->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
    EXPECT_NO_THROW(head.initialization->Get()) << "the pipeline is in place";

    const rtp::RtpOriginStatisticsLookupKey key{rtp::StreamIdentifier(3), rtp::parsing::RtpSsrc(kRemoteSsrc)};
    std::shared_ptr<rtp::RtpStatistics> received;
    ASSERT_TRUE(heads.rtpOriginStatistics->TryGetStatistics(rtp::StatisticsType::Incoming, key, &received))
        << "the announced SSRC's statistics";
    rtp::RtpStatisticsRecord record;
    // The figures agree with each other: sequence numbers 1000 to 1099 make 100 expected packets,
    // and 95 received leave 5 lost.
    record.packetCount = 95;
    record.expectedPacketCount = 100;
    // The record counts from one cycle of 65536 up, so the highest number is 66635 here. The
    // report must give it without that cycle, as 1099.
    record.firstSequenceNumber = 65536 + 1000;
    record.highestSequenceNumber = 65536 + 1099;
    // The record keeps jitter in sixteenths, so 640 is stored and the report must say 40.
    record.interarrivalJitterScaled = 40 << 4;
    received->SetStatisticsRecord(record);
    std::shared_ptr<RtcpSenderReportStatistics> lastReport;
    ASSERT_TRUE(
        heads.rtcpOriginStatistics->TryGetSenderReportStatistics(rtp::StatisticsType::Incoming, key, &lastReport));
    // Puts in place an earlier sender report as if it had been received. Its payload time is the
    // local steady time of arrival, and the delay in the receiver report is measured from there.
    auto lastRecord = std::make_shared<RtcpSenderReportStatisticsRecord>();
    lastRecord->NtpTimestamp = kRemoteNtp;
    lastRecord->PayloadTimestamp = clock->GetSteadyClockTimePoint().time_since_epoch().count();
    lastReport->SetSenderReportStatisticsRecord(lastRecord);
    // Must come after the arrival time has been stored. The 1.5 s between the two become 1.5 times
    // 65536, or 98304, in the report.
    clock->Advance(std::chrono::microseconds(1500000));

    ASSERT_TRUE(origin->senderReports);
    // The report that prompts the answer carries the same NTP time as the one recorded before, so
    // the delay of 1.5 s is what shows that the earlier record was used.
    const auto senderReport = std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(
        Read("80c80006 55667788 e1b77700 051eb851 00015f90 00000046 0000121d"));
    OnDispatcher([&] { origin->senderReports(senderReport); });
    // Waits for the payload instead of reading at once, and the size check then turns a wait that
    // ended without one into a clear failure.
    const auto sent = socket->WaitFor(1);
    ASSERT_EQ(sent.size(), 1u);
    const auto message = Read(sent[0]);
    ASSERT_NE(message, nullptr);
    const auto report = std::dynamic_pointer_cast<parsing::RtcpReceiverReportPacket>(message->GetPackets().at(0));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetSenderSsrc().ssrcIdentifier, kLocalSsrc);
    ASSERT_EQ(report->GetReportBlocks().size(), 1u);
    const auto& block = *report->GetReportBlocks()[0];
    EXPECT_EQ(block.mediaSsrc, kRemoteSsrc);
    EXPECT_EQ(block.cumulativeNumberOfPacketsLost, 5);
    // 5 times 256 divided by 100 is 12.8, and the fraction is cut down to 12, not rounded up.
    EXPECT_EQ(block.fractionLost, 12) << "5 of 100, in 1/256";
    EXPECT_EQ(block.extendedHighestSequenceNumberReceived, 1099u);
    EXPECT_EQ(block.interarrivalJitter, 40u);
    // The middle 32 bits of the NTP time: the lower half of the seconds, 0x7700, and the upper
    // half of the fraction, 0x051e.
    EXPECT_EQ(block.lastSr, 0x7700051eu);
    EXPECT_EQ(block.delaySinceLastSr, 98304u) << "1.5 s in 1/65536 s";

    if (!HasTshark()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    // The single type 201 shows that the message holds the receiver report alone. 1996490014 is
    // 0x7700051e in decimal, and the bar at the end is the empty malformed field.
    EXPECT_EQ(
        Dissect(sent, {"rtcp.pt", "rtcp.senderssrc", "rtcp.ssrc.identifier", "rtcp.ssrc.fraction", "rtcp.ssrc.cum_nr",
                       "rtcp.ssrc.high_seq", "rtcp.ssrc.jitter", "rtcp.ssrc.lsr", "rtcp.ssrc.dlsr", "_ws.malformed"}),
        std::vector<std::string>{"201|0x0a0a0a0a|0x55667788|12|5|1099|40|1996490014|98304|"});
}

// A sending leg: its sender report carries the leg's counted packets and octets under the sent
// SSRC with its cname, and the NTP time it sent is what a receiver report's LSR is matched with.
TEST_F(RtcpPipelineHeadFactoryTest, ASendingLegReportsItsCountsAndRecordsTheNtpTimeItSent) {
    const auto initialization = std::make_shared<ImmediateSubscriptionInitialization>(dispatcher, socket);
    const auto destination = std::make_shared<ListeningDestinationSubscription>();
    // The log that the fake source subscription writes its calls to, shared with the test so that
    // requests sent back towards the source can be checked.
    const auto calls = std::make_shared<std::vector<std::string>>();
    const auto source = std::make_shared<test::FakeSourceSubscription>("S", calls, 7, 4);
    // Kept by the test because the leg records in it the NTP time of each report it sends, and the
    // check at the end reads it back.
    const auto converter = time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter();
    const auto localMedia = Media("video", {kSentSsrc});
    const auto remoteMedia = Media("video", {});
    RtcpPipelineHeadFactory::Head head;
    OnDispatcher([&] {
        head = factory->CreateSubscriptionPipelineHead(
            rtp::SubscriptionStreamIdentifier(7), parsing::RtcpSenderSsrc{kSentSsrc}, {kSentSsrc}, initialization,
            destination, source, localMedia, remoteMedia, keyLookup, converter, nullptr, logger);
    });
    ASSERT_NE(head.head, nullptr);
    ASSERT_EQ(head.initialization->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
    EXPECT_NO_THROW(head.initialization->Get()) << "the pipeline is in place";
    // Checked before any sender report is raised, so the request can only come from creating the
    // leg. Exactly one is expected.
    EXPECT_EQ(*calls, std::vector<std::string>{"S KeyFrameRequest[SenderSsrc=287454020, MediaSsrc=287454020]"})
        << "the first key frame asked for";

    ASSERT_NO_FATAL_FAILURE(AskForSenderReport(*destination, 321, 654321));
    const auto sent = socket->WaitFor(1);
    ASSERT_EQ(sent.size(), 1u);
    const auto message = Read(sent[0]);
    ASSERT_NE(message, nullptr);
    const auto report = std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(message->GetPackets().at(0));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetSenderSsrc().ssrcIdentifier, kSentSsrc);
    EXPECT_EQ(report->GetSenderInfo().sendersPacketCount, 321u);
    EXPECT_EQ(report->GetSenderInfo().sendersOctetCount, 654321u);
    const auto last = converter->GetLastNtpAndLocalTimeStamp();
    ASSERT_TRUE(last) << "the NTP time sent is recorded";
    // Shifting by 16 and cutting to 32 bits leaves the middle of the NTP time, the form a receiver
    // report returns as LSR. For example, 0xe1b77700051eb851 becomes 0x7700051e.
    EXPECT_EQ(last->compactNtp, static_cast<uint32_t>(report->GetSenderInfo().ntpTimestamp >> 16));

    if (!HasTshark()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    // Two packets in one message: the sender report, 200, with the counts set above, and the
    // source description, 202, with the cname from the local media.
    EXPECT_EQ(Dissect(sent, {"rtcp.pt", "rtcp.senderssrc", "rtcp.sender.packetcount", "rtcp.sender.octetcount",
                             "rtcp.sdes.text", "_ws.malformed"}),
              std::vector<std::string>{"200,202|0x11223344|321|654321|leg|"});
}

// Two connections that send the same SSRC under the same names: each leg's series go to its own
// connection's registry, where they do not meet.
TEST_F(RtcpPipelineHeadFactoryTest, EachConnectionsLegsRegisterTheirSeriesWithItsOwnRegistry) {
    // The name is made of direction and SSRC and does not contain the subscription stream, so both
    // legs of this test ask for the very same key.
    const statistics::TimeSeriesLookupKey sentBitRate("Outgoing/" + std::to_string(kSentSsrc), "TargetBitRate");
    // Holds both legs until the end of the test. The first is still registered when the second is
    // created, so a shared registry would see the same key twice.
    std::vector<RtcpPipelineHeadFactory::Head> legs;
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        const auto own = std::make_shared<statistics::TimeSeriesRegistry>(
            dispatcher, services.disposableFactory,
            std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                      services.dispatcherFactory));
        // Builds series into this connection's own registry. It is passed to the factory where the
        // other tests pass null.
        const auto series = std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, own, "");
        const auto source =
            std::make_shared<test::FakeSourceSubscription>("S", std::make_shared<std::vector<std::string>>(), 7, 4);
        OnDispatcher([&] {
            // The subscription streams are 7 and 8 while the SSRC stays the same, which gives
            // separate statistics but equal series names.
            legs.push_back(factory->CreateSubscriptionPipelineHead(
                rtp::SubscriptionStreamIdentifier(7 + connection), parsing::RtcpSenderSsrc{kSentSsrc}, {kSentSsrc},
                std::make_shared<ImmediateSubscriptionInitialization>(dispatcher, socket),
                std::make_shared<ListeningDestinationSubscription>(), source, Media("video", {kSentSsrc}),
                Media("video", {}), keyLookup, time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter(),
                series, logger));
        });
        ASSERT_EQ(legs.back().initialization->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
        EXPECT_NO_THROW(legs.back().initialization->Get());
        // The lookups run on the dispatcher because the registries are confined to it. The series
        // must be in the connection's registry and absent from the one behind the factory's
        // services.
        OnDispatcher([&] {
            std::shared_ptr<statistics::ITimeSeries> found;
            EXPECT_TRUE(own->TryGetTimeSeries(sentBitRate, &found));
            EXPECT_FALSE(registry->TryGetTimeSeries(sentBitRate, &found)) << "in the services' registry";
        });
    }
    // A series refused as already registered would have been reported.
    OnDispatcher([&] { legs.clear(); });
}

TEST_F(RtcpPipelineHeadFactoryTest, ThePublicInitializationFactoryNeedsEveryService) {
    using Services = RtcpDestinationPipelineHeadInitializationFactory::Services;
    const Services all{bufferFactory, clock, std::make_shared<ClearRetrievers>(), logger};
    // The full set has to be accepted first. Only then does a throw below point to the one service
    // taken away.
    EXPECT_NE(RtcpDestinationPipelineHeadInitializationFactory::Create(all), nullptr);
    const std::vector<std::pair<const char*, std::function<void(Services*)>>> missing = {
        {"buffer factory", [](Services* each) { each->bufferFactory.reset(); }},
        {"time provider", [](Services* each) { each->timeProvider.reset(); }},
        {"retriever factory", [](Services* each) { each->dtlsContextRetrieverFactory.reset(); }},
        {"logger", [](Services* each) { each->logger.reset(); }},
    };
    for (const auto& each : missing) {
        SCOPED_TRACE(each.first);
        // A fresh copy for each case, so that one service at a time is missing and an earlier
        // removal does not carry over.
        Services services = all;
        each.second(&services);
        EXPECT_THROW(RtcpDestinationPipelineHeadInitializationFactory::Create(services), std::invalid_argument);
    }
}

// A sending leg over a socket-ending initialization of the public factory: its pipelines wait for
// the description's STUN connection and DTLS handshake, then its sender report is written to the
// active connection's socket and address pair.
TEST_F(RtcpPipelineHeadFactoryTest, ASocketEndingLegOfThePublicInitializationsWritesItsReportsToTheSocket) {
    const auto initializations = RtcpDestinationPipelineHeadInitializationFactory::Create(
        {bufferFactory, clock, std::make_shared<ClearRetrievers>(), logger});
    const auto connections = std::make_shared<stun::StunConnectionCollection>(services.eventHandlerFactory);
    // Selects from the same collection the test later adds its connection to, and the
    // initialization below is given both.
    const auto strategy = std::make_shared<stun::ActiveStunConnectionSelectionStrategy>(
        clock, std::make_shared<stun::StunConnectionPriorityCalculator>(logger), connections, logger);
    const auto dtls = std::make_shared<protocol::test::FakeDtlsContextManager>(services.futureFactory);
    const auto sockets = std::make_shared<WrittenSockets>();
    const auto localMedia = Media("video", {kSentSsrc});
    const auto remoteMedia = Media("video", {});
    std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization> initialization;
    ASSERT_TRUE(initializations->TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        localMedia, dispatcher, sockets, connections, strategy, dtls, logger, &initialization));

    const auto destination = std::make_shared<ListeningDestinationSubscription>();
    const auto source =
        std::make_shared<test::FakeSourceSubscription>("S", std::make_shared<std::vector<std::string>>(), 7, 4);
    RtcpPipelineHeadFactory::Head head;
    OnDispatcher([&] {
        head = factory->CreateSubscriptionPipelineHead(
            rtp::SubscriptionStreamIdentifier(7), parsing::RtcpSenderSsrc{kSentSsrc}, {kSentSsrc}, initialization,
            destination, source, localMedia, remoteMedia, keyLookup,
            time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter(), nullptr, logger);
    });
    ASSERT_NE(head.head, nullptr);
    // Resolving the manager's promise must not be enough to build the pipelines, since there is no
    // STUN connection yet.
    dtls->promise->Resolve({true});
    Flush();
    // A wait of zero only polls the future. The flush before it makes sure the leg has handled
    // everything pending, so the timeout means it is really waiting and not just late.
    EXPECT_EQ(head.initialization->WaitFor(std::chrono::milliseconds(0)), threading::FutureStatus::Timeout);

    const auto address = [](uint16_t port) {
        return std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    };
    // One pair object goes through the connection, the DTLS completion and the write, and the
    // check at the end compares pointers, so the leg has to hand on this very object.
    const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(address(6000), address(5000));
    const network::SocketId socketId(network::ProtocolType::kUdp, network::Port(5000));
    OnDispatcher([&] {
        const auto connection = std::make_shared<AnsweredStunConnection>(
            clock->GetSteadyClockTimePoint(),
            std::make_shared<stun::StunCandidate>(stun::StunCandidateOrigin::kNetwork,
                                                  sdp::SdpCandidateAttributeCandidateType::kUnknown,
                                                  std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{},
                                                  sdp::IceCredentials(), sdp::IceCredentials(), nullptr, 1),
            socketId, pair, stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(),
            services.eventHandlerFactory);
        // Added before the event is raised, so that a listener that turns to the strategy finds
        // the connection in the collection. The test raises the event itself.
        EXPECT_TRUE(connections->TryAddConnection(connection));
        connections->newStunConnectionEvent->Trigger(connection, nullptr);
    });
    Flush();
    EXPECT_EQ(head.initialization->WaitFor(std::chrono::milliseconds(0)), threading::FutureStatus::Timeout)
        << "the DTLS handshake is still expected";
    // The last of the two conditions, completed for the address pair of the connection that was
    // just added. The pipelines may now be built.
    OnDispatcher([&] { dtls->Complete(pair); });
    ASSERT_EQ(head.initialization->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
    EXPECT_NO_THROW(head.initialization->Get()) << "the pipeline is in place";

    ASSERT_NO_FATAL_FAILURE(AskForSenderReport(*destination, 321, 654321));
    // These sockets offer no way to wait for a write, so the queued work is flushed before the
    // writes are read.
    Flush();

    const auto writes = sockets->Writes();
    // Exactly one write, so nothing was sent while the leg was waiting and the report did not go
    // out twice.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].socketId, socketId);
    EXPECT_EQ(writes[0].addressPair, pair);
    if (!HasTshark()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    // The writes are kept as plain bytes, not as payloads, so the shared helper for raw packets is
    // used here instead of Dissect.
    const auto dissected = protocol::test::DissectFields({writes[0].bytes}, 5005, {"udp.port==5005,rtcp"},
                                                         {"rtcp.pt", "rtcp.senderssrc", "rtcp.sender.packetcount",
                                                          "rtcp.sender.octetcount", "rtcp.sdes.text", "_ws.malformed"});
    EXPECT_EQ(dissected.exitCode, 0) << dissected.errors;
    EXPECT_EQ(dissected.lines, std::vector<std::string>{"200,202|0x11223344|321|654321|leg|"});
}

// A sending leg whose stream ends in the process: the public factory's initialization builds the
// pipelines at once, and the leg's sender report reaches the stream's source origin.
TEST_F(RtcpPipelineHeadFactoryTest, AStreamEndingLegOfThePublicInitializationsFeedsTheSourceOrigin) {
    const auto initializations = RtcpDestinationPipelineHeadInitializationFactory::Create(
        {bufferFactory, clock, std::make_shared<ClearRetrievers>(), logger});
    // The origin's own log, apart from the one given to the source subscription, so that a key
    // frame request does not end up among the expected entries.
    const auto reached = std::make_shared<std::vector<std::string>>();
    const auto destination = std::make_shared<ListeningDestinationSubscription>();
    const auto source =
        std::make_shared<test::FakeSourceSubscription>("S", std::make_shared<std::vector<std::string>>(), 7, 4);
    const auto localMedia = Media("video", {kSentSsrc});
    RtcpPipelineHeadFactory::Head head;
    OnDispatcher([&] {
        head = factory->CreateSubscriptionPipelineHead(
            rtp::SubscriptionStreamIdentifier(7), parsing::RtcpSenderSsrc{kSentSsrc}, {kSentSsrc},
            initializations->CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
                std::make_shared<test::FakeSourceOrigin>("O", reached), dispatcher, logger),
            destination, source, localMedia, Media("video", {}), keyLookup,
            time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter(), nullptr, logger);
    });
    ASSERT_NE(head.head, nullptr);
    ASSERT_EQ(head.initialization->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
    EXPECT_NO_THROW(head.initialization->Get());

    // The octet count is of no interest here, since the origin's log shows only the kind of report
    // and its SSRC.
    ASSERT_NO_FATAL_FAILURE(AskForSenderReport(*destination, 321, 0));
    Flush();
    // The report comes under the leg's sent SSRC, and the single entry shows that it reached the
    // origin once.
    EXPECT_EQ(*reached, std::vector<std::string>{"O SR " + std::to_string(kSentSsrc)});
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
