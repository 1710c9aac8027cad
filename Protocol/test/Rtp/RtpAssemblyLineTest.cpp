// The assembly line on its own: one buffer per packet, sized once, written in place by the stages
// between the creating and the closing filter.
#include "Rtp/RtpAssemblyLineClosingFilter.h"
#include "Rtp/RtpAssemblyLineCreatingFilter.h"
#include "Rtp/RtpAssemblyLineInitializingFilter.h"
#include "Rtp/RtpAssemblyLineUtilities.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/FragmentedBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using pipeline::rtp::RtpPayloadInfo;
using CopyExtent = RtpAssemblyLineInitializingFilter::CopyExtent;
using Sink = pipeline::MediaSinkHandler2<PayloadContainer&&>;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;

// Reads the buffer's whole size, not its capacity, through a view, so the result is the same flat
// vector however the payload is split into fragments.
std::vector<uint8_t> BytesOf(const Payload& payload) {
    const memory::Buffer2& buffer = payload.GetBuffer2();
    std::vector<uint8_t> bytes(buffer.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(buffer), bytes.data(), 0, bytes.size());
    return bytes;
}

// This counts from the start of the buffer, not from the end of the data: the update test below
// may set the size to exactly this value, and may append only this value minus the current size.
size_t CapacityOf(const Payload& payload) {
    return static_cast<size_t>(payload.GetBuffer2().GetAvailableCapacity());
}

// An RTP payload over `buffer`, with the info's sizes as given.
std::shared_ptr<Payload> MakePacketOver(memory::Buffer2&& buffer, const RtpPayloadInfo& info,
                                        MediaType type = MediaType::kRtp) {
    // The same media type goes to the payload and to its info, so a packet starts with the two in
    // agreement; only a later update can make them differ.
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(std::move(buffer))
        .WithMediaType(type)
        .WithSequenceNumber(7)
        .WithRtpTimeStamp(90000)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x1234))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

// An RTP payload whose data is `data`, with the info's sizes as given.
std::shared_ptr<Payload> MakePacket(const std::vector<uint8_t>& data, const RtpPayloadInfo& info,
                                    MediaType type = MediaType::kRtp) {
    memory::BufferFactory factory;
    // Empty data still asks for a capacity of 1, so the factory is never asked for a buffer of
    // capacity 0.
    memory::Buffer2 buffer = factory.CreateBuffer2(data.size(), std::max<size_t>(data.size(), 1));
    memory::Buffer2ViewAccessor::WriteBytes(memory::Buffer2View<uint8_t*>(buffer), 0, data.data(), data.size());
    return MakePacketOver(std::move(buffer), info, type);
}

// Counts up from `first`, wrapping after 255. The sequences used here start at 1 and are at most
// 77 bytes long, so their bytes are distinct and none is 0: a copy that is shifted, or that spills
// into the zeroed header space, shows up in a comparison.
std::vector<uint8_t> Sequence(size_t length, uint8_t first = 1) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// Runs one filter and returns what it hands to its sink. The sink writes to a local by reference,
// so the filter has to call it before ApplyFilter returns. If it passes nothing on, the
// expectation fails and an empty container comes back, which lets the caller continue; an
// exception from the filter goes straight through, as the tests of refusals need.
template <typename Filter>
PayloadContainer Pass(Filter& filter, PayloadContainer&& container) {
    std::optional<PayloadContainer> out;
    filter.ApplyFilter(std::move(container), Sink([&](PayloadContainer&& passed) { out = std::move(passed); }));
    EXPECT_TRUE(out.has_value()) << "the filter passed nothing on";
    return out.has_value() ? std::move(*out) : PayloadContainer();
}

// True only for a TavrinException whose message contains `text`. No exception, or another message,
// gives false; an exception of another type is not caught and leaves the function.
bool ThrowsWith(const std::function<void()>& action, const std::string& text) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return std::string(exception.what()).find(text) != std::string::npos;
    }
    return false;
}

