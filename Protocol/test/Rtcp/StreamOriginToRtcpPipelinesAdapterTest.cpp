// The RTCP of a receiving leg made from its origin's events: a PLI per frame however many
// subscribers ask, a NACK per event, the responder's answer to a sender report; the events come
// from several threads and are handled on the pipeline's. tshark reads what goes on the wire.
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/PcapWriter.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/StreamOriginToRtcpPipelinesAdapter.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <future>
#include <mutex>
#include <thread>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::ToHex;

// Keeps the listeners so the test can raise the origin's events; any thread may raise them.
class FakeDestinationOrigin final : public IRtcpDestinationOrigin {
public:
    // One listener type for each event: the delegate that an EventHandler of const T& takes, so a
    // test raises an event by calling the stored member like a function.
    template <typename T>
    using Listener = typename event::EventHandler<const T&>::InternalDelegateType;

    void Print(std::ostream* stream) const override { *stream << "FakeDestinationOrigin[]"; }
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>>& listener) override {
        senderReports = listener;
        return Registration();
    }
    // Counted like the others, but the listener is dropped: neither test raises receiver reports,
    // and the same goes for the two bit rate registrations below.
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(const Listener<ReceiverReport>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const Listener<KeyFrameRequest>& listener) override {
        keyFrames = listener;
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(const Listener<rtp::Nack>& listener) override {
        nacks = listener;
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const Listener<TemporaryMaximumMediaStreamBitRateRequest>&) override {
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const Listener<rtp::NewFrame>& listener) override {
        newFrames = listener;
        return Registration();
    }
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const Listener<bitrate::BitRateOverride>&) override {
        return Registration();
    }
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(3); }

    // Each member holds the listener last registered for its event and is empty until then, so the
    // adapter must exist before a test calls one. Disposing a registration does not clear it.
    Listener<std::shared_ptr<parsing::RtcpSenderReportPacket>> senderReports;
    Listener<KeyFrameRequest> keyFrames;
    Listener<rtp::Nack> nacks;
    Listener<rtp::NewFrame> newFrames;
    std::shared_ptr<std::atomic<int>> registered = std::make_shared<std::atomic<int>>(0);

private:
    // Every Register method ends here, so the counter gives the total of registrations made but
    // not which ones, and it does not go down on disposal.
    std::unique_ptr<disposable::IDisposable> Registration() {
        ++*registered;
        auto disposed = std::make_shared<std::atomic<bool>>(false);
        return std::make_unique<test::FlagDisposable>(disposed);
    }
};

// Answers every sender report with an empty receiver report that carries the index.
class FakeResponder final : public ISenderReportResponder {
public:
    // Notes the index before it builds the answer, so the entry is there once the answer reaches
    // the end of the pipeline. The report block names the sender of the report as its media SSRC
    // and leaves its other fields at their defaults, which gives the five zero words at the end of
    // the last expected packet.
    bool TryHandleSenderReportPacketFromOrigin(
        const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport, uint32_t index,
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) override {
        indexes.push_back(index);
        auto block = std::make_shared<parsing::RtcpReportPacketReportBlock>();
        block->mediaSsrc = senderReport->GetSenderSsrc().ssrcIdentifier;
        *message = parsing::RtcpDecryptedCompoundMessageBuilder()
                       .WithSenderSsrc({0x0a0a0a0a})
                       .AddPacket(parsing::RtcpReceiverReportPacketBuilder()
                                      .WithSenderSsrc({0x0a0a0a0a})
                                      .AddReportBlock(block)
                                      .Build())
                       .Build();
        return true;
    }
    std::vector<uint32_t> indexes;
};

