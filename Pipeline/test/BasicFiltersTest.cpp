/*
 * Sends small payload sequences through general-purpose filters that pass, bypass, nest, deliver
 * or convert, and compares what arrives at collecting sinks. Most checks compare labels made of
 * media type and sequence number; the conversion tests look at the bytes and the metadata instead.
 * The sink filters differ in where the target comes from: fixed at construction, or set later
 * through SetSinkHandler. A nested pipeline ends in such a settable sink filter and has to aim it
 * at the sink of the current call.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "FlatBufferConverterFilter.h"
#include "Pipeline/ConditionalBypassFilter.h"
#include "Pipeline/DynamicSinkFilter.h"
#include "Pipeline/DynamicSinkSinglethreadedFilter.h"
#include "Pipeline/MediaDataBufferTypeEnsuringFilter.h"
#include "Pipeline/PassThroughFilter.h"
#include "Pipeline/PayloadPipelineFilter.h"
#include "Pipeline/StaticSinkFilter.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

using tavrin::pipeline::test::Collector;
using tavrin::pipeline::test::LambdaFilter;

// Passes even sequence numbers and silently swallows odd ones, so the labels at the far end show
// whether a payload went through this filter.
std::shared_ptr<ISharedPayloadFilter> DropOdd() {
    return std::make_shared<LambdaFilter>("DropOdd",
                                          [](SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
                                              if (payload->GetSequenceNumber() % 2 == 0) {
                                                  sink(payload);
                                              }
                                          });
}

class BasicFiltersTest : public ::testing::Test {
protected:
    // One sink serves the whole sequence, so the labels come back in order of arrival. The
    // collector ends with the method, which is why the labels are returned and not the collector.
    std::vector<std::string> Run(const std::shared_ptr<ISharedPayloadFilter>& filter,
                                 const std::vector<std::shared_ptr<Payload>>& payloads) {
        Collector collector;
        const auto sink = collector.Sink();
        for (const auto& payload : payloads) {
            filter->ApplyFilter(payload, sink);
        }
        return collector.Labels();
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("FiltersTest", boost::none, false);
    std::shared_ptr<const PayloadPipelineFactory2<SharedPayloadFlow>> pipelineFactory_ =
        std::make_shared<PayloadPipelineFactory2<SharedPayloadFlow>>(logger_);
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const PayloadFactory> payloadFactory_ = std::make_shared<PayloadFactory>();
};

TEST_F(BasicFiltersTest, PayloadsInAndOutPerFilter) {
    // Videos 1 and 3 are the odd numbers that DropOdd removes. Both control payloads are even, and
    // the list skips 5, so an expectation must be read by number and not by position.
    const std::vector<std::shared_ptr<Payload>> input = {
        tavrin::pipeline::test::MakeVideo(1), tavrin::pipeline::test::MakeControl(2),
        tavrin::pipeline::test::MakeVideo(3), tavrin::pipeline::test::MakeVideo(4),
        tavrin::pipeline::test::MakeControl(6, control::ControlPayloadType::kEndOfStream)};
    // A true result sends the payload into the wrapped filter; a false one sends it around that
    // filter straight to the sink.
    auto isVideo = [](const std::shared_ptr<Payload>& payload) { return payload->GetMediaType() == MediaType::kVideo; };
    struct Case {
        const char* name;
        std::shared_ptr<ISharedPayloadFilter> filter;
        std::vector<std::string> expected;
    };
    // For the bypass, videos 1, 3 and 4 enter DropOdd and only 4 comes out, while the control
    // payloads go around it; the original order is kept. The nested pipeline runs DropOdd on
    // everything and ends with the same list. With no inner filters, all five payloads arrive
    // through the pipeline's own sink filter.
    const std::vector<Case> cases = {
        {"pass-through",
         std::make_shared<PassThroughFilter>(),
         {"video#1", "control#2", "video#3", "video#4", "control#6"}},
        {"bypass sends only predicate payloads through the wrapped filter",
         std::make_shared<ConditionalBypassFilter>(isVideo, DropOdd()),
         {"control#2", "video#4", "control#6"}},
        {"nested pipeline with an inner dropper",
         std::make_shared<PayloadPipelineFilter>(std::vector<std::shared_ptr<ISharedPayloadFilter>>{DropOdd()},
                                                 pipelineFactory_, std::make_shared<DynamicSinkSinglethreadedFilter>()),
         {"control#2", "video#4", "control#6"}},
        {"empty nested pipeline is its sink alone",
         std::make_shared<PayloadPipelineFilter>(std::vector<std::shared_ptr<ISharedPayloadFilter>>{}, pipelineFactory_,
                                                 std::make_shared<DynamicSinkFilter>()),
         {"video#1", "control#2", "video#3", "video#4", "control#6"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.filter, input), c.expected) << c.name;
    }
}

TEST_F(BasicFiltersTest, Printers) {
    // The text lists the inner filters in order and then the sink filter, with no separator
    // between them.
    auto pipelineFilter = std::make_shared<PayloadPipelineFilter>(
        std::vector<std::shared_ptr<ISharedPayloadFilter>>{std::make_shared<PassThroughFilter>()}, pipelineFactory_,
        std::make_shared<DynamicSinkFilter>());
    EXPECT_EQ(test::Printed(*pipelineFilter), "PayloadPipelineFilter[PassThroughFilter[]DynamicSinkFilter[]]");
    // Printing does not call the predicate, so a null one is enough here. Such a filter could not
    // decide where to send a payload.
    EXPECT_EQ(test::Printed(ConditionalBypassFilter(nullptr, std::make_shared<PassThroughFilter>())),
              "ConditionalBypassFilter[useFilterWhenPredicateIsTrue=PassThroughFilter[]]");
    EXPECT_EQ(test::Printed(DynamicSinkSinglethreadedFilter()), "DynamicSinkSinglethreadedFilter[]");
    // The printed name includes both template arguments, the wanted buffer type and the flow type,
    // so the instances can be told apart in a log.
    EXPECT_EQ(test::Printed(MediaDataBufferTypeEnsuringFilter<memory::Buffer2, SharedPayloadFlow>(bufferFactory_,
                                                                                                  payloadFactory_)),
              "MediaDataBufferTypeEnsuringFilter<Buffer2,std::shared_ptr<Payload>>[]");
    EXPECT_EQ(test::Printed(
                  MediaDataBufferTypeEnsuringFilter<memory::IBuffer, ContainerFlow>(bufferFactory_, payloadFactory_)),
              "MediaDataBufferTypeEnsuringFilter<IBuffer,PayloadContainer&&>[]");
}

TEST_F(BasicFiltersTest, NestedPipelineDeliversEachPayloadToTheSinkOfItsCall) {
    // There are no inner filters, so any mix-up between the two sinks must come from how the
    // pipeline hands the sink of a call to its sink filter.
    auto filter =
        std::make_shared<PayloadPipelineFilter>(std::vector<std::shared_ptr<ISharedPayloadFilter>>{}, pipelineFactory_,
                                                std::make_shared<DynamicSinkSinglethreadedFilter>());
    Collector first;
    Collector second;
    {
        // The sink lives only for its call: the filter must not be left pointing at it.
        const SharedPayloadSinkHandler sink = first.Sink();
        filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(1), sink);
    }
    // This is the same filter object with another target. If the first sink had been kept, video 2
    // would show up in the first collector or the call would use a dead handler.
    filter->ApplyFilter(tavrin::pipeline::test::MakeVideo(2), second.Sink());
    EXPECT_EQ(first.Labels(), std::vector<std::string>{"video#1"});
    EXPECT_EQ(second.Labels(), std::vector<std::string>{"video#2"});
}

TEST_F(BasicFiltersTest, SinkFilters) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    Collector fixed;
    Collector other;
    // The handler given at construction wins twice: over the later SetSinkHandler call and over
    // the sink passed to ApplyFilter. Both offer the other collector, and it stays empty.
    auto staticSink = std::make_shared<StaticSinkFilter>(fixed.Sink());
    staticSink->SetSinkHandler(other.Sink());
    staticSink->ApplyFilter(tavrin::pipeline::test::MakeVideo(1), other.Sink());
    EXPECT_EQ(fixed.Labels().size(), 1u);
    EXPECT_TRUE(other.Labels().empty());
    // An empty handler is refused at construction, because a static sink filter ignores later
    // attempts to set one and could never deliver.
    EXPECT_THROW(StaticSinkFilter filter{SharedPayloadSinkHandler()}, system::TavrinException);

    tavrin::test::CapturingLogSink log;
    // Before a handler is set, the payload is dropped with a log message. The sink argument is not
    // used as a fallback, so the other collector remains empty.
    auto dynamic = std::make_shared<DynamicSinkFilter>();
    EXPECT_NO_THROW(dynamic->ApplyFilter(tavrin::pipeline::test::MakeVideo(1), other.Sink()));
    EXPECT_TRUE(other.Labels().empty());
    EXPECT_TRUE(log.Contains("DynamicSinkFilter::ApplyFilter called before setting sink handler"));

    // A handler that replaces itself: the current payload still reaches it, the next goes to the new one.
    Collector replaced;
    Collector replacement;
    // The lambda takes the filter by reference. A copy of the shared pointer would make the filter
    // own itself for as long as this handler is set.
    dynamic->SetSinkHandler(SharedPayloadSinkHandler([&](SharedPayloadFlow payload) {
        replaced.Sink()(payload);
        // The swap happens while this handler is still running, so the filter must keep the
        // running handler alive until it returns.
        dynamic->SetSinkHandler(replacement.Sink());
    }));
    // Payload 2 reaches the first handler, which then installs the replacement, so payload 3 goes
    // there. The other collector is again only an argument that the filter ignores.
    dynamic->ApplyFilter(tavrin::pipeline::test::MakeVideo(2), other.Sink());
    dynamic->ApplyFilter(tavrin::pipeline::test::MakeVideo(3), other.Sink());
    EXPECT_EQ(replaced.Labels(), std::vector<std::string>{"video#2"});
    EXPECT_EQ(replacement.Labels(), std::vector<std::string>{"video#3"});

    DynamicSinkSinglethreadedFilter unset;
    // The single-threaded variant also tolerates a missing handler: no exception, and nothing
    // reaches the sink argument.
    EXPECT_NO_THROW(unset.ApplyFilter(tavrin::pipeline::test::MakeVideo(4), other.Sink()));
    EXPECT_TRUE(other.Labels().empty());
}

TEST_F(BasicFiltersTest, BufferTypeEnsuringRoundTripKeepsBytesAndMetadata) {
    auto bytes = bufferFactory_->CreateBuffer(5, 8);
    for (size_t i = 0; i < 5; ++i) {
        // The bytes run from 0xa0 to 0xa4, all different, so a lost or swapped byte shows after
        // the round trip.
        bytes->SetUInt8(i, static_cast<uint8_t>(0xa0 + i));
    }
    const auto original = PayloadBuilder(tavrin::pipeline::test::MakeVideo(6))
                              .WithMediaData(bytes)
                              .WithRtpTimeStamp(90000)
                              .BuildPayload();
    auto toBuffer2 = std::make_shared<MediaDataBufferTypeEnsuringFilter<memory::Buffer2, SharedPayloadFlow>>(
        bufferFactory_, payloadFactory_);
    auto toIBuffer = std::make_shared<MediaDataBufferTypeEnsuringFilter<memory::IBuffer, SharedPayloadFlow>>(
        bufferFactory_, payloadFactory_);

    Collector asBuffer2;
    toBuffer2->ApplyFilter(original, asBuffer2.Sink());
    ASSERT_EQ(asBuffer2.Received().size(), 1u);
    const auto converted = asBuffer2.Received()[0];
    // After conversion the payload holds its data in one form only; the IBuffer form is gone and
    // does not stay beside the new one.
    EXPECT_FALSE(converted->HasMediaDataAsIBuffer());
    EXPECT_EQ(converted->GetBuffer2().GetTotalSize(), 5u);
    // The printed text names the buffer form and data size before the sequence number, and that
    // part may change with the conversion. Cutting at ", SN=" leaves the fields that must stay
    // equal. If the marker is missing from the text, substr throws and the test fails.
    const auto metadata = [](const Payload& payload) {
        const std::string text = tavrin::pipeline::test::Verbose(payload);
        return text.substr(text.find(", SN="));
    };
    EXPECT_EQ(metadata(*converted), metadata(*original));
    EXPECT_EQ(converted->GetRtpTimeStamp(), 90000u);
    EXPECT_EQ(converted->GetPayloadIdentifier(), original->GetPayloadIdentifier());

    Collector asIBuffer;
    // The input is the converted payload and not the original, so the bytes checked below have
    // been through both directions.
    toIBuffer->ApplyFilter(converted, asIBuffer.Sink());
    // With at(0), an empty result throws and fails the test instead of reading past the end.
    const auto back = asIBuffer.Received().at(0);
    EXPECT_FALSE(back->HasMediaDataAsBuffer2());
    ASSERT_EQ(back->GetMediaData()->GetSize(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(back->GetMediaData()->GetUInt8(i), 0xa0 + i);
    }

    // Already in the wanted form, or without data: the very same payload passes.
    const auto empty = tavrin::pipeline::test::MakeVideo(7);
    // A payload without data has nothing to convert whatever the wanted type is, so both filters
    // must return the same pointer and not an equal copy.
    for (const auto& filter : std::vector<std::shared_ptr<ISharedPayloadFilter>>{toBuffer2, toIBuffer}) {
        Collector same;
        filter->ApplyFilter(empty, same.Sink());
        EXPECT_EQ(same.Received().at(0), empty);
    }
    Collector unchanged;
    // The original still holds an IBuffer, which is what this filter wants.
    toIBuffer->ApplyFilter(original, unchanged.Sink());
    EXPECT_EQ(unchanged.Received().at(0), original);
}

TEST_F(BasicFiltersTest, ContainerFiltersConvertBothPayloadsAndFlatten) {
    auto first = bufferFactory_->CreateBuffer(3, 4);
    auto second = bufferFactory_->CreateBuffer(2, 2);
    // The marks sit at the two outer ends of the joined data. Byte 1 of the second part follows
    // the three bytes of the first, so it is found at index 3 + 1 = 4 below.
    first->SetUInt8(0, 1);
    second->SetUInt8(1, 9);
    const std::shared_ptr<const memory::IBuffer> composite =
        bufferFactory_->CreateBuffer(std::vector<std::shared_ptr<const memory::IBuffer>>{first, second});
    const auto payload = PayloadBuilder(tavrin::pipeline::test::MakeVideo(1)).WithMediaData(composite).BuildPayload();

    std::vector<PayloadContainer> out;
    // The container arrives as an rvalue and is moved into the list. Both filters below share this
    // sink, so the first result is at index 0 and the second at index 1.
    const ContainerSinkHandler sink([&out](ContainerFlow container) { out.push_back(std::move(container)); });
    FlatBufferConverterFilter flat(logger_, bufferFactory_, payloadFactory_);
    flat.ApplyFilter(PayloadContainer(payload), sink);
    ASSERT_EQ(out.size(), 1u);
    const auto& flattened = out[0].payload->GetMediaData();
    EXPECT_EQ(flattened->GetSize(), 5u);
    // A direct pointer for the whole range of five bytes is only possible if they lie in one
    // block, which is the point of flattening; equal bytes alone would not show it.
    EXPECT_NE(flattened->GetDirectPointer(0, 5), memory::DirectPointer::kNullDirectPointer);
    EXPECT_EQ(flattened->GetUInt8(0), 1);
    EXPECT_EQ(flattened->GetUInt8(4), 9);
    // The container went in with one payload, and the filter must not invent a second.
    EXPECT_FALSE(out[0].assemblyLinePayload.has_value());

    MediaDataBufferTypeEnsuringFilter<memory::Buffer2, ContainerFlow> toBuffer2(bufferFactory_, payloadFactory_);
    // Here the optional second place is filled too, with the same payload. Converting only the
    // main one would leave this one in its IBuffer form.
    toBuffer2.ApplyFilter(PayloadContainer(payload, payload), sink);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[1].payload->HasMediaDataAsBuffer2());
    EXPECT_TRUE((*out[1].assemblyLinePayload)->HasMediaDataAsBuffer2());
    EXPECT_EQ((*out[1].assemblyLinePayload)->GetBuffer2().GetTotalSize(), 5u);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