class RtpAssemblyLineTest : public testing::Test {
protected:
    // The fifth argument keeps the packet's own header size in the published info. The header
    // space test builds its filter directly because it has to vary that argument.
    std::shared_ptr<RtpAssemblyLineInitializingFilter> Initializer(CopyExtent extent = CopyExtent::kThroughPayload) {
        return std::make_shared<RtpAssemblyLineInitializingFilter>(extent, false, true, true, true, nullptr);
    }

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    RtpAssemblyLineClosingFilter closer_;
};

// Follows one packet through creating, initializing and closing, checking size, info and
// allocation after each stage. The source is 12 + 8 + 20 + 4 = 44 bytes long.
TEST_F(RtpAssemblyLineTest, BuildsThePacketInOneBufferAndClosesItIntoAnOrdinaryContainer) {
    // Source: 12-byte header with 0 CSRCs, an 8-byte extension, 20 payload bytes, a 4-byte footer.
    RtpPayloadInfo info;
    info.type = 96;
    info.padding = true;
    info.headerSize = 12;
    info.extensionHeaderSize = 8;
    info.footerSize = 4;
    const std::vector<uint8_t> data = Sequence(12 + 8 + 20 + 4);
    const auto packet = MakePacket(data, info);
    // Reserves header space and 10 further bytes at the end, room that a later stage can append
    // into.
    RtpAssemblyLineCreatingFilter creator(bufferFactory_, true, 10);

    PayloadContainer opened = Pass(creator, PayloadContainer(packet));
    ASSERT_TRUE(RtpAssemblyLineUtilities::IsOpen(opened));
    // A copy of the pointer, not a reference: it keeps the opened line alive after the container
    // moves on, so its buffer address can still be compared once the initializer has run.
    const auto line = RtpAssemblyLineUtilities::GetAssemblyLinePayload(opened);
    // The line opens at its largest expected size, 12 + 44 + 10 = 66 bytes, before anything is
    // copied. The initializer then cuts it to what it really copied, so later stages find spare
    // capacity.
    EXPECT_EQ(line->GetBuffer2().GetTotalSize(), 12u + data.size() + 10u);
    // Pooled lines have a fixed capacity: at least the size, and a datagram's up to that.
    EXPECT_GE(CapacityOf(*line), 12u + data.size() + 10u);
    EXPECT_EQ(line->GetPayloadInfo().GetRtpInfo().headerSize, 12u);
    // The source has padding set, but the opened line's info does not show it yet; the initializer
    // carries it over, as the check further down confirms. Until then only the header size is
    // meaningful here.
    EXPECT_FALSE(line->GetPayloadInfo().GetRtpInfo().padding);
    EXPECT_EQ(line->GetSequenceNumber(), 7u);
    // The source packet stays in the container beside the line, because the initializer still has
    // to copy from it.
    EXPECT_EQ(opened.payload, packet);

    auto initializer = Initializer();
    PayloadContainer initialized = Pass(*initializer, std::move(opened));
    const auto& built = RtpAssemblyLineUtilities::GetAssemblyLinePayload(initialized);
    // Reserved header space, then the extension and payload; the footer is left behind.
    std::vector<uint8_t> expected(12, 0);
    // Bytes 12 to 39 of the source, which is 28 bytes, follow the 12 reserved ones and make a line
    // of 40.
    expected.insert(expected.end(), data.begin() + 12, data.end() - 4);
    EXPECT_EQ(BytesOf(*built), expected);
    const RtpPayloadInfo& builtInfo = built->GetPayloadInfo().GetRtpInfo();
    EXPECT_EQ(builtInfo.headerSize, 12u);
    EXPECT_EQ(builtInfo.extensionHeaderSize, 8u);
    EXPECT_TRUE(builtInfo.padding);
    // The source's footer of 4 is not carried into the info, since its bytes were not copied; a
    // stage that appends a footer sets the size itself.
    EXPECT_EQ(builtInfo.footerSize, 0u);
    EXPECT_EQ(builtInfo.type, 96);
    // The same allocation throughout: no stage reallocated.
    EXPECT_EQ(built->GetBuffer2().GetFragment(0).GetBytes(), line->GetBuffer2().GetFragment(0).GetBytes());

    // Closing moves the line into the place of the source packet and empties the line's own slot,
    // so whatever comes next sees an ordinary container.
    PayloadContainer closed = Pass(closer_, std::move(initialized));
    EXPECT_FALSE(closed.assemblyLinePayload.has_value());
    ASSERT_NE(closed.payload, nullptr);
    EXPECT_EQ(BytesOf(*closed.payload), expected);
}

