// The application track end to end in one process: master packets through the payload encoder and
// the encoding adapter into a slave's outgoing track, written as application-track messages, read
// back by the message handler into the master sections' streams, and raised by the payload decoder
// under the id of the slave that delivered them. tshark dissects the outer packets as RTP.
#include "ApplicationTrackTestDoubles.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Master/ApplicationTrackDecodingAdapter.h"
#include "Master/ApplicationTrackEncodingAdapter.h"
#include "Master/ApplicationTrackMessage.h"
#include "Master/ApplicationTrackPayloadDecoder.h"
#include "Master/ApplicationTrackPayloadEncoder.h"
#include "Master/WebrtcApplicationTrackMessageHandler.h"
#include "ProtocolTest/PcapWriter.h"
#include "Webrtc/Master/WebrtcApplicationTrackMessageHandlerFactory.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <boost/algorithm/string.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

using doubles::Bytes;

// Checks both directions of the track without a network. On the way out, whatever the encoder
// publishes is caught by a handler on the outgoing stream and kept as bytes in written_, ready to
// be read right after the call. On the way in, tests feed those messages, or packets built by
// hand, to a message handler or a decoder. That side works through the shared dispatcher, so Drain
// has to come between delivering a packet and looking at its effect. Fakes record what reaches the
// RTP and RTCP handlers and can be told to fail.
constexpr uint32_t kTrackSsrc = 5555;

// One application section with payload type 120 on a 90 kHz clock. Both values show up again in
// the outer headers: 120 in the second byte, and 90000 timestamp ticks per second.
std::string ApplicationSection(uint32_t ssrc) {
    return "m=application 1 UDP/TLS/RTP/SAVPF 120\nc=IN IP4 0.0.0.0\na=rtpmap:120 tavrin-data/90000\na=sendrecv\n"
           "a=ssrc:" +
           std::to_string(ssrc) + " cname:slave\n";
}

// Any media name other than "audio" gives the video section.
std::string MasterSection(const std::string& media, uint32_t ssrc) {
    return media == "audio"
               ? "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\na=ssrc:" + std::to_string(ssrc) +
                     " cname:m\n"
               : "m=video 9 RTP/AVPF 96\na=rtpmap:96 VP8/90000\na=sendonly\na=ssrc:" + std::to_string(ssrc) +
                     " cname:m\n";
}

// Members are built in declaration order and destroyed in reverse, so the threading services come
// first and outlive the dispatcher, streams and registrations that use them.
class ApplicationTrackTest : public ::testing::Test {
protected:
    // The capturing handler is registered before the encoder exists, so no published packet can be
    // missed.
    void SetUp() override {
        outgoingOrigin_ = services_.streamManager->CreateStream(
            services_.Read(webrtc::test::StreamTestServices::SessionLines() + ApplicationSection(kTrackSsrc)));
        sendPath_ = services_.streamManager->SubscribeToStream(outgoingOrigin_);
        // Stays in place as long as sendRegistration_ is held. The handler stores into this
        // fixture, so it must not outlive it.
        sendRegistration_ = sendPath_->RegisterRtpMessageHandler(
            [this](const std::shared_ptr<pipeline::Payload>& payload) {
                // Turns the payload into the complete message, outer header included, and keeps it
                // as plain bytes that the tests can index and compare.
                written_.push_back(
                    tavrin::crypto::test::BytesOf(ApplicationTrackMessage::Write(*payload, bufferFactory_)));
                return true;
            },
            "send path");
        // The factory function fills a pointer of the concrete type; the fixture then keeps it by
        // its interface, which is also what the encoder is given.
        std::shared_ptr<ApplicationTrackEncodingAdapter> adapter;
        ASSERT_TRUE(ApplicationTrackEncodingAdapter::TryCreateApplicationTrackEncodingAdapter(
            outgoingOrigin_, {streamAdapterFactory_, clock_}, services_.logger, &adapter));
        adapter_ = adapter;
        // The converter and generator stay reachable as members, so a test can make either one
        // fail after the encoder was built.
        encoder_ = std::make_shared<ApplicationTrackPayloadEncoder>(
            converter_, generator_, std::make_shared<doubles::FakeSenderReportResponder>(), adapter_);
    }

