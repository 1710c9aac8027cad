// RED conversion and stripping: tables of RTP payloads in and out, byte for byte, in the one-block
// form of RFC 2198 (block header 0|PT behind the header extension, then the media).
#include "Rtp/RedConversionFilter.h"
#include "Rtp/RedStrippingFilter.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"
#include "ProtocolTest/FecTestPackets.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::Payload;
using pipeline::PayloadContainer;
using protocol::test::FecTestMediaPacket;
using protocol::test::MakeFecTestPayload;
using Bytes = std::vector<uint8_t>;
using ContainerSink = pipeline::MediaSinkHandler2<PayloadContainer&&>;
using PayloadSink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

constexpr uint8_t kRed = 116;
// Eight bytes in all: a four-byte block header that counts one word, then that word. The tests use
// it to check that the RED block header goes behind the extension and not in front of it.
const Bytes kExtension = {0xbe, 0xde, 0x00, 0x01, 0x10, 0x2a, 0x00, 0x00};

// Copies out the whole data, extension included, so a comparison also catches a change ahead of
// the media.
Bytes BytesOf(const Payload& payload) {
    const memory::Buffer2& data = payload.GetBuffer2();
    Bytes bytes(data.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), bytes.data(), 0, bytes.size());
    return bytes;
}

// The sequence number does not fit in 16 bits and the marker is set, so that a filter which
// rebuilt a payload without carrying these fields over, or cut the number short, would show in the
// comparisons.
std::shared_ptr<Payload> Rtp(uint8_t type, const Bytes& extension, const Bytes& media) {
    FecTestMediaPacket packet;
    packet.sequenceNumber = 65537;
    packet.timestamp = 90000;
    packet.marker = true;
    packet.payloadType = type;
    packet.extension = extension;
    packet.payload = media;
    return MakeFecTestPayload(packet);
}