// Checks that the reserved space is 12 bytes plus 4 for each contributing source, and that the
// copy skips the source's header only when space was reserved for a new one.
TEST_F(RtpAssemblyLineTest, HeaderSpaceFollowsTheContributingSourcesAndTheReservation) {
    // `headerSpace` is what the creating filter reserves and first publishes as the header size,
    // `publishedHeaderSize` is what the info says after initializing, and `copyStart` is the first
    // source byte that is copied.
    struct Case {
        uint8_t sources;
        bool reserve;
        bool keepHeaderSize;
        uint32_t headerSpace;
        uint32_t publishedHeaderSize;
        size_t copyStart;
    };
    const Case cases[] = {
        {0, true, true, 12, 12, 12},
        {15, true, true, 72, 72, 72},
        // Without reservation the copy starts at 0 and the packet's own header size is kept or not.
        {2, false, true, 0, 20, 0},
        {2, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sources " << int{c.sources} << " reserve " << c.reserve);
        RtpPayloadInfo info;
        info.contributingSrcCount = c.sources;
        // Each source gets its own value, so the comparison of the whole array below notices
        // entries that are lost or swapped.
        for (uint8_t i = 0; i < c.sources; ++i) {
            info.contributingSrcs[i] = 0xc0000000u + i;
        }
        // With 15 sources, the most that RTP's 4-bit count can state, this is 12 + 60 = 72; with 2
        // it is 20.
        info.headerSize = 12 + 4 * c.sources;
        const std::vector<uint8_t> data = Sequence(info.headerSize + 5);
        RtpAssemblyLineCreatingFilter creator(bufferFactory_, c.reserve, 0);
        RtpAssemblyLineInitializingFilter initializer(CopyExtent::kThroughPayload, false, true, true, c.keepHeaderSize,
                                                      nullptr);
        PayloadContainer opened = Pass(creator, PayloadContainer(MakePacket(data, info)));
        // Checked before initializing, when the info still tells the reserved space and not the
        // packet's header size: with 2 sources and no reservation it is 0, although the packet's
        // header has 20 bytes.
        EXPECT_EQ(RtpAssemblyLineUtilities::GetAssemblyLinePayload(opened)->GetPayloadInfo().GetRtpInfo().headerSize,
                  c.headerSpace);
        PayloadContainer initialized = Pass(initializer, std::move(opened));
        const auto& line = RtpAssemblyLineUtilities::GetAssemblyLinePayload(initialized);
        const RtpPayloadInfo& lineInfo = line->GetPayloadInfo().GetRtpInfo();
        EXPECT_EQ(lineInfo.headerSize, c.publishedHeaderSize);
        EXPECT_EQ(lineInfo.contributingSrcCount, c.sources);
        EXPECT_EQ(lineInfo.contributingSrcs, info.contributingSrcs);
        // With 15 sources this is 72 zeros and the last 5 source bytes. With 2 sources and no
        // reservation it is all 25 source bytes, the old header included.
        std::vector<uint8_t> expected(c.headerSpace, 0);
        expected.insert(expected.end(), data.begin() + static_cast<long>(c.copyStart), data.end());
        EXPECT_EQ(BytesOf(*line), expected);
    }
}

// The sizes in the info come with the packet and may contradict its data. The copy length has to
// be held between 0 and the bytes behind the header, because an unsigned subtraction that went
// below 0 would give a huge length.
TEST_F(RtpAssemblyLineTest, CopyExtentsAndInconsistentInfosStayWithinTheSource) {
    // `copied` counts the bytes behind the 12 reserved ones. For 30 bytes with a 4-byte extension
    // and a 2-byte footer, through payload gives 30 - 12 - 2 = 16 and through footer gives 18. A
    // footer of 25 would give -7 and is held at 0.
    struct Case {
        std::string name;
        CopyExtent extent;
        uint32_t extensionHeaderSize;
        uint32_t footerSize;
        size_t dataSize;
        size_t copied;
    };
    const Case cases[] = {
        {"through header copies nothing", CopyExtent::kThroughHeader, 4, 2, 30, 0},
        {"through extension", CopyExtent::kThroughHeaderExtension, 4, 2, 30, 4},
        {"through payload", CopyExtent::kThroughPayload, 4, 2, 30, 16},
        {"through footer", CopyExtent::kThroughFooter, 4, 2, 30, 18},
        // The footer claims more than the data after the header: nothing, not a negative length.
        {"footer beyond header", CopyExtent::kThroughPayload, 0, 25, 30, 0},
        // The footer claims more than the whole data.
        {"footer beyond data", CopyExtent::kThroughPayload, 0, 40, 30, 0},
        // The extension claims more than the data: the copy stops at the end of the data.
        {"extension beyond data", CopyExtent::kThroughHeaderExtension, 100, 0, 30, 18},
        // The data is shorter than its header.
        {"data shorter than header", CopyExtent::kThroughFooter, 0, 0, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtpPayloadInfo info;
        info.headerSize = 12;
        info.extensionHeaderSize = c.extensionHeaderSize;
        info.footerSize = c.footerSize;
        const std::vector<uint8_t> data = Sequence(c.dataSize);
        RtpAssemblyLineCreatingFilter creator(bufferFactory_, true, 0);
        auto initializer = Initializer(c.extent);
        PayloadContainer initialized = Pass(*initializer, Pass(creator, PayloadContainer(MakePacket(data, info))));
        const auto bytes = BytesOf(*RtpAssemblyLineUtilities::GetAssemblyLinePayload(initialized));
        // Has to stop the case on a mismatch: the comparison below walks as many source bytes as
        // the line holds and could otherwise run past the end of the source.
        ASSERT_EQ(bytes.size(), 12 + c.copied);
        // When nothing is copied there is nothing to compare, and for the 8-byte source
        // `data.begin() + 12` would already lie beyond its end.
        if (c.copied != 0) {
            EXPECT_TRUE(std::equal(bytes.begin() + 12, bytes.end(), data.begin() + 12));
        }
    }
}

// The line holds the same bytes whether the range copied into it lies in one fragment of the source
// or crosses several, and an update copies across the fragments of a line made of more than one.
TEST_F(RtpAssemblyLineTest, CopiesIntoTheLineGiveTheSourcesBytesInOneFragmentOrAcrossSeveral) {
    const std::vector<uint8_t> data = Sequence(48);
    RtpPayloadInfo info;
    info.headerSize = 12;
    info.footerSize = 4;
    // Cuts inside the header, at its end, just after it, through the payload, inside the footer.
    const std::vector<std::vector<size_t>> cuts = {{}, {5}, {12}, {13}, {12, 20, 30}, {0, 46}};
    for (const auto& at : cuts) {
        SCOPED_TRACE(testing::PrintToString(at));
        // The 4 extra bytes are for the tag appended below. The line opens at 12 + 48 + 4 = 64
        // bytes, is cut to 12 + 32 = 44 by initializing, and ends at 48 with the tag.
        RtpAssemblyLineCreatingFilter creator(bufferFactory_, true, 4);
        // The initializer is a temporary, which lives until the end of this full expression and so
        // outlasts the call that uses it.
        PayloadContainer container = Pass(
            *Initializer(), Pass(creator, PayloadContainer(MakePacketOver(MakeFragmented(Split(data, at)), info))));
        const std::vector<uint8_t> tag = {0xa1, 0xa2, 0xa3, 0xa4};
        // The appended tag belongs to the container's line only after the last call of the chain;
        // the calls before it just prepare the update.
        RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container)
            .WithAppendedData(tag.data(), tag.size())
            .UpdateAssemblyLinePayload();
        // Behind the header space, which the serializing stage fills.
        const auto bytes = BytesOf(*RtpAssemblyLineUtilities::GetAssemblyLinePayload(container));
        std::vector<uint8_t> expected(data.begin() + 12, data.end() - 4);
        expected.insert(expected.end(), tag.begin(), tag.end());
        ASSERT_EQ(bytes.size(), 12 + expected.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()), expected);
    }

    // A line of three fragments, which no creating filter makes: a copy within the first fragments of
    // both, then one across the cuts of both.
    PayloadContainer container(MakePacket(Sequence(8), info));
    // The line is put into the container by hand, as three fragments of 10 bytes. The source below
    // is cut into 7, 8 and 33, so the cuts of the two do not coincide.
    container.assemblyLinePayload = MakePacketOver(MakeFragmented(Split(std::vector<uint8_t>(30, 0), {10, 20})), info);
    const memory::Buffer2 source = MakeFragmented(Split(data, {7, 15}));
    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container);
    // The arguments are the offset in the line, the source, the offset in the source and the
    // length. The second copy takes source bytes 2 to 21 to line bytes 4 to 23, crossing the
    // source's cuts at 7 and 15 and the line's at 10 and 20. It also overwrites line byte 4 from
    // the first copy, so the order of the two calls matters.
    updater.WithCopiedData(0, source, 0, 5).WithCopiedData(4, source, 2, 20);
    updater.UpdateAssemblyLinePayload();
    std::vector<uint8_t> expected(30, 0);
    // Only 4 of the first copy's 5 bytes are expected, because the second copy replaces the fifth.
    std::copy(data.begin(), data.begin() + 4, expected.begin());
    std::copy(data.begin() + 2, data.begin() + 22, expected.begin() + 4);
    EXPECT_EQ(BytesOf(*RtpAssemblyLineUtilities::GetAssemblyLinePayload(container)), expected);
}