    // A message handler over two master sections (audio 1111 and video 2222), built by its factory.
    std::shared_ptr<IWebrtcApplicationTrackMessageHandler> MakeMessageHandler() {
        // Audio comes first and video second, and the loop below keeps that order, so position 0
        // in masterOrigins_ is audio and 1 is video.
        const auto sdp = services_.Read(webrtc::test::StreamTestServices::SessionLines() +
                                        MasterSection("audio", 1111) + MasterSection("video", 2222));
        auto handler = handlerFactory_.CreateWebrtcApplicationTrackMessageHandler(
            nullptr, nullptr, nullptr, sdp, dispatcher_, nullptr, services_.logger);
        for (const auto& media : sdp->GetSdpMedias()) {
            // Each section gets a stream of its own, made from a description with just that
            // section and the same SSRC as in the combined one.
            const auto one =
                services_.Read(webrtc::test::StreamTestServices::SessionLines() +
                               (media->GetMediaLineValue()->GetMediaType() == protocol::sdp::SdpMediaValueType::kAudio
                                    ? MasterSection("audio", 1111)
                                    : MasterSection("video", 2222)));
            auto origin = services_.streamManager->CreateStream(one);
            auto subscription = services_.streamManager->SubscribeToStream(origin);
            masterOrigins_.push_back(origin);
            std::unique_ptr<disposable::IDisposable> registration;
            // The stream's own section goes in first, followed twice by the matching section of
            // the handler's description.
            EXPECT_TRUE(handler->TryAddIStream(origin->GetSdp()->GetSdpMedias()[0], media, media, origin, subscription,
                                               &registration));
            // Kept in the fixture so that the streams stay registered after this function returns.
            registrations_.push_back(std::move(registration));
        }
        // Comes after the last stream was added, once for the whole handler.
        EXPECT_TRUE(handler->FinishAddingIStreams());
        return handler;
    }

    // Takes a full message as the encoder wrote it and passes on only the packet carried behind
    // the outer header.
    static std::shared_ptr<pipeline::Payload> ReceivedPayload(const Bytes& message) {
        std::shared_ptr<const memory::IBuffer> carried;
        EXPECT_TRUE(ApplicationTrackMessage::TryReadCarriedPacket(
            std::make_shared<memory::Buffer2IBufferAdapter>(doubles::Buffer2Of(message)), &carried));
        pipeline::PayloadBuilder builder;
        // Marked as RTP even if an RTCP compound is carried, since the outer packet is RTP. The
        // message handler has to tell the two apart by the carried bytes.
        builder.WithMediaData(carried).WithMediaType(pipeline::MediaType::kRtp);
        return builder.BuildPayload();
    }

    // Skips the outer header altogether, so a test can hand over any bytes, malformed or empty,
    // that the encoder would not write.
    static std::shared_ptr<pipeline::Payload> CarriedPayload(const Bytes& carried) {
        pipeline::PayloadBuilder builder;
        builder.WithMediaData(doubles::Buffer2Of(carried)).WithMediaType(pipeline::MediaType::kRtp);
        return builder.BuildPayload();
    }

    // Queues a task behind everything dispatched so far and waits until it has run, by which time
    // the earlier tasks are done. A timeout fails the test but returns only from this function.
    void Drain() {
        std::promise<void> done;
        dispatcher_->Dispatch([&done] { done.set_value(); }, "Drain");
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }

    tavrin::test::ThreadingTestServices threading_;
    webrtc::test::StreamTestServices services_;
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory_ = std::make_shared<StreamAdapterFactory>();
    // The start value is in microseconds: 2000000 is 2 s, which at 90 kHz gives the first outer
    // timestamp of 180000.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(2000000);
    // Message handlers, the decoder and Drain all have to use this same dispatcher; Drain says
    // nothing about work queued elsewhere.
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_ = std::make_shared<threading::ThreadsafeDispatcher>(
        threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            1000, "ApplicationTrackTest", threading::ProducerConsumerOverflowPolicy::Fail, false));
    // Keeps the handlers it creates, in order. Tests read handlers.at(0), which is the right one
    // because each of them creates a single message handler, and only after that has happened.
    std::shared_ptr<doubles::FakeRtpMessageHandlerFactory> rtpFactory_ =
        std::make_shared<doubles::FakeRtpMessageHandlerFactory>();
    std::shared_ptr<doubles::FakeRtcpMessageHandlerFactory> rtcpFactory_ =
        std::make_shared<doubles::FakeRtcpMessageHandlerFactory>();
    // Copies members declared above it, so it has to stay below the fakes, the stream adapter
    // factory and the threading services, or it would be built from members not yet initialized.
    WebrtcApplicationTrackMessageHandlerFactory handlerFactory_{
        rtpFactory_,
        rtcpFactory_,
        streamAdapterFactory_,
        threading_.dispatcherFactory,
        std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(threading_.disposableFactory,
                                                                            threading_.dispatcherFactory),
        threading_.disposableFactory};
    std::shared_ptr<doubles::FakeRtcpConverter> converter_ = std::make_shared<doubles::FakeRtcpConverter>();
    std::shared_ptr<doubles::FakeRtcpMessageGenerator> generator_ =
        std::make_shared<doubles::FakeRtcpMessageGenerator>();
    std::shared_ptr<IStreamOrigin> outgoingOrigin_;
    std::shared_ptr<IStreamSubscription> sendPath_;
    std::unique_ptr<disposable::IDisposable> sendRegistration_;
    std::shared_ptr<IApplicationTrackEncodingAdapter> adapter_;
    std::shared_ptr<ApplicationTrackPayloadEncoder> encoder_;
    // Holds one entry per message in the order of publishing, and is never cleared within a test.
    std::vector<Bytes> written_;
    std::vector<std::shared_ptr<IStreamOrigin>> masterOrigins_;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

