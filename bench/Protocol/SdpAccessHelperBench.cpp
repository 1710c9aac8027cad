// SDP access helper: the questions the media stack asks of a description, each on a three-section
// description (audio, video, data) as the system writes it, against the bare lookup they are built
// on (one attribute type in one section, no copy), with allocations counted per question.
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Network/IpAddress.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpDefaultBuilder.h"
#include "Protocol/Sdp/SdpDefaults.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::sdp;
using pipeline::MediaProtocol;

// Three sections answering the default offer, with credentials, a host candidate and SSRCs.
std::shared_ptr<Sdp> MakeDescription() {
    // One factory object of each kind is made here and handed to the builders below, so the
    // session builder and the three section builders work with the same utilities.
    auto disposables = std::make_shared<disposable::DisposableFactory>();
    auto attributeValues = std::make_shared<SdpAttributeValueFactory>();
    auto utilities = std::make_shared<SdpDefaultBuilderUtilities>(
        std::make_shared<SdpLineFactory>(), attributeValues, std::make_shared<random::UuidGenerator>(),
        std::make_shared<buildinfo::BuildInfo>("2024-05-06T07:08:09Z", "0", "0", "bench"));
    const auto defaults = std::make_shared<SdpDefaults>(attributeValues, utilities, disposables);
    const auto mediaBuilders = std::make_shared<SdpMediaBuilderFactory>(disposables);
    SdpDefaultBuilder builder(utilities, std::make_shared<SdpBuilderFactory>(disposables));
    builder.SetToolName("tavrin");
    builder.SetUsername("4ZcD");
    builder.SetPassword("2/9fvNQeAs6jFbfo4GyQWlwd");
    builder.SetFingerprint(SdpStringEnum<SdpMessageDigestType>(SdpMessageDigestType::kSha256), "75:74:5A:A6");
    builder.AddDefaultGroups();
    // This order fixes the section indexes and mids: audio is 0, video 1, data 2. Video() picks
    // its section by the index 1, so a reordering here changes what the questions are asked about.
    const SdpMediaValueType kinds[] = {SdpMediaValueType::kAudio, SdpMediaValueType::kVideo,
                                       SdpMediaValueType::kApplication};
    // The counter moves on by two per section, so audio gets 1001 and 1002, video 1003 and 1004,
    // and data 1005 and 1006. No SSRC appears in two sections.
    SdpMediaSsrc ssrc = 1000;
    for (size_t index = 0; index < 3; ++index) {
        auto section = std::make_shared<SdpMediaDefaultBuilder>(utilities, mediaBuilders);
        // The default media of the same kind is built in full and serves as the offer that this
        // section answers.
        section->SetInputSdpMedia(defaults->CreateDefaultSdpMedia(kinds[index])->BuildSdpMedia());
        section->SetIndexInParentSdp(index);
        section->SetSendRecvValue(SdpAttributeValueType::kSendRecv);
        section->SetSdpOrigination(XSdpOriginationValueType::kCreateOfferOrAnswer);
        section->SetMid(std::to_string(index));
        section->SetCname("YZcxBwerFFm6GH69");
        section->SetUdpPort(network::Port(54321));
        section->AddIpAddress(std::make_shared<network::IpAddress>(boost::asio::ip::make_address("192.0.2.10")));
        section->AddSsrc(ssrc + 1, boost::none).AddSsrc(ssrc + 2, boost::none);
        ssrc += 2;
        // at() throws for a kind that has no entry in the table, so a kind added to the list above
        // needs default protocols as well.
        for (const auto protocol : SdpDefaults::kDefaultProtocols.at(kinds[index])) {
            section->AddMediaProtocol(protocol);
        }
        builder.AddSdpMediaDefaultBuilder(section);
    }
    return builder.BuildSdpBuilder()->BuildSdp();
}

// The static is built on the first call and then shared by all benchmarks of this file. The bodies
// call this, or Video(), before they enter Run, so the building is neither timed nor counted.
const std::shared_ptr<Sdp>& Description() {
    static const std::shared_ptr<Sdp> sdp = MakeDescription();
    return sdp;
}

const std::shared_ptr<SdpMedia>& Video() {
    return Description()->GetSdpMedias()[1];
}