TEST_F(RtpAssemblyLineTest, OtherPayloadsPassEveryFilterUntouchedAndSrtpIsTreatedAsRtp) {
    pipeline::PayloadBuilder builder;
    // A control payload without media data or RTP info: the filters have to decide by the media
    // type before they read either.
    builder.WithMediaType(MediaType::kControl);
    const auto control = builder.BuildPayloadWithMoving();
    RtpAssemblyLineCreatingFilter creator(bufferFactory_, true, 0);
    auto initializer = Initializer();
    PayloadContainer passed = Pass(closer_, Pass(*initializer, Pass(creator, PayloadContainer(control))));
    EXPECT_EQ(passed.payload, control);
    EXPECT_FALSE(passed.assemblyLinePayload.has_value());

    RtpPayloadInfo info;
    info.headerSize = 12;
    const auto srtp = MakePacket(Sequence(20), info, MediaType::kSrtp);
    PayloadContainer closed = Pass(closer_, Pass(*initializer, Pass(creator, PayloadContainer(srtp))));
    EXPECT_EQ(closed.payload->GetMediaType(), MediaType::kSrtp);
    // 12 reserved bytes and the 8 behind the source's header add up to the source's 20 again.
    EXPECT_EQ(closed.payload->GetBuffer2().GetTotalSize(), 20u);
}