TEST_F(ApplicationTrackTest, CarriesMasterRtpWholeBehindTheTracksOwnHeader) {
    // The two packets differ in everything the outer header might take over: marker, sequence
    // number and timestamp. The second also carries a larger payload of 1000 bytes.
    const Bytes audio = doubles::RtpPacket(111, 0x1234, 777, 1111, true);
    const Bytes video = doubles::RtpPacket(96, 0xfffe, 888, 2222, false, 1000);
    encoder_->PublishRtpMessage(doubles::MasterRtpPayload(audio));
    // Moves only the outer clock. The carried timestamps 777 and 888 are unrelated to it, which
    // shows that the outer timestamp comes from the clock.
    clock_->Advance(std::chrono::seconds(1));
    encoder_->PublishRtpMessage(doubles::MasterRtpPayload(video));
    ASSERT_EQ(written_.size(), 2u);

    const std::vector<Bytes> carried = {audio, video};
    for (size_t i = 0; i < 2; ++i) {
        const Bytes& message = written_[i];
        // Twelve bytes is an RTP header without CSRCs or extension, so nothing else may be added
        // to the carried packet.
        ASSERT_EQ(message.size(), carried[i].size() + 12);
        EXPECT_EQ(message[0], 0x80) << "version 2, no padding, extension or CSRCs";
        // The marker is the top bit and the payload type the lower seven: the first message has
        // 0x80 | 120 = 0xf8, the second plain 120 = 0x78.
        EXPECT_EQ(message[1], (i == 0 ? 0x80 : 0x00) | 120) << "the carried marker and the track's payload type";
        // The outer sequence number repeats the carried one, 0x12 and 0x34 for the first packet,
        // so a lost packet leaves the same gap in both.
        EXPECT_EQ(message[2], carried[i][2]);
        EXPECT_EQ(message[3], carried[i][3]);
        EXPECT_EQ(doubles::Read32(message, 8), kTrackSsrc);
        EXPECT_EQ(Bytes(message.begin() + 12, message.end()), carried[i]);
    }
    // 2 s at 90 kHz, then one second later.
    EXPECT_EQ(doubles::Read32(written_[0], 4), 180000u);
    // Compares the difference, so this check holds for any start value of the clock.
    EXPECT_EQ(doubles::Read32(written_[1], 4) - doubles::Read32(written_[0], 4), 90000u);

    // Read back, each packet reaches the RTP handler whole and the stream of its section.
    auto handler = MakeMessageHandler();
    std::vector<std::shared_ptr<pipeline::Payload>> delivered;
    // A second subscription to the master video stream, beside the one the handler was given. It
    // sees what the handler publishes into that stream.
    auto subscription = services_.streamManager->SubscribeToStream(masterOrigins_[1]);
    auto registration = subscription->RegisterRtpMessageHandler(
        [&delivered](const std::shared_ptr<pipeline::Payload>& payload) {
            delivered.push_back(payload);
            return true;
        },
        "master video");
    for (const auto& message : written_) {
        handler->HandleMessage(ReceivedPayload(message));
    }
    Drain();
    // The fake RTP handler gets both packets, unchanged and in order, while the video subscription
    // below gets only the one with SSRC 2222.
    EXPECT_EQ(rtpFactory_->handlers.at(0)->Packets(), carried);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0]->GetPayloadIdentifier().GetValue(), 2222u);
}

TEST_F(ApplicationTrackTest, RefusesAMasterPayloadWithoutItsHeader) {
    // Starts from a valid payload and replaces its information with one that has only the type
    // filled in, so the parsed header is the one thing lacking.
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 111;
    pipeline::PayloadBuilder builder(doubles::MasterRtpPayload(doubles::RtpPacket(111, 1, 1, 1111, false)));
    builder.WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
    // Has to exist before the call that asserts, so that the assertion is counted here as an
    // expected one.
    tavrin::test::ExpectedDebugAssertions expected;
    encoder_->PublishRtpMessage(builder.BuildPayload());
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(expected.Count(), 1u);

    // A control payload passes the adapter without being published.
    pipeline::PayloadBuilder control;
    control.WithMediaType(pipeline::MediaType::kControl);
    // Goes straight to the adapter, past the encoder, because the rule for control payloads is the
    // adapter's own.
    adapter_->PublishPayload(control.BuildPayload());
    EXPECT_TRUE(written_.empty());
}