// The question comes in as a std::function, so an indirect call is part of each iteration. The two
// reference benchmarks pay it too, which keeps their figures comparable with those of the
// questions.
void Run(benchmark::State& state, const std::function<void()>& question) {
    {
        // The inner block ends the allocation scope before the counter below is stored, so the
        // bookkeeping for the report stays outside the count.
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            question();
        }
    }
    // kIsRate makes the library divide by the elapsed time: 1,000,000 iterations in 0.5 s show as
    // 2,000,000 queries/s. It has to follow the loop, when the iteration count is final.
    state.counters["queries/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The floor every question stands on: one hash lookup of an attribute type in one section.
void BM_Reference_FindAttributeLines(benchmark::State& state) {
    const auto& video = Video();
    Run(state, [&video] { benchmark::DoNotOptimize(video->FindAttributeLines(SdpAttributeValueType::kSsrc)); });
}
BENCHMARK(BM_Reference_FindAttributeLines);

// The same lookup through the holder interface, which copies the lines into the caller's vector.
void BM_Reference_TryGetAttributeLines(benchmark::State& state) {
    const auto& video = Video();
    // The vector lives outside the lambda, so the same one is passed in each iteration and its
    // construction and destruction are not part of the question.
    ISdpHasLineValue::AttributeLineValues lines;
    Run(state, [&video, &lines] {
        benchmark::DoNotOptimize(video->TryGetAttributeLines(SdpAttributeValueType::kSsrc, &lines));
    });
}
BENCHMARK(BM_Reference_TryGetAttributeLines);

// The expression is pasted into the lambda and evaluated anew in each iteration. It may use the
// names sdp and media, and the void casts silence the unused warning for the one it leaves out. It
// must yield a value, since DoNotOptimize takes one, and a comma in it must stand inside
// parentheses or the preprocessor splits the argument.
#define SDP_QUESTION(name, expression)                             \
    void BM_##name(benchmark::State& state) {                      \
        const auto& sdp = Description();                           \
        const auto& media = Video();                               \
        (void)sdp;                                                 \
        (void)media;                                               \
        Run(state, [&] { benchmark::DoNotOptimize(expression); }); \
    }                                                              \
    BENCHMARK(BM_##name)

// Output arguments for the questions below, kept at namespace scope so that the macro's
// expressions can name them. They are shared across benchmarks, and capacity that the string has
// gained stays with it, so a later iteration may need no allocation where the first one did.
std::string text;
SdpMediaSsrc ssrc;
SdpSrtpProfileType suite;

SDP_QUESTION(TryGetUsername, SdpAccessHelper::TryGetUsername(media, &text));
SDP_QUESTION(TryGetMid, SdpAccessHelper::TryGetMid(media, &text));
SDP_QUESTION(TryGetSsrc, SdpAccessHelper::TryGetSsrc(media, &ssrc));
SDP_QUESTION(TryGetCname, SdpAccessHelper::TryGetSsrcAttribute(media, SdpSsrcAttributeValueType::kCname, &text));
SDP_QUESTION(GetSsrcs, SdpAccessHelper::GetSsrcs(media));
// The payload type is the constant of the default tables, which is also where the section's
// protocols came from.
SDP_QUESTION(GetProtocol, SdpAccessHelper::GetProtocol(media, SdpDefaults::kH264PayloadType));
SDP_QUESTION(GetClockRates, SdpAccessHelper::GetClockRates(media));
SDP_QUESTION(GetMediaProtocols, SdpAccessHelper::GetMediaProtocols(media));
SDP_QUESTION(TryGetPayloadType, SdpAccessHelper::TryGetPayloadType(media, MediaProtocol::kUlpfec));
SDP_QUESTION(GetPayloadTypeToMediaType, SdpAccessHelper::GetPayloadTypeToMediaType(media));
SDP_QUESTION(TryGetRtpHeaderExtensionType,
             SdpAccessHelper::TryGetRtpHeaderExtensionType(media, HeaderExtensionElementDataType::kAbsoluteSendTime));
SDP_QUESTION(IsDtlsHandshakeExpected, SdpAccessHelper::IsDtlsHandshakeExpected(media));
SDP_QUESTION(TryGetCryptoInfo, SdpAccessHelper::TryGetCryptoInfo(media, &text, &suite));
SDP_QUESTION(CanReceiveNack, SdpAccessHelper::CanReceiveNack(media));
SDP_QUESTION(ShouldSendInitialPli, SdpAccessHelper::ShouldSendInitialPli(media));
SDP_QUESTION(TryGetBitRate, SdpAccessHelper::TryGetBitRate(media));
SDP_QUESTION(EndsInSocket, SdpAccessHelper::EndsInSocket(media));
// From here on the questions concern the description as a whole or its list of sections, so their
// cost covers more than the single video section.
SDP_QUESTION(GetActiveMedias, SdpAccessHelper::GetActiveMedias(sdp));
SDP_QUESTION(TryGetIceCredentialsCollection, SdpAccessHelper::TryGetIceCredentialsCollection(sdp->GetSdpMedias()));
SDP_QUESTION(TryVerifyRemoteSdp, SdpAccessHelper::TryVerifyRemoteSdp(sdp, &text));

}  // namespace