class StreamOriginToRtcpPipelinesAdapterTest : public ::testing::Test {
protected:
    // The order matters: the pipeline is built, then published through the retriever, and the
    // adapter comes last, so an event raised by a test finds both a listener and a pipeline. A
    // gtest ASSERT cannot be used in a constructor, hence the EXPECT on the creation.
    StreamOriginToRtcpPipelinesAdapterTest() {
        // Switched off before the pipeline gets the retriever: the tests compare plain RTCP bytes,
        // with no encryption, index or tag added.
        retriever->enabled = false;
        std::unique_ptr<disposable::IDisposable> registration;
        EXPECT_TRUE(factory.TryCreateRtcpDestinationPipeline(
            RtcpDestinationFactory::DestinationPipelineType::kOrigin, std::nullopt,
            std::make_shared<test::FakeStatisticsHandlerFactory>(), retriever,
            std::make_shared<test::PostingFilter>(dispatcher), {}, {end}, logger, &pipeline, &registration));
        // Kept for the fixture's lifetime, because the local unique_ptr would otherwise destroy
        // the registration at the end of the constructor.
        registrations.push_back(std::move(registration));
        // The head publishes the pipeline on the pipeline's thread.
        OnDispatcher([&] { pipelineRetriever->SetPipeline(pipeline); });
        adapter = factory.CreateStreamOriginToRtcpPipelinesAdapter(
            parsing::RtcpSenderSsrc{0x0a0a0a0a}, pipelineRetriever, origin, responder, dispatcher, logger);
    }
    // The empty task lets the work queued before it finish while the members still exist, since a
    // destructor's body runs before the members are destroyed. Only then does the fixture give up
    // its own reference to the dispatcher.
    ~StreamOriginToRtcpPipelinesAdapterTest() override {
        OnDispatcher([] {});
        dispatcher.reset();
    }
    // The adapter's tasks, then the pipeline's tasks they queued.
    void Flush() {
        // One round is not enough: an adapter task that runs ahead of the first empty task may
        // queue a pipeline task behind it. The second empty task is posted after that one, so
        // waiting for it covers both.
        OnDispatcher([] {});
        OnDispatcher([] {});
    }
    // Posts the work and blocks until it has run. The posted lambda refers to the local promise
    // and to the parameter, and the wait keeps both alive. Do not call it from the dispatcher's
    // own thread, which would then wait for a task queued behind itself.
    void OnDispatcher(std::function<void()> work) {
        std::promise<void> done;
        dispatcher->Post(
            [&] {
                work();
                done.set_value();
            },
            "test");
        done.get_future().wait();
    }

    tavrin::test::ThreadingTestServices services;
    // The overflow policy is Fail, so the work queued at one time has to stay under the limit. The
    // test with several threads raises 4 * 200 * 3 = 2400 events before it flushes, fewer than the
    // 4096 given here.
    std::shared_ptr<threading::IDispatcher> dispatcher =
        services.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            4096, "RtcpOrigin", threading::ProducerConsumerOverflowPolicy::Fail, true);
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("OriginAdapterTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    // The converter and the factory below share this clock, so one Advance moves the time for
    // both.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<RtcpMessageToPipelinePayloadConverter> toPayload =
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock);
    // Members are initialised in the order of their declaration, so the logger, buffer factory,
    // readers, clock and converter have to stay above the factory that takes them.
    RtcpDestinationFactory factory{
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        toPayload,
        bufferFactory,
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory),
        readers.GetIndexWriter(),
        clock,
        logger};
    std::shared_ptr<protocol::test::FakeDtlsContextRetriever> retriever =
        std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    // The last filter of the pipeline: what it collects is what would go on the wire, together
    // with the threads that delivered it.
    std::shared_ptr<test::CollectingFilter> end = std::make_shared<test::CollectingFilter>();
    std::shared_ptr<RtcpDestinationFactory::Pipeline> pipeline;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    std::shared_ptr<RtcpPipelineRetriever> pipelineRetriever = std::make_shared<RtcpPipelineRetriever>();
    std::shared_ptr<FakeDestinationOrigin> origin = std::make_shared<FakeDestinationOrigin>();
    std::shared_ptr<FakeResponder> responder = std::make_shared<FakeResponder>();
    std::shared_ptr<StreamOriginToRtcpPipelinesAdapter> adapter;
};