TEST_F(ApplicationTrackTest, CarriesEachSenderReportAsACompoundNumberedByTheGenerator) {
    const auto report = doubles::SenderReport(1111, 123456);
    // Publishing the same report twice leaves the outer sequence number as the visible difference
    // between the two messages.
    encoder_->PublishSenderReportPacket(report);
    encoder_->PublishSenderReportPacket(report);
    ASSERT_EQ(written_.size(), 2u);
    // The expected bytes are built apart from the encoder, from the SSRC and sender information of
    // the report.
    const Bytes compound = doubles::SenderReportCompound(1111, report->GetSenderInfo());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(written_[i][1], 120) << "marker 0";
        // The number comes from the generator and counts 0, 1 here, unlike RTP, where it is taken
        // from the carried packet.
        EXPECT_EQ(written_[i][3], i) << "the message index as sequence number";
        EXPECT_EQ(doubles::Read32(written_[i], 8), kTrackSsrc);
        EXPECT_EQ(Bytes(written_[i].begin() + 12, written_[i].end()), compound);
    }

    auto handler = MakeMessageHandler();
    std::vector<uint32_t> reported;
    auto subscription = services_.streamManager->SubscribeToStream(masterOrigins_[0]);
    // Registered on the audio stream, whose SSRC 1111 is the sender of the report.
    auto registration = subscription->RegisterSenderReportHandler(
        [&reported](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& packet) {
            reported.push_back(packet->GetSenderInfo().rtpTimestamp);
            return true;
        });
    // One message is enough for the way back, and exactly one report is expected from it.
    handler->HandleMessage(ReceivedPayload(written_[0]));
    Drain();
    // The RTCP handler gets the compound byte for byte, and the stream gets the parsed report with
    // its RTP timestamp of 123456.
    EXPECT_EQ(rtcpFactory_->handlers.at(0)->Packets(), std::vector<Bytes>{compound});
    EXPECT_EQ(reported, std::vector<uint32_t>{123456u});

    // Nothing is written when the generator or the converter fails; only the first is reported.
    tavrin::test::ExpectedDebugAssertions expected;
    // Stays set for the second attempt, so there both fail. The single assertion counted
    // afterwards belongs to the generator, as the converter alone caused none.
    converter_->fail = true;
    encoder_->PublishSenderReportPacket(report);
    EXPECT_EQ(expected.Count(), 0u);
    generator_->fail = true;
    encoder_->PublishSenderReportPacket(report);
    EXPECT_EQ(expected.Count(), 1u);
    // Still the two messages from the start of the test.
    EXPECT_EQ(written_.size(), 2u);
}