// A container without a line is an error for the initializer and for both utilities, but the
// closing filter passes it on. That lets the closing filter stand in a pipeline where no line was
// opened.
TEST_F(RtpAssemblyLineTest, ClosedLinesAreRefusedOrPassedAsEachStageSays) {
    RtpPayloadInfo info;
    info.headerSize = 12;
    const auto packet = MakePacket(Sequence(20), info);
    auto initializer = Initializer();
    EXPECT_TRUE(ThrowsWith([&] { Pass(*initializer, PayloadContainer(packet)); },
                           "assemblyLinePayload doesn't exist. It must be created before initializing"));
    PayloadContainer unopened(packet);
    EXPECT_TRUE(
        ThrowsWith([&] { RtpAssemblyLineUtilities::GetAssemblyLinePayload(unopened); }, "Assembly line is closed"));
    EXPECT_TRUE(ThrowsWith([&] { RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &unopened); },
                           "Assembly line is not open"));
    // The same container is used after two refused calls, so this also shows that a refusal leaves
    // its payload in place.
    PayloadContainer passed = Pass(closer_, std::move(unopened));
    EXPECT_EQ(passed.payload, packet);

    // A second creating filter replaces the open line with a fresh buffer.
    RtpAssemblyLineCreatingFilter creator(bufferFactory_, true, 0);
    PayloadContainer once = Pass(creator, PayloadContainer(packet));
    const uint8_t* first =
        RtpAssemblyLineUtilities::GetAssemblyLinePayload(once)->GetBuffer2().GetFragment(0).GetBytes();
    // A weak pointer, because a shared one would itself keep the first line alive and the check
    // for its expiry below could not hold.
    std::weak_ptr<Payload> firstLine = *once.assemblyLinePayload;
    PayloadContainer twice = Pass(creator, std::move(once));
    EXPECT_NE(RtpAssemblyLineUtilities::GetAssemblyLinePayload(twice)->GetBuffer2().GetFragment(0).GetBytes(), first);
    EXPECT_TRUE(firstLine.expired());
}