Bytes Concat(const Bytes& first, const Bytes& second) {
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

class RedFiltersTest : public testing::Test {
protected:
    // The reader and writer are shared by the three filters below and are used to build them, so
    // they must be declared first. All three list the types 96 and 100, which lets the strippers
    // undo what the converter does.
    std::shared_ptr<const fec::RedPayloadReader> reader_ = std::make_shared<fec::RedPayloadReader>(kRed);
    std::shared_ptr<const fec::RedPayloadWriter> writer_ =
        std::make_shared<fec::RedPayloadWriter>(std::make_shared<memory::BufferFactory>());
    RedConversionFilter converter_{{96, 100}, reader_, writer_};
    // The same stripping is tested in two forms: on containers, which also carry an assembly line
    // payload, and on plain shared payloads for the receive side.
    RedStrippingFilter<PayloadContainer&&> sendStripper_{{96, 100}, reader_, writer_};
    RedStrippingFilter<const std::shared_ptr<Payload>&> receiveStripper_{{96, 100}, reader_, writer_};

    // The container is moved into the filter, so a caller that still needs the payload must keep
    // its own pointer to it, as the conversion test does with red.
    template <typename Filter>
    std::vector<PayloadContainer> PassContainer(Filter& filter, PayloadContainer&& container) {
        std::vector<PayloadContainer> out;
        filter.ApplyFilter(std::move(container),
                           ContainerSink([&](PayloadContainer&& passed) { out.push_back(std::move(passed)); }));
        return out;
    }
    std::vector<std::shared_ptr<Payload>> PassReceive(const std::shared_ptr<Payload>& payload) {
        std::vector<std::shared_ptr<Payload>> out;
        receiveStripper_.ApplyFilter(
            payload, PayloadSink([&](const std::shared_ptr<Payload>& passed) { out.push_back(passed); }));
        return out;
    }
};

TEST_F(RedFiltersTest, ConvertsListedTypesToOneBlockRedAndStripsThemBack) {
    struct Case {
        uint8_t type;
        Bytes extension;
        Bytes media;
        bool converted;
        Bytes red;  // the media data after conversion
    };
    // Conversion puts one byte with the old type between the extension and the media, so type 100
    // with one media byte gives the eight extension bytes, then 100, then 0xaa. Empty media still
    // gets its block header. A type that is not listed is left alone, and so is a packet that is
    // RED already, which is not wrapped a second time.
    const std::vector<Case> cases = {
        {96, {}, {0x10, 0x20, 0x30}, true, {96, 0x10, 0x20, 0x30}},
        {100, kExtension, {0xaa}, true, Concat(kExtension, {100, 0xaa})},
        {96, {}, {}, true, {96}},
        {97, {}, {0x10}, false, {0x10}},
        {kRed, {}, {96, 0x10}, false, {96, 0x10}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(test.type) << ", " << test.media.size()
                                        << " bytes, extension " << test.extension.size());
        const auto input = Rtp(test.type, test.extension, test.media);
        const auto line = Rtp(test.type, {}, {});
        auto out = PassContainer(converter_, PayloadContainer(input, line));
        ASSERT_EQ(out.size(), 1u);
        const std::shared_ptr<Payload> red = out[0].payload;
        ASSERT_TRUE(out[0].assemblyLinePayload.has_value());
        EXPECT_EQ(*out[0].assemblyLinePayload, line) << "the assembly line stays";
        if (!test.converted) {
            EXPECT_EQ(red, input);
            continue;
        }
        EXPECT_EQ(BytesOf(*red), test.red);
        EXPECT_EQ(red->GetPayloadInfo().GetRtpInfo().type, kRed);
        // The new byte belongs to the media and not to the extension, so the declared size stays 8
        // for kExtension although the data has grown to 10 bytes.
        EXPECT_EQ(red->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, test.extension.size());
        EXPECT_EQ(red->GetSequenceNumber(), input->GetSequenceNumber());
        EXPECT_EQ(red->GetRtpTimeStamp(), input->GetRtpTimeStamp());
        EXPECT_EQ(red->GetMarker(), input->GetMarker());
        EXPECT_EQ(red->GetPayloadIdentifier(), input->GetPayloadIdentifier());

        // Both stripping forms give back the media payload, the receive form also where it lies.
        auto stripped = PassContainer(sendStripper_, std::move(out[0]));
        ASSERT_EQ(stripped.size(), 1u);
        ASSERT_TRUE(stripped[0].assemblyLinePayload.has_value());
        EXPECT_EQ(*stripped[0].assemblyLinePayload, line);
        // The local pointer red still holds this payload, so the stripper has to make a new one
        // instead of writing into it.
        const auto received = PassReceive(red);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(BytesOf(*red), test.red) << "a shared payload is left as it was";
        // Handed over by its maker and held by the stripper alone: unwrapped where it lies.
        const auto handedOver = Rtp(kRed, test.extension, Concat({test.type}, test.media));
        pipeline::PayloadRewriter::HandOver(handedOver);
        // A raw pointer adds no owner. A second shared_ptr here would mean that the stripper no
        // longer holds the payload alone.
        const Payload* const address = handedOver.get();
        const auto inPlace = PassReceive(handedOver);
        ASSERT_EQ(inPlace.size(), 1u);
        EXPECT_EQ(inPlace[0].get(), address);
        EXPECT_EQ(inPlace[0]->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, test.extension.size());
        // Handed over, but with its bytes' block held elsewhere too: those bytes stay as they were.
        const auto sharing = Rtp(kRed, test.extension, Concat({test.type}, test.media));
        const memory::Buffer2 elsewhere = sharing->GetBuffer2().CreateShallowCopy();
        // This is a copy of the bytes themselves, while elsewhere shares the block with the
        // payload and would show any write made into it.
        const Bytes before = BytesOf(*sharing);
        pipeline::PayloadRewriter::HandOver(sharing);
        const auto besideOthers = PassReceive(sharing);
        ASSERT_EQ(besideOthers.size(), 1u);
        Bytes held(elsewhere.GetTotalSize());
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(elsewhere), held.data(), 0,
                                               held.size());
        EXPECT_EQ(held, before);
        // All four routes, by container, by shared payload, in place and beside another holder,
        // must give the same result: extension and media without the byte between them, and the
        // type taken from that byte.
        for (const auto& media : {stripped[0].payload, received[0], inPlace[0], besideOthers[0]}) {
            EXPECT_EQ(BytesOf(*media), Concat(test.extension, test.media));
            EXPECT_EQ(media->GetPayloadInfo().GetRtpInfo().type, test.type);
            EXPECT_EQ(media->GetSequenceNumber(), input->GetSequenceNumber());
            EXPECT_EQ(media->GetMarker(), input->GetMarker());
        }
    }
}