// Each case is fed to the same handler, and both fakes are checked every time, so a packet taken
// for the wrong kind is noticed too.
TEST_F(ApplicationTrackTest, MessageHandlerFeedsOnlyWellFormedPacketsOfTheMasterSections) {
    auto handler = MakeMessageHandler();
    const protocol::rtcp::parsing::SenderInfo info;
    Bytes goodRtcp = doubles::SenderReportCompound(2222, info);
    // 0x81 is version 2 with one report block. The length field 7 means (7 + 1) * 4 = 32 bytes,
    // which is why the packet is filled up to 32 with zeros after the two SSRCs.
    Bytes receiverReport{0x81, 201, 0x00, 0x07};  // from the peer 9999, one block about 1111
    doubles::Put32(&receiverReport, 9999);
    doubles::Put32(&receiverReport, 1111);
    receiverReport.resize(32, 0);
    // As RTCP it would be complete, (1 + 1) * 4 = 8 bytes, but an RTP header alone needs 12.
    Bytes xr{0x80, 207, 0x00, 0x01};  // read as RTP, and too short for it
    doubles::Put32(&xr, 1111);
    Bytes truncatedCompound = goodRtcp;
    // One byte less and the last packet's length field points past the end, which has to reject
    // the whole compound.
    truncatedCompound.pop_back();
    Bytes longLength = goodRtcp;
    // Sets the low byte of the first packet's length to 64, so it claims at least (64 + 1) * 4 =
    // 260 bytes.
    longLength[3] = 0x40;
    Bytes csrcsBeyondSize = doubles::RtpPacket(111, 1, 1, 1111, false, 0);
    // The low four bits give 15 CSRCs, 15 * 4 = 60 bytes that would have to follow the 12-byte
    // header.
    csrcsBeyondSize[0] = 0x9f;
    Bytes extensionBeyondSize = doubles::RtpPacket(111, 1, 1, 1111, false, 0);
    // The extension starts at offset 12 with a two-byte identifier, so offset 14 is the high byte
    // of its length. 0xff there claims at least 0xff00 = 65280 words of four bytes.
    extensionBeyondSize[14] = 0xff;
    Bytes paddingBeyondSize = doubles::RtpPacket(111, 1, 1, 1111, false, 4);
    // Sets the padding bit, which gives the last byte its meaning as the padding length: 200 bytes
    // in a packet with a payload of 4.
    paddingBeyondSize[0] |= 0x20;
    paddingBeyondSize.back() = 200;

    // The two numbers tell by how much each fake's packet count has to grow for this case.
    struct Case {
        const char* name;
        Bytes carried;
        int rtp;
        int rtcp;
    };
    // The first four rows are delivered, the others dropped. The version is the top two bits: 0x40
    // is version 1 and 0xc0 version 3. The row with marker and type 96 has 0x80 | 96 = 224 as its
    // second byte, close to the RTCP types 200 and 201, and must still count as RTP.
    const std::vector<Case> cases = {
        {"RTP of a master section", doubles::RtpPacket(111, 7, 7, 1111, false), 1, 0},
        {"RTP with marker and type 96", doubles::RtpPacket(96, 7, 7, 2222, true), 1, 0},
        {"SR and SDES of a master section", goodRtcp, 0, 1},
        {"RR about a master section", receiverReport, 0, 1},
        {"RTP of an unknown SSRC", doubles::RtpPacket(111, 7, 7, 4242, false), 0, 0},
        {"SR of an unknown SSRC", doubles::SenderReportCompound(4242, info), 0, 0},
        {"empty", {}, 0, 0},
        {"one byte 0x80", {0x80}, 0, 0},
        {"version 1", {0x40, 0x00, 0x00, 0x00}, 0, 0},
        {"version 3", {0xc0, 0xc8, 0x00, 0x00}, 0, 0},
        {"XR is read as RTP", xr, 0, 0},
        {"compound cut short", truncatedCompound, 0, 0},
        {"RTCP length past the end", longLength, 0, 0},
        {"CSRC list past the end", csrcsBeyondSize, 0, 0},
        {"extension past the end", extensionBeyondSize, 0, 0},
        {"padding past the end", paddingBeyondSize, 0, 0},
    };
    auto* rtp = rtpFactory_->handlers.at(0).get();
    auto* rtcp = rtcpFactory_->handlers.at(0).get();
    for (const auto& c : cases) {
        // The fakes keep the packets of earlier cases, so each case is judged by the growth and
        // not by the total.
        const size_t rtpBefore = rtp->Packets().size();
        const size_t rtcpBefore = rtcp->Packets().size();
        handler->HandleMessage(CarriedPayload(c.carried));
        // Without it the counts could be read before the handler's work has run, and a case that
        // expects zero would pass for the wrong reason.
        Drain();
        EXPECT_EQ(rtp->Packets().size() - rtpBefore, static_cast<size_t>(c.rtp)) << c.name;
        EXPECT_EQ(rtcp->Packets().size() - rtcpBefore, static_cast<size_t>(c.rtcp)) << c.name;
    }
}