// Covers both limits on the size, the delay between preparing an update and publishing it, and the
// fields that an update leaves alone.
TEST_F(RtpAssemblyLineTest, UpdatesStayWithinTheCapacityAndPublishNothingUntilAsked) {
    RtpPayloadInfo info;
    info.headerSize = 12;
    info.extensionHeaderSize = 4;
    RtpAssemblyLineCreatingFilter creator(bufferFactory_, true, 0);
    auto initializer = Initializer();
    PayloadContainer container = Pass(*initializer, Pass(creator, PayloadContainer(MakePacket(Sequence(20), info))));
    // This second holder keeps the old line alive for comparison and also forces the update into a
    // new payload object; without it the line would be rewritten in place and `after` would equal
    // `before`.
    const std::shared_ptr<Payload> before = *container.assemblyLinePayload;
    const size_t size = before->GetBuffer2().GetTotalSize();
    // Read from the line and not assumed, since a pooled buffer may be larger than was asked for.
    // The limits below are all derived from it.
    const size_t capacity = CapacityOf(*before);
    ASSERT_EQ(size, 20u);

    {
        auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container);
        EXPECT_TRUE(ThrowsWith([&] { updater.WithSize(capacity + 1); },
                               "Requested new buffer size [" + std::to_string(capacity + 1) +
                                   "] is larger than assemblyLineBuffer capacity [" + std::to_string(capacity) + "]"));
        // One byte more than fits: size + (capacity - size + 1) = capacity + 1, the number the
        // message has to name.
        const std::vector<uint8_t> tooMuch(capacity - size + 1, 0xaa);
        EXPECT_TRUE(ThrowsWith([&] { updater.WithAppendedData(tooMuch.data(), tooMuch.size()); },
                               "Append error when trying to add [" + std::to_string(tooMuch.size()) +
                                   "] bytes: Needed buffer capacity [" + std::to_string(capacity + 1) +
                                   "] is higher than the avaliable capacity [" + std::to_string(capacity) + "]"));
        // A length that would wrap the size is refused the same way.
        EXPECT_TRUE(ThrowsWith([&] { updater.WithAppendedData(tooMuch.data(), SIZE_MAX); }, "Append error"));
        // The refused calls above must have left the pending size alone. One of them passed
        // SIZE_MAX, with which 20 + SIZE_MAX wraps to 19 and would look as if it fitted. Appending
        // nothing from a null pointer is allowed and changes nothing either.
        updater.WithAppendedData(nullptr, 0);
        EXPECT_EQ(updater.GetSize(), size);
        const std::vector<uint8_t> tag = {1, 2, 3, 4};
        updater.WithAppendedData(tag.data(), tag.size());
        // Nothing published yet.
        EXPECT_EQ(*container.assemblyLinePayload, before);
        // Starts from the info already published, so only the field assigned here changes.
        // Publishing through this object also publishes the bytes appended through `updater`.
        auto infoUpdater = updater.UsingUpdatedRtpInfo();
        infoUpdater.rtpInfo.footerSize = 4;
        infoUpdater.UpdateAssemblyLinePayload();
    }
    const auto& after = RtpAssemblyLineUtilities::GetAssemblyLinePayload(container);
    EXPECT_NE(after, before);
    const RtpPayloadInfo& afterInfo = after->GetPayloadInfo().GetRtpInfo();
    EXPECT_EQ(afterInfo.footerSize, 4u);
    // Fields left untouched keep their values.
    EXPECT_EQ(afterInfo.headerSize, 12u);
    EXPECT_EQ(afterInfo.extensionHeaderSize, 4u);
    const auto bytes = BytesOf(*after);
    ASSERT_EQ(bytes.size(), size + 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{1, 2, 3, 4}));

    // Up to exactly the capacity succeeds.
    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container);
    // The capacity measured before the first update still holds, because publishing that update
    // kept the allocation. The limit is inclusive.
    updater.WithSize(capacity);
    updater.UpdateAssemblyLinePayload();
    EXPECT_EQ(RtpAssemblyLineUtilities::GetAssemblyLinePayload(container)->GetBuffer2().GetTotalSize(), capacity);
}