TEST_F(StreamOriginToRtcpPipelinesAdapterTest, OnePliPerFrameANackPerEventAndTheAnswerToASenderReport) {
    // Six registrations while the fake offers seven Register methods. The four events raised below
    // must be among them, or their listeners would be empty.
    EXPECT_EQ(*origin->registered, 6);
    KeyFrameRequest request;
    // This sender SSRC does not reach the wire: the expected PLIs carry the adapter's own
    // 0x0a0a0a0a, and only the media SSRC is taken from the request.
    request.SenderSsrc = 1;
    request.MediaSsrc = 0x55667788;
    for (int subscriber = 0; subscriber < 3; ++subscriber) {
        origin->keyFrames(request);
    }
    // The three requests must be handled before the clock moves. Otherwise some of them could be
    // seen at the later time, and the single PLI would no longer show that they were merged.
    Flush();
    clock->Advance(std::chrono::milliseconds(50));  // past the send side's PLI interval
    // The new frame ends the wait begun by the first PLI, so the next request yields a second one.
    // Both the frame and the elapsed interval come before that request.
    origin->newFrames(rtp::NewFrame{});
    origin->keyFrames(request);
    // A NACK entry holds a first number and a mask of the 16 after it. 102 is two after 100, so it
    // sets bit 1, mask 0x0002. 300 is too far away and starts its own entry, giving 00640002 and
    // 012c0000.
    origin->nacks(rtp::Nack{0x55667788, {100, 102, 300}});
    const memory::Buffer2 sr = tavrin::crypto::test::MakeFragmented(
        {tavrin::crypto::test::FromHex("80c80006 55667788 e020a2a9 52a53fc0 00015f90 00000046 0000121d")});
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(memory::Buffer2View<const uint8_t*>(sr), 0,
                                                                             &message));
    // The cast gives null if the first packet is not a sender report. The report's sender,
    // 0x55667788, comes back as the media SSRC in the responder's block.
    origin->senderReports(std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(message->GetPackets()[0]));

    // Waits for the four packets instead of flushing. The size check must stop the test on a
    // mismatch, because the loop below indexes the expected list by the number sent.
    const auto sent = end->WaitFor(4);
    ASSERT_EQ(sent.size(), 4u);
    // A feedback packet does not travel alone: an empty receiver report, 80c90001 and the sender,
    // comes first. Then 81ce is the PLI (type 206) and 81cd the NACK (type 205). The responder's
    // message is a report already and goes out as it is.
    const std::vector<std::string> expected = {
        "80c90001 0a0a0a0a 81ce0002 0a0a0a0a 55667788", "80c90001 0a0a0a0a 81ce0002 0a0a0a0a 55667788",
        "80c90001 0a0a0a0a 81cd0004 0a0a0a0a 55667788 00640002 012c0000",
        "81c90007 0a0a0a0a 55667788 00000000 00000000 00000000 00000000 00000000"};
    for (size_t index = 0; index < sent.size(); ++index) {
        EXPECT_EQ(ToHex(BytesOf(sent[index]->GetBuffer2())), ToHex(tavrin::crypto::test::FromHex(expected[index])));
    }
    EXPECT_EQ(responder->indexes, std::vector<uint32_t>{3}) << "two PLIs and a NACK used 0 to 2";

    // The byte comparison has run by now, so a host without tshark loses only the second reading
    // of the same packets.
    if (tavrin::test::ExternalProcess::Run({"tshark", "--version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    tavrin::test::ScratchDirectory directory("tavrin-rtcp-origin");
    const std::string path = directory.File("origin.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& payload : sent) {
        pcap.Write(5005, 5005, BytesOf(payload->GetBuffer2()));
    }
    // Closed before tshark starts, since another process reads the file and needs it complete.
    pcap.Close();
    // The -d option makes tshark read port 5005 as RTCP, which it would not know from the port
    // alone. All occurrences of a field are joined with commas and the fields parted by bars, so a
    // PLI with its leading report prints as 201,206 and three empty fields.
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5005,rtcp",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "rtcp.pt",
                                                            "-e",
                                                            "rtcp.rtpfb.nack_pid",
                                                            "-e",
                                                            "rtcp.rtpfb.nack_blp",
                                                            "-e",
                                                            "_ws.malformed"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    // Trimming removes the final newline, which would otherwise add an empty last line to the
    // split.
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"201,206|||", "201,206|||", "201,205|100,102,300|0x0002,0x0000|", "201|||"}))
        << result.output;
}

TEST_F(StreamOriginToRtcpPipelinesAdapterTest, EventsFromSeveralThreadsAreHandledOnThePipelinesThread) {
    constexpr int kPerThread = 200;
    // Each NACK gets a number of its own: thread * 200 + count runs from 0 to 799 over the four
    // threads, so no two events ask for the same packet.
    auto raise = [&](int thread) {
        for (int count = 0; count < kPerThread; ++count) {
            KeyFrameRequest request;
            request.MediaSsrc = 0x55667788;
            origin->keyFrames(request);
            origin->nacks(rtp::Nack{0x55667788, {static_cast<uint64_t>(thread * kPerThread + count)}});
            origin->newFrames(rtp::NewFrame{});
        }
    };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back(raise, thread);
    }
    // All the threads are joined before the flush, so no event can be raised behind the empty
    // tasks it waits on.
    for (auto& thread : threads) {
        thread.join();
    }
    Flush();
    const auto sent = end->WaitFor(4 * kPerThread);
    size_t nacks = 0;
    for (const auto& payload : sent) {
        // The leading receiver report takes bytes 0 to 7, so byte 9 is the type of the second
        // packet: 0xcd for a NACK, 0xce for a PLI. Only NACKs are counted, as the number of PLIs
        // depends on how the threads interleave.
        nacks += BytesOf(payload->GetBuffer2())[9] == 0xcd ? 1 : 0;
    }
    EXPECT_EQ(nacks, static_cast<size_t>(4 * kPerThread)) << "every NACK event sent once";
    // Comparing with the first entry shows that one thread delivered everything, though four
    // raised the events.
    for (const auto& thread : end->Threads()) {
        EXPECT_EQ(thread, end->Threads().front());
    }
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