TEST_F(ApplicationTrackTest, MessageHandlerRefusesASectionWithoutSsrcAndUndoesRefusedRegistrations) {
    // Built here and not with MakeMessageHandler, which would add valid streams first and disturb
    // the counts below.
    auto handler = handlerFactory_.CreateWebrtcApplicationTrackMessageHandler(
        nullptr, nullptr, nullptr,
        services_.Read(webrtc::test::StreamTestServices::SessionLines() + MasterSection("audio", 1111)), dispatcher_,
        nullptr, services_.logger);
    auto* rtp = rtpFactory_->handlers.at(0).get();
    auto* rtcp = rtcpFactory_->handlers.at(0).get();
    // A complete audio section except for its SSRC line, without which packets could not be
    // matched to the stream.
    const auto noSsrc = services_.Read(webrtc::test::StreamTestServices::SessionLines() +
                                       "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\n");
    auto origin = services_.streamManager->CreateStream(noSsrc);
    auto subscription = services_.streamManager->SubscribeToStream(origin);
    const auto& media = origin->GetSdp()->GetSdpMedias()[0];
    std::unique_ptr<disposable::IDisposable> registration;
    {
        // Covers both refusals in this block; each one asserts once, which gives the count of 2 at
        // its end.
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_FALSE(handler->TryAddIStream(media, media, media, origin, subscription, &registration));
        EXPECT_EQ(registration, nullptr);
        // The missing SSRC is noticed before anything is registered with either fake, so there is
        // nothing to undo.
        EXPECT_TRUE(rtp->streams.empty());
        EXPECT_TRUE(rtcp->origins.empty());

        // A refused RTCP origin: the other two registrations are released on the dispatcher.
        rtcp->refuseOrigins = true;
        const auto withSsrc =
            services_.Read(webrtc::test::StreamTestServices::SessionLines() + MasterSection("audio", 1111));
        auto second = services_.streamManager->CreateStream(withSsrc);
        const auto& secondMedia = second->GetSdp()->GetSdpMedias()[0];
        EXPECT_FALSE(handler->TryAddIStream(secondMedia, secondMedia, secondMedia, second,
                                            services_.streamManager->SubscribeToStream(second), &registration));
        EXPECT_EQ(registration, nullptr);
        // The release runs on another thread, so the counters are polled. One removal on each side
        // means that nothing is left behind and nothing is released twice.
        tavrin::test::WaitUntil([&] { return *rtp->removed == 1 && *rtcp->removed == 1; });
        EXPECT_EQ(expected.Count(), 2u);
    }
    // Both subscriptions handed in are listed, although both additions were refused.
    EXPECT_EQ(handler->GetStreamSubscriptions().size(), 2u);
}

TEST_F(ApplicationTrackTest, DecoderRaisesEveryPacketUnderTheIdOfTheSlaveThatDeliveredIt) {
    auto handler = MakeMessageHandler();
    auto decoder = ApplicationTrackPayloadDecoder::CreateApplicationTrackPayloadDecoder(
        handler, dispatcher_, threading_.eventHandlerFactory, threading_.disposableFactory);
    // The listeners run on the dispatcher's thread while the test thread reads the lists, so every
    // access to them takes this lock.
    std::mutex mutex;
    std::vector<std::pair<uint64_t, uint32_t>> rtp;
    std::vector<std::pair<uint64_t, uint32_t>> reports;
    // The listeners are added before the first packet is delivered, and the returned objects are
    // held to the end of the test.
    auto rtpListener = decoder->rtpMessageEventHandler_->AddListener(
        [&](const uint64_t& id, const std::shared_ptr<pipeline::Payload>& payload) {
            std::lock_guard<std::mutex> lock(mutex);
            rtp.emplace_back(id, static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue()));
            return true;
        },
        "test");
    auto reportListener = decoder->senderReportPacketEventHandler_->AddListener(
        [&](const uint64_t& id, const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.emplace_back(id, report->GetSenderSsrc().ssrcIdentifier);
            return true;
        },
        "test");

    // Two slaves' incoming tracks, each with its adapter.
    std::vector<std::shared_ptr<IStreamOrigin>> incoming;
    std::vector<std::shared_ptr<ApplicationTrackDecodingAdapter>> adapters;
    std::vector<std::unique_ptr<disposable::IDisposable>> adapterRegistrations;
    // The ids 7 and 9 also serve as the SSRCs of the two incoming tracks. Neither equals its
    // position in the vectors or a master SSRC, so a mix-up shows in the results.
    for (uint64_t id : {7u, 9u}) {
        incoming.push_back(services_.streamManager->CreateStream(services_.Read(
            webrtc::test::StreamTestServices::SessionLines() + ApplicationSection(static_cast<uint32_t>(id)))));
        adapters.push_back(ApplicationTrackDecodingAdapter::CreateApplicationTrackDecodingAdapter(
            id, services_.streamManager->SubscribeToStream(incoming.back()), threading_.eventHandlerFactory,
            threading_.disposableFactory));
        // Makes an empty slot first, so that the decoder can write the registration straight into
        // the vector.
        adapterRegistrations.emplace_back();
        EXPECT_TRUE(decoder->TryAddIApplicationTrackDecodingAdapter(adapters.back(), &adapterRegistrations.back()));
    }
    // Takes the position of the slave, not its id: 0 stands for id 7 and 1 for id 9. The packet
    // goes in without an outer header, as it would look once that was removed.
    const auto deliver = [&](size_t slave, const Bytes& carried) {
        incoming[slave]->PublishRtpMessage(CarriedPayload(carried));
    };
    deliver(0, doubles::RtpPacket(111, 1, 1, 1111, false));
    deliver(1, doubles::RtpPacket(96, 1, 1, 2222, false));
    deliver(1, doubles::SenderReportCompound(1111, {}));
    // The same master SSRC 2222 now arrives through the other slave, so the id cannot be derived
    // from the SSRC.
    deliver(0, doubles::RtpPacket(96, 2, 2, 2222, false));
    Drain();
    {
        // The block frees the lock before the next delivery. Holding it through Drain would block
        // the listeners, and with them the task Drain waits for.
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(rtp, (std::vector<std::pair<uint64_t, uint32_t>>{{7, 1111}, {9, 2222}, {7, 2222}}));
        EXPECT_EQ(reports, (std::vector<std::pair<uint64_t, uint32_t>>{{9, 1111}}));
    }

    // A disposed adapter registration stops that slave's delivery.
    adapterRegistrations[0].reset();
    deliver(0, doubles::RtpPacket(111, 3, 3, 1111, false));
    Drain();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(rtp.size(), 3u);
}