TEST_F(RedFiltersTest, StrippingPassesWhatItMustNotUnwrapUnchanged) {
    // A packet is unwrapped only if it is RED, has a byte behind its extension, and that byte has
    // the F bit clear and names a listed type. Each of the first four rows breaks one of these.
    // With kExtension and no media the data ends where the block header should begin.
    const std::vector<std::shared_ptr<Payload>> unchanged = {
        Rtp(kRed, {}, {97, 0x10}),                                // block type not listed
        Rtp(kRed, {}, {0x80 | 96, 0x12, 0x34, 0x05, 100, 0x10}),  // F bit: more than one block
        Rtp(kRed, kExtension, {}),                                // no block header behind the extension
        Rtp(97, {}, {96, 0x10}),                                  // not RED
        [] {
            // This payload has control information in place of RTP information and no media data,
            // so the filters must pass it on without relying on either.
            pipeline::PayloadBuilder builder;
            builder.WithMediaType(pipeline::MediaType::kControl)
                .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
                    pipeline::control::ControlPayloadType::kRequestPacket, uint64_t{1})));
            return builder.BuildPayloadWithMoving();
        }(),
        nullptr,
    };
    for (size_t index = 0; index < unchanged.size(); ++index) {
        SCOPED_TRACE(index);
        const auto received = PassReceive(unchanged[index]);
        // Passing unchanged means one output with the same pointer, for null too: a null payload
        // is handed on and not swallowed.
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], unchanged[index]);
        // The container is made from the payload alone, so its assembly line payload is empty and
        // has to be empty afterwards as well.
        const auto sent = PassContainer(sendStripper_, PayloadContainer(unchanged[index]));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].payload, unchanged[index]);
        EXPECT_FALSE(sent[0].assemblyLinePayload.has_value());
        // The converter goes by the payload type and not by the data: the fourth entry has type 97
        // and stays as it is, although its first media byte is the listed 96.
        const auto converted = PassContainer(converter_, PayloadContainer(unchanged[index]));
        ASSERT_EQ(converted.size(), 1u);
        EXPECT_EQ(converted[0].payload, unchanged[index]) << "RED, unlisted, control and null stay as they are";
    }
}

TEST_F(RedFiltersTest, EmptySetsPassEverythingAndPrintedFormsAndAddedSize) {
    // With nothing listed, even type 96, which the fixture's filters handle, must come through as
    // the same object.
    RedConversionFilter converter({}, reader_, writer_);
    RedStrippingFilter<const std::shared_ptr<Payload>&> stripper({}, reader_, writer_);
    const auto media = Rtp(96, {}, {1});
    const auto red = Rtp(kRed, {}, {96, 1});
    auto out = PassContainer(converter, PayloadContainer(media));
    EXPECT_EQ(out.at(0).payload, media);
    stripper.ApplyFilter(red, PayloadSink([&](const std::shared_ptr<Payload>& passed) { EXPECT_EQ(passed, red); }));

    // Conversion adds exactly the one-byte block header, and stripping only makes a packet
    // smaller.
    EXPECT_EQ(converter_.GetPotentialSizeAddedToContainer(), 1u);
    EXPECT_EQ(sendStripper_.GetPotentialSizeAddedToContainer(), 0u);
    EXPECT_EQ(receiveStripper_.GetPotentialSizeAddedToContainer(), 0u);
    // Takes only filters that work on containers, which fits the converter and the send stripper.
    // The receive stripper has another payload type and is printed separately below.
    const auto Printed = [](const pipeline::IPayloadFilter2<PayloadContainer&&>& filter) {
        std::ostringstream stream;
        filter.Print(&stream);
        return stream.str();
    };
    EXPECT_EQ(Printed(converter), "RedConversionFilter[payloadTypesToConvert=[], RED payload type=[116]]");
    const RedConversionFilter one({100}, reader_, writer_);
    EXPECT_EQ(Printed(one), "RedConversionFilter[payloadTypesToConvert=[100], RED payload type=[116]]");
    const std::string two = Printed(sendStripper_);
    // The order in which two listed types are printed is not fixed, so both are accepted. The
    // converter above is printed with one type, where only one text is possible.
    EXPECT_TRUE(two == "RedStrippingFilter[payloadTypesToStrip=[96, 100], RED payload type=[116]]" ||
                two == "RedStrippingFilter[payloadTypesToStrip=[100, 96], RED payload type=[116]]")
        << two;
    std::ostringstream receive;
    receiveStripper_.Print(&receive);
    // 39 is the length of the expected prefix, which ends just before the list whose order may
    // vary.
    EXPECT_EQ(receive.str().substr(0, 39), "RedStrippingFilter[payloadTypesToStrip=");
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