// With no one else holding the line, an update is published in the line itself; the info's kind
// stays the media type published before the update.
TEST_F(RtpAssemblyLineTest, AnUpdateRewritesTheLineThatOnlyTheContainerHolds) {
    RtpPayloadInfo info;
    info.headerSize = 12;
    RtpAssemblyLineCreatingFilter creator(bufferFactory_, true, 0);
    auto initializer = Initializer();
    PayloadContainer container = Pass(*initializer, Pass(creator, PayloadContainer(MakePacket(Sequence(20), info))));
    // A raw pointer, so that the test does not become a second holder; a shared pointer here would
    // send the update to a new line.
    const Payload* const line = container.assemblyLinePayload->get();
    const size_t size = (*container.assemblyLinePayload)->GetBuffer2().GetTotalSize();
    {
        auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container);
        const uint8_t tag[] = {9, 8};
        // The 2 bytes fit although the creating filter was given no extra room: the line opened at
        // 12 + 20 = 32 bytes and was cut to 20 by initializing, which leaves at least 12 spare.
        updater.WithAppendedData(tag, sizeof(tag)).WithMediaType(MediaType::kSrtp);
        auto infoUpdater = updater.UsingUpdatedRtpInfo();
        infoUpdater.rtpInfo.footerSize = 2;
        infoUpdater.UpdateAssemblyLinePayload();
    }
    const auto& after = RtpAssemblyLineUtilities::GetAssemblyLinePayload(container);
    EXPECT_EQ(after.get(), line);
    EXPECT_EQ(after->GetMediaType(), MediaType::kSrtp);
    EXPECT_EQ(after->GetPayloadInfo().GetMediaType(), MediaType::kRtp);
    EXPECT_EQ(after->GetPayloadInfo().GetRtpInfo().footerSize, 2u);
    EXPECT_EQ(after->GetPayloadInfo().GetRtpInfo().headerSize, 12u);
    const auto bytes = BytesOf(*after);
    ASSERT_EQ(bytes.size(), size + 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 2, bytes.end()), (std::vector<uint8_t>{9, 8}));

    // A reader of the line keeps what it read; the update goes to a new line.
    const std::shared_ptr<Payload> reader = after;
    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container);
    // Cuts the 2 tag bytes off again in the new line only; the reader's line still reports them.
    updater.WithSize(size).UpdateAssemblyLinePayload();
    EXPECT_NE(RtpAssemblyLineUtilities::GetAssemblyLinePayload(container), reader);
    EXPECT_EQ(reader->GetBuffer2().GetTotalSize(), size + 2);
    EXPECT_EQ(RtpAssemblyLineUtilities::GetAssemblyLinePayload(container)->GetBuffer2().GetTotalSize(), size);
}