TEST_F(ApplicationTrackTest, TsharkDissectsTheOuterPacketsAsWellFormedRtp) {
    // One message of each kind: RTP with marker, RTP without, and a sender report.
    encoder_->PublishRtpMessage(doubles::MasterRtpPayload(doubles::RtpPacket(111, 0x1234, 777, 1111, true)));
    encoder_->PublishRtpMessage(doubles::MasterRtpPayload(doubles::RtpPacket(96, 0x1235, 778, 2222, false, 900)));
    encoder_->PublishSenderReportPacket(doubles::SenderReport(1111));
    ASSERT_EQ(written_.size(), 3u);

    tavrin::test::ScratchDirectory directory("tavrin-application-track");
    const std::string path = directory.File("track.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& message : written_) {
        pcap.Write(5004, 5004, message);
    }
    // The capture is closed before tshark opens it, so that all three packets are in the file.
    pcap.Close();
    // The -d option makes tshark read UDP port 5004, used for both ends of each packet, as RTP.
    // The last field shows the severity of any complaint tshark has about a packet.
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5004,rtp",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-e",
                                                            "rtp.version",
                                                            "-e",
                                                            "rtp.padding",
                                                            "-e",
                                                            "rtp.ext",
                                                            "-e",
                                                            "rtp.cc",
                                                            "-e",
                                                            "rtp.marker",
                                                            "-e",
                                                            "rtp.p_type",
                                                            "-e",
                                                            "rtp.seq",
                                                            "-e",
                                                            "rtp.ssrc",
                                                            "-e",
                                                            "_ws.expert.severity"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    // Without trimming, the final line break would make the split return a fourth, empty line.
    const std::string output = boost::algorithm::trim_copy(result.output);
    boost::algorithm::split(lines, output, boost::is_any_of("\n"));
    ASSERT_EQ(lines.size(), 3u) << result.output;
    // 4660 and 4661 are the carried sequence numbers 0x1234 and 0x1235, the 0 is the generator's
    // first number, and 0x15b3 is 5555, the SSRC of the track. Nothing after the last separator
    // means that tshark had no complaint.
    const std::vector<std::string> expected = {
        "2|0|0|0|1|120|4660|0x000015b3|",
        "2|0|0|0|0|120|4661|0x000015b3|",
        "2|0|0|0|0|120|0|0x000015b3|",
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(boost::algorithm::trim_copy(lines[i]), expected[i]) << "packet " << i;
    }
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