// An update of a line that only the container holds works in the line's own bytes; when another
// holder takes the line before the update is published, the update goes to a new line over the same
// bytes and the holder keeps the fields it took.
TEST_F(RtpAssemblyLineTest, AnUpdateWorksInTheLineUntilAnotherHolderTakesIt) {
    RtpPayloadInfo info;
    info.headerSize = 12;
    RtpAssemblyLineCreatingFilter creator(bufferFactory_, true, 0);
    auto initializer = Initializer();
    PayloadContainer container = Pass(*initializer, Pass(creator, PayloadContainer(MakePacket(Sequence(20), info))));
    // A reference to the container's own pointer, so it does not count as a holder, and it reads
    // whatever line the container has at that moment.
    const std::shared_ptr<Payload>& line = *container.assemblyLinePayload;
    const uint8_t* const bytes = line->GetBuffer2().GetFragment(0).GetBytes();
    const size_t size = line->GetBuffer2().GetTotalSize();

    auto updater = RtpAssemblyLineUtilities::CreateAssemblyLineBufferUpdater(nullptr, &container);
    const uint8_t first[] = {0xee};
    // Writes straight into the line's buffer: the byte is visible through the container before
    // anything is published. Only the size, media type and info wait for publication.
    memory::Buffer2ViewAccessor::WriteBytes(updater.GetWritableView(), 0, first, sizeof(first));
    EXPECT_EQ(BytesOf(*line).front(), 0xee);
    const uint8_t tag[] = {7, 6};
    updater.WithAppendedData(tag, sizeof(tag)).WithMediaType(MediaType::kSrtp);
    auto infoUpdater = updater.UsingUpdatedRtpInfo();
    infoUpdater.rtpInfo.footerSize = 2;
    // Taken after the whole update is prepared and before it is published, so the choice between
    // rewriting the line and making a new one has to be made at publication, not when the updater
    // is created.
    const std::shared_ptr<Payload> taken = line;
    infoUpdater.UpdateAssemblyLinePayload();

    const auto& after = RtpAssemblyLineUtilities::GetAssemblyLinePayload(container);
    ASSERT_NE(after, taken);
    EXPECT_EQ(after->GetMediaType(), MediaType::kSrtp);
    EXPECT_EQ(after->GetPayloadInfo().GetRtpInfo().footerSize, 2u);
    EXPECT_EQ(after->GetPayloadInfo().GetRtpInfo().headerSize, 12u);
    // Same address, so the new line shares the old one's bytes and nothing was copied. What
    // separates the two payloads is their fields, as the last two checks show.
    EXPECT_EQ(after->GetBuffer2().GetFragment(0).GetBytes(), bytes);
    const auto afterBytes = BytesOf(*after);
    ASSERT_EQ(afterBytes.size(), size + 2);
    EXPECT_EQ(afterBytes.front(), 0xee);
    EXPECT_EQ(std::vector<uint8_t>(afterBytes.end() - 2, afterBytes.end()), (std::vector<uint8_t>{7, 6}));
    EXPECT_EQ(taken->GetMediaType(), MediaType::kRtp);
    EXPECT_EQ(taken->GetPayloadInfo().GetRtpInfo().footerSize, 0u);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
