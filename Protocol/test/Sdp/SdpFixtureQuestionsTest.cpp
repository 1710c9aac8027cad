/*
 * Puts a fixed set of questions to the SDP fixtures and compares each answer as text. Two tables
 * map a question's name to a function that calls SdpAccessHelper or the candidate parser and
 * formats the result, one for a media section and one for the whole session. Ask picks the table,
 * runs the question and turns a TavrinException into a "fails: ..." answer. Built makes each
 * fixture's Sdp once per test and keeps it. The last test also counts what was asked, so a new
 * question without rows for all sections or fixtures fails.
 */
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/ConnectionCandidateParser.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Protocol/Sdp/SdpMediaFormatParameters.h"
#include "ProtocolTest/SdpFixtures.h"
#include "ProtocolTest/SdpTestWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using pipeline::MediaProtocol;
using tavrin::protocol::sdp::test::SdpFixture;
using tavrin::protocol::sdp::test::SdpFixtures;
using H = SdpAccessHelper;
using T = SdpAttributeValueType;

// Stands in a row's section field for "ask the whole session". Being negative, it cannot clash
// with a section index.
constexpr int kSession = -1;

// The separator is empty for the first item and ", " after that, so no items give "" and one item
// gives no comma. Items keep the container's order, so a container without a fixed order has to be
// sorted first.
template <typename TContainer, typename TFormat>
std::string Join(const TContainer& items, TFormat format) {
    std::ostringstream text;
    const char* separator = "";
    for (const auto& item : items) {
        text << separator << format(item);
        separator = ", ";
    }
    return text.str();
}

// One plain function for payload types, SSRCs, sizes and rates: they widen to 64 bits and print as
// decimal digits, which a stream would not do for a one-byte integer. It can also be passed to
// Join as the format.
std::string Number(uint64_t number) {
    return std::to_string(number);
}

// Makes the text independent of the order in which the map is walked. The order is that of the
// MediaProtocol values, not of names or numbers, hence "opus=111, PCMU=0, PCMA=8,
// telephone-event=126".
template <typename TMap>
std::string SortedByProtocol(const TMap& map) {
    std::map<uint16_t, std::string> sorted;
    for (const auto& entry : map) {
        sorted.emplace(static_cast<uint16_t>(entry.first),
                       std::string(pipeline::ToCString(entry.first)) + "=" + std::to_string(entry.second));
    }
    return Join(sorted, [](const std::pair<const uint16_t, std::string>& entry) { return entry.second; });
}

// The brackets keep an empty list visible: the directions answer reads "sendonly=[]" and not a
// bare "sendonly=".
std::string Sections(const std::vector<std::shared_ptr<SdpMedia>>& medias) {
    return "[" +
           Join(medias, [](const std::shared_ptr<SdpMedia>& media) { return Number(media->GetIndexInParentSdp()); }) +
           "]";
}

using SectionQuestion = std::function<std::string(const std::shared_ptr<SdpMedia>&)>;
using SessionQuestion = std::function<std::string(const std::shared_ptr<Sdp>&)>;

// Built on the first call and shared after that, so the functions keep no state and take
// everything from the section they are given. The keys are the names used in the rows. The last
// test walks this map too, so each entry added here needs a row for every section.
const std::map<std::string, SectionQuestion>& SectionQuestions() {
    static const std::map<std::string, SectionQuestion> questions = {
        {"Mid",
         [](const std::shared_ptr<SdpMedia>& media) {
             // The result of the lookup is ignored: "none" remains the answer as long as a failed
             // lookup leaves the string alone.
             std::string mid = "none";
             H::TryGetMid(media, &mid);
             return mid;
         }},
        {"Credentials",
         [](const std::shared_ptr<SdpMedia>& media) {
             // Two separate lookups with a default each, so a section with just one of the two
             // values would show which one is absent.
             std::string username = "none";
             std::string password = "none";
             H::TryGetUsername(media, &username);
             H::TryGetPassword(media, &password);
             return username + " " + password;
         }},
        {"Ssrcs", [](const std::shared_ptr<SdpMedia>& media) { return Join(H::GetSsrcs(media), Number); }},
        {"FirstSsrc",
         [](const std::shared_ptr<SdpMedia>& media) {
             SdpMediaSsrc ssrc = 0;
             // Uses the returned flag and not the value, so a missing SSRC reads "none" and cannot
             // be mistaken for an SSRC of 0.
             return H::TryGetSsrc(media, &ssrc) ? Number(ssrc) : "none";
         }},
        {"Cname",
         [](const std::shared_ptr<SdpMedia>& media) {
             std::string cname = "none";
             // No SSRC is passed in, so a section with several still gives one name: the offer's
             // video section lists 2001 and 2002 and answers with a single cname.
             H::TryGetSsrcAttribute(media, SdpSsrcAttributeValueType::kCname, &cname);
             return cname;
         }},
        {"Protocols",
         [](const std::shared_ptr<SdpMedia>& media) {
             // Keeps the order in which the helper returns the protocols, unlike the two map
             // questions below, which sort. A change of that order therefore shows up here.
             return Join(H::GetMediaProtocols(media),
                         [](MediaProtocol protocol) { return std::string(pipeline::ToCString(protocol)); });
         }},
        {"ProtocolToPayloadType",
         [](const std::shared_ptr<SdpMedia>& media) {
             // Formats without a known protocol do not appear: the offer's audio section has 103
             // for ISAC, and its answer lists four pairs for five formats. The clock rates do show
             // such a format, as "undefined=16000".
             return SortedByProtocol(H::GetMediaProtocolToPayloadType(media));
         }},
        {"ClockRates",
         [](const std::shared_ptr<SdpMedia>& media) { return SortedByProtocol(H::GetClockRates(media)); }},
        {"FirstClockRate", [](const std::shared_ptr<SdpMedia>& media) { return Number(H::GetFirstClockRate(media)); }},
        {"RedAndFec",
         [](const std::shared_ptr<SdpMedia>& media) {
             // Asks for the two protocols separately, so one can read "none" while the other has a
             // number. In the offer's video section the answer is "red=127 ulpfec=125".
             const auto red = H::TryGetPayloadType(media, MediaProtocol::kRed);
             const auto fec = H::TryGetPayloadType(media, MediaProtocol::kUlpfec);
             return "red=" + (red ? Number(*red) : "none") + " ulpfec=" + (fec ? Number(*fec) : "none");
         }},
        {"HeaderExtensions",
         [](const std::shared_ptr<SdpMedia>& media) {
             std::vector<std::string> found;
             // Tries the values 1 to 8 in turn and reports those that the section maps, as
             // kind:id. "1:1, 3:2" means that kind 3 has id 2 in this section. An extension kind
             // with a value above 8 would need a larger bound to be seen.
             for (uint32_t kind = 1; kind <= 8; ++kind) {
                 if (const auto id =
                         H::TryGetRtpHeaderExtensionType(media, static_cast<HeaderExtensionElementDataType>(kind))) {
                     found.push_back(Number(kind) + ":" + Number(*id));
                 }
             }
             return Join(found, [](const std::string& entry) { return entry; });
         }},
        {"FormatParameters",
         [](const std::shared_ptr<SdpMedia>& media) {
             std::vector<std::string> found;
             // Follows the order of the m= line. A format without parameters is left out, so a
             // section can answer "", while a format without an rtpmap line makes the helper
             // throw, as 5000 does in the data-channel section.
             for (const SdpRtpPayloadType payloadType : media->GetMediaLineValue()->GetFormats().GetList()) {
                 const auto parameters = H::TryGetMediaFormatParameters<SdpMediaFormatParameters>(media, payloadType);
                 if (parameters) {
                     // Sorted by the written name, so the text does not depend on how the
                     // parameters are stored. The key goes through a stream to get that name.
                     std::map<std::string, std::string> sorted;
                     for (const auto& entry : (*parameters)->GetParameters()) {
                         std::ostringstream name;
                         name << entry.first;
                         sorted.emplace(name.str(), entry.second);
                     }
                     // Gives, for example, "102: x-google-start-bitrate=1200" for the offer's
                     // video section.
                     found.push_back(Number(payloadType) + ": " +
                                     Join(sorted, [](const std::pair<const std::string, std::string>& entry) {
                                         return entry.first + "=" + entry.second;
                                     }));
                 }
             }
             return Join(found, [](const std::string& entry) { return entry; });
         }},
        {"Feedback",
         [](const std::shared_ptr<SdpMedia>& media) {
             // Both flags are always written, so a change in either one shows in the row.
             return std::string("nack=") + (H::CanReceiveNack(media) ? "1" : "0") +
                    " tmmbn=" + (H::CanReceiveTavrinTmmbn(media) ? "1" : "0");
         }},
        {"Pli",
         [](const std::shared_ptr<SdpMedia>& media) {
             SdpMediaSsrc ssrc = 0;
             // "n/a" is kept apart from "0": without an SSRC there is nothing to ask about,
             // whereas "0" says that the section's first SSRC cannot receive PLI. The initial flag
             // does not depend on an SSRC and is 1 in both cases.
             const std::string first =
                 H::TryGetSsrc(media, &ssrc) ? (H::CanSsrcReceivePli(ssrc, media) ? "1" : "0") : "n/a";
             return std::string("initial=") + (H::ShouldSendInitialPli(media) ? "1" : "0") + " first-ssrc=" + first;
         }},
        {"Keying",
         [](const std::shared_ptr<SdpMedia>& media) {
             // The two are independent. The data-channel section answers 0 to both, although it
             // has a fingerprint.
             return std::string("dtls=") + (H::IsDtlsHandshakeExpected(media) ? "1" : "0") +
                    " crypto=" + (H::HasCryptoString(media) ? "1" : "0");
         }},
        {"Fingerprint",
         [](const std::shared_ptr<SdpMedia>& media) {
             std::shared_ptr<SdpFingerprintAttributeValue> value;
             // The section counterpart of the session question of the same name. In the offer the
             // section answers "sha-256" and the session "none"; in the simulcast offer both
             // answer "sha-256".
             return H::TryGetAttributeValueFromMediaOrParent(media, T::kFingerprint, &value)
                        ? value->GetContent().HashFunction.GetText()
                        : "none";
         }},
        {"BitRate",
         [](const std::shared_ptr<SdpMedia>& media) {
             // The empty result becomes "none", so a section without a bit rate differs from one
             // with a rate of 0.
             const auto rate = H::TryGetBitRate(media);
             return rate ? Number(rate->GetValue()) : "none";
         }},
        {"EndsInSocket",
         [](const std::shared_ptr<SdpMedia>& media) { return std::string(H::EndsInSocket(media) ? "1" : "0"); }},
        {"Origination",
         [](const std::shared_ptr<SdpMedia>& media) {
             // The starting value is never printed: when the lookup fails the answer is "none",
             // and otherwise the helper has set it.
             XSdpOriginationValueType origination = XSdpOriginationValueType::kUnknown;
             return H::TryGetSdpOrigination(media, &origination)
                        ? SdpStringEnum<XSdpOriginationValueType>(origination).GetText()
                        : "none";
         }},
        {"OriginTools",
         [](const std::shared_ptr<SdpMedia>& media) { return Number(H::GetXOriginTools(media).size()); }},
        {"PayloadTypeToMediaType",
         [](const std::shared_ptr<SdpMedia>& media) {
             // Walks the formats of the m= line, not the map, which fixes the order and also
             // demands an entry for each format, since at() throws on a missing key.
             const auto mediaTypes = H::GetPayloadTypeToMediaType(media);
             std::vector<std::string> found;
             for (const SdpRtpPayloadType payloadType : media->GetMediaLineValue()->GetFormats().GetList()) {
                 const auto& entry = mediaTypes.at(payloadType);
                 std::ostringstream text;
                 // The second half of an entry is null when the format has no rtpmap line. It then
                 // reads "-", as in "5000=application/-", so the media type is known even where
                 // the encoding is not.
                 text << payloadType << "=" << entry.first << "/"
                      << (entry.second ? entry.second->GetEncodingName() : "-");
                 found.push_back(text.str());
             }
             return Join(found, [](const std::string& entry) { return entry; });
         }},
    };
    return questions;
}

// The counterpart of SectionQuestions for a whole Sdp, also built once. A name may occur in both
// maps, as "Fingerprint" does, so a question is identified by its name together with the table.
const std::map<std::string, SessionQuestion>& SessionQuestions() {
    static const std::map<std::string, SessionQuestion> questions = {
        {"MediaTypes",
         [](const std::shared_ptr<Sdp>& sdp) {
             return Join(H::GetMediaTypes(sdp), [](SdpMediaValueType type) {
                 std::ostringstream text;
                 text << type;
                 return text.str();
             });
         }},
        {"FirstSsrcs",
         [](const std::shared_ptr<Sdp>& sdp) {
             // Sorted by the value of the media type, so the text does not depend on the order in
             // which the helper's result is walked.
             std::map<uint8_t, SdpMediaSsrc> sorted;
             for (const auto& entry : H::GetMediaTypeToFirstSsrc(sdp)) {
                 sorted.emplace(static_cast<uint8_t>(entry.first), entry.second);
             }
             return Join(sorted, [](const std::pair<const uint8_t, SdpMediaSsrc>& entry) {
                 std::ostringstream text;
                 // Cast back to the enum before it is written: the uint8_t key would go to the
                 // stream as a character and not as "audio" or "video".
                 text << static_cast<SdpMediaValueType>(entry.first) << "=" << entry.second;
                 return text.str();
             });
         }},
        {"Active", [](const std::shared_ptr<Sdp>& sdp) { return Sections(H::GetActiveMedias(sdp)); }},
        {"Directions",
         [](const std::shared_ptr<Sdp>& sdp) {
             // Four separate queries, so a section that carried two directions would be listed
             // twice. Offer: "sendrecv=[0, 1]" with the other three empty.
             return "sendonly=" + Sections(H::GetMediaTracksWithAttribute(sdp, T::kSendOnly)) +
                    " recvonly=" + Sections(H::GetMediaTracksWithAttribute(sdp, T::kRecvOnly)) +
                    " sendrecv=" + Sections(H::GetMediaTracksWithAttribute(sdp, T::kSendRecv)) +
                    " inactive=" + Sections(H::GetMediaTracksWithAttribute(sdp, T::kInactive));
         }},
        {"IceCredentials",
         [](const std::shared_ptr<Sdp>& sdp) {
             // One entry per section, in section order, even when the sections share their
             // credentials: the offer gives the same user name twice. The isSet flag decides
             // between the name and "unset", and the disabled flag is reported on its own.
             return Join(H::TryGetIceCredentialsCollection(sdp->GetSdpMedias()),
                         [](const SdpMediaAndIceCredentials& entry) {
                             return (entry.credentials.isSet ? entry.credentials.username : std::string("unset")) +
                                    (entry.credentials.disabled ? " no-stun" : " stun");
                         });
         }},
        {"Fingerprint",
         [](const std::shared_ptr<Sdp>& sdp) {
             std::shared_ptr<SdpFingerprintAttributeValue> value;
             // Looks at the session level alone. The offer answers "none" here although both of
             // its sections have a fingerprint.
             return H::TryGetAttributeValueFromSdp(std::shared_ptr<ISdpHasLineValue>(sdp), T::kFingerprint, &value)
                        ? value->GetContent().HashFunction.GetText()
                        : "none";
         }},
        {"Groups",
         [](const std::shared_ptr<Sdp>& sdp) {
             std::vector<std::string> groups;
             // The visitor adds to a local vector held by reference, so the values have to be
             // visited before the call returns. Each group gives its semantic and its tags, as in
             // "BUNDLE 0, 1".
             H::VisitAttributeValues<SdpGroupAttributeValue>(
                 sdp, T::kGroup, [&groups](const std::shared_ptr<SdpGroupAttributeValue>& group) {
                     groups.push_back(group->GetContent().Semantic + " " +
                                      Join(group->GetContent().Tags, [](const std::string& tag) { return tag; }));
                 });
             return Join(groups, [](const std::string& group) { return group; });
         }},
        {"Tools", [](const std::shared_ptr<Sdp>& sdp) { return Number(H::GetTools(sdp).size()); }},
        {"RemoteCheck",
         [](const std::shared_ptr<Sdp>& sdp) {
             // On failure the helper's error text becomes the answer, so a row that expects "ok"
             // shows the reason when it breaks.
             std::string error;
             return H::TryVerifyRemoteSdp(sdp, &error) ? std::string("ok") : error;
         }},
        {"Candidates",
         [](const std::shared_ptr<Sdp>& sdp) {
             const ConnectionCandidateParser parser(std::make_shared<network::IpAddressFactory>(),
                                                    std::make_shared<network::EndpointFactory>());
             std::vector<SdpMediaAndCandidates> out;
             // The flag is kept and the output is written in either case, so a failed parse shows
             // what was collected, followed by " (failed)".
             const bool parsed = parser.TryGetConnectionCandidates(sdp, &out);
             return Join(out,
                         [](const SdpMediaAndCandidates& entry) {
                             // Section index and number of candidates: "0:3, 1:0" says that
                             // section 0 has three and that section 1 is listed although it has
                             // none.
                             return Number(entry.media->GetIndexInParentSdp()) + ":" + Number(entry.candidates.size());
                         }) +
                    (parsed ? "" : " (failed)");
         }},
    };
    return questions;
}

// The exception's text is a valid answer, so a row can expect a failure. An unknown question or
// section index makes at() throw std::out_of_range, which is not caught here and fails the test,
// so a misspelt row cannot pass as an answer.
std::string Ask(const SdpFixture& fixture, const std::shared_ptr<Sdp>& sdp, int section, const std::string& question) {
    try {
        if (section == kSession) {
            return SessionQuestions().at(question)(sdp);
        }
        return SectionQuestions().at(question)(sdp->GetSdpMedias().at(section));
    } catch (const system::TavrinException& exception) {
        const std::string text = exception.what();
        // Drops everything up to and including the first ": ", which leaves the message itself. A
        // row therefore expects "fails: No matching rtpmap line ..." without whatever stands in
        // front of it.
        return "fails: " + text.substr(text.find(": ") + 2);
    }
}

// Holds a reference to the fixture, which must outlive the row. The two texts are plain pointers
// and are given as literals or constants.
struct Row {
    const SdpFixture& fixture;
    int section;
    const char* question;
    const char* answer;
};

class SdpFixtureQuestionsTest : public ::testing::Test {
protected:
    // Fixtures are told apart by name, so two with the same name would share the Sdp that was
    // built first. All the questions of a test about one fixture go to the same object, so asking
    // must not change it.
    std::shared_ptr<Sdp> Built(const SdpFixture& fixture) {
        // operator[] adds a null pointer for a name not seen before. The reference matters: the
        // assignment below goes through it into the map.
        auto& sdp = built_[fixture.name];
        if (!sdp) {
            sdp = fixture.build(objects_);
        }
        return sdp;
    }

    // Declared before built_ and so destroyed after it: the objects passed to each build outlive
    // the Sdps made from them.
    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    std::map<std::string, std::shared_ptr<Sdp>> built_;
};

TEST_F(SdpFixtureQuestionsTest, BuiltFixturesReadAsTheirText) {
    for (const auto* fixture : SdpFixtures::All()) {
        // Builds each fixture in code and writes it back as text, which must equal the text stored
        // with the fixture. The rows below rely on this, as they question the built object. An
        // EXPECT lets the remaining fixtures run after a mismatch.
        EXPECT_EQ(tavrin::protocol::sdp::test::SdpTestWriter::Write(*Built(*fixture)), fixture->text) << fixture->name;
    }
}

// The 21 section questions go to five sections and the 10 session questions to three fixtures,
// which makes 21 * 5 + 10 * 3 = 135 rows. The checks after the loop hold the table to that.
TEST_F(SdpFixtureQuestionsTest, EveryQuestionOfEveryFixture) {
    const SdpFixture& offer = SdpFixtures::BrowserAudioVideoOffer();
    const SdpFixture& answer = SdpFixtures::DataChannelAnswer();
    const SdpFixture& simulcast = SdpFixtures::SimulcastOffer();
    // Shared by the three rows whose helpers need the rtpmap line of 5000: the clock rates, the
    // first clock rate and the format parameters. Other questions about the same section answer
    // without failing.
    const char* const kNoRtpMap5000 = "fails: No matching rtpmap line found for SDP media and payload type [5000]";
    const Row rows[] = {
        // The browser's audio and video offer.
        {offer, kSession, "MediaTypes", "audio, video"},
        {offer, kSession, "FirstSsrcs", "audio=1001, video=2001"},
        {offer, kSession, "Active", "[0, 1]"},
        {offer, kSession, "Directions", "sendonly=[] recvonly=[] sendrecv=[0, 1] inactive=[]"},
        {offer, kSession, "IceCredentials", "4ZcD stun, 4ZcD stun"},
        {offer, kSession, "Fingerprint", "none"},
        {offer, kSession, "Groups", "BUNDLE 0, 1"},
        {offer, kSession, "Tools", "0"},
        {offer, kSession, "RemoteCheck", "ok"},
        {offer, kSession, "Candidates", "0:3, 1:0"},
        {offer, 0, "Mid", "0"},
        {offer, 0, "Credentials", "4ZcD 2/1muCWoOi3uLifh0NuRHlrq"},
        {offer, 0, "Ssrcs", "1001"},
        {offer, 0, "FirstSsrc", "1001"},
        {offer, 0, "Cname", "YZcxBwerFFm6GH69"},
        {offer, 0, "Protocols", "opus, PCMU, PCMA, telephone-event"},
        {offer, 0, "ProtocolToPayloadType", "opus=111, PCMU=0, PCMA=8, telephone-event=126"},
        {offer, 0, "ClockRates", "opus=48000, PCMU=8000, PCMA=8000, telephone-event=8000, undefined=16000"},
        {offer, 0, "FirstClockRate", "48000"},
        {offer, 0, "RedAndFec", "red=none ulpfec=none"},
        {offer, 0, "HeaderExtensions", "1:1, 3:2"},
        {offer, 0, "FormatParameters", ""},
        {offer, 0, "Feedback", "nack=0 tmmbn=0"},
        {offer, 0, "Pli", "initial=1 first-ssrc=0"},
        {offer, 0, "Keying", "dtls=1 crypto=0"},
        {offer, 0, "Fingerprint", "sha-256"},
        {offer, 0, "BitRate", "none"},
        {offer, 0, "EndsInSocket", "1"},
        {offer, 0, "Origination", "none"},
        {offer, 0, "OriginTools", "0"},
        {offer, 0, "PayloadTypeToMediaType",
         "111=audio/opus, 103=audio/ISAC, 0=audio/PCMU, 8=audio/PCMA, 126=audio/telephone-event"},
        {offer, 1, "Mid", "1"},
        {offer, 1, "Credentials", "4ZcD 2/1muCWoOi3uLifh0NuRHlrq"},
        {offer, 1, "Ssrcs", "2001, 2002"},
        {offer, 1, "FirstSsrc", "2001"},
        {offer, 1, "Cname", "YZcxBwerFFm6GH69"},
        {offer, 1, "Protocols", "VP8, H264, red, ulpfec"},
        {offer, 1, "ProtocolToPayloadType", "VP8=96, H264=102, red=127, ulpfec=125"},
        {offer, 1, "ClockRates", "VP8=90000, H264=90000, red=90000, ulpfec=90000, undefined=90000"},
        {offer, 1, "FirstClockRate", "90000"},
        {offer, 1, "RedAndFec", "red=127 ulpfec=125"},
        {offer, 1, "HeaderExtensions", "2:14, 3:2, 4:13, 5:12"},
        {offer, 1, "FormatParameters", "102: x-google-start-bitrate=1200"},
        {offer, 1, "Feedback", "nack=1 tmmbn=0"},
        {offer, 1, "Pli", "initial=1 first-ssrc=1"},
        {offer, 1, "Keying", "dtls=1 crypto=0"},
        {offer, 1, "Fingerprint", "sha-256"},
        {offer, 1, "BitRate", "2500000"},
        {offer, 1, "EndsInSocket", "1"},
        {offer, 1, "Origination", "none"},
        {offer, 1, "OriginTools", "0"},
        {offer, 1, "PayloadTypeToMediaType",
         "96=video/VP8, 97=video/rtx, 102=video/H264, 103=video/rtx, 127=video/red, 125=video/ulpfec"},
        // The browser's answer with a data channel.
        {answer, kSession, "MediaTypes", "audio, application"},
        {answer, kSession, "FirstSsrcs", ""},
        {answer, kSession, "Active", "[0, 1]"},
        {answer, kSession, "Directions", "sendonly=[] recvonly=[0] sendrecv=[] inactive=[]"},
        {answer, kSession, "IceCredentials", "hJx4 stun, hJx4 stun"},
        {answer, kSession, "Fingerprint", "none"},
        {answer, kSession, "Groups", "BUNDLE 0, 1"},
        {answer, kSession, "Tools", "0"},
        {answer, kSession, "RemoteCheck", "ok"},
        {answer, kSession, "Candidates", "0:0, 1:0"},
        {answer, 0, "Mid", "0"},
        {answer, 0, "Credentials", "hJx4 Y9yS0cJzFAaXo3CpT1lbpPDB"},
        {answer, 0, "Ssrcs", ""},
        {answer, 0, "FirstSsrc", "none"},
        {answer, 0, "Cname", "none"},
        {answer, 0, "Protocols", "opus, PCMU"},
        {answer, 0, "ProtocolToPayloadType", "opus=111, PCMU=0"},
        {answer, 0, "ClockRates", "opus=48000, PCMU=8000"},
        {answer, 0, "FirstClockRate", "48000"},
        {answer, 0, "RedAndFec", "red=none ulpfec=none"},
        {answer, 0, "HeaderExtensions", "1:1"},
        {answer, 0, "FormatParameters", ""},
        {answer, 0, "Feedback", "nack=0 tmmbn=0"},
        {answer, 0, "Pli", "initial=1 first-ssrc=n/a"},
        {answer, 0, "Keying", "dtls=1 crypto=0"},
        {answer, 0, "Fingerprint", "sha-256"},
        {answer, 0, "BitRate", "none"},
        {answer, 0, "EndsInSocket", "1"},
        {answer, 0, "Origination", "none"},
        {answer, 0, "OriginTools", "0"},
        {answer, 0, "PayloadTypeToMediaType", "111=audio/opus, 0=audio/PCMU"},
        {answer, 1, "Mid", "1"},
        {answer, 1, "Credentials", "hJx4 Y9yS0cJzFAaXo3CpT1lbpPDB"},
        {answer, 1, "Ssrcs", ""},
        {answer, 1, "FirstSsrc", "none"},
        {answer, 1, "Cname", "none"},
        {answer, 1, "Protocols", ""},
        {answer, 1, "ProtocolToPayloadType", ""},
        {answer, 1, "ClockRates", kNoRtpMap5000},
        {answer, 1, "FirstClockRate", kNoRtpMap5000},
        {answer, 1, "RedAndFec", "red=none ulpfec=none"},
        {answer, 1, "HeaderExtensions", ""},
        {answer, 1, "FormatParameters", kNoRtpMap5000},
        {answer, 1, "Feedback", "nack=0 tmmbn=0"},
        {answer, 1, "Pli", "initial=1 first-ssrc=n/a"},
        {answer, 1, "Keying", "dtls=0 crypto=0"},
        {answer, 1, "Fingerprint", "sha-256"},
        {answer, 1, "BitRate", "30000"},
        {answer, 1, "EndsInSocket", "1"},
        {answer, 1, "Origination", "none"},
        {answer, 1, "OriginTools", "0"},
        {answer, 1, "PayloadTypeToMediaType", "5000=application/-"},
        // The browser's simulcast offer.
        {simulcast, kSession, "MediaTypes", "video"},
        {simulcast, kSession, "FirstSsrcs", "video=3001"},
        {simulcast, kSession, "Active", "[0]"},
        {simulcast, kSession, "Directions", "sendonly=[0] recvonly=[] sendrecv=[] inactive=[]"},
        {simulcast, kSession, "IceCredentials", "58b99ead stun"},
        {simulcast, kSession, "Fingerprint", "sha-256"},
        {simulcast, kSession, "Groups", "BUNDLE 0"},
        {simulcast, kSession, "Tools", "0"},
        {simulcast, kSession, "RemoteCheck", "ok"},
        {simulcast, kSession, "Candidates", "0:0"},
        {simulcast, 0, "Mid", "0"},
        {simulcast, 0, "Credentials", "58b99ead e3baa26dd2fa5030d881d385f1e36cce"},
        {simulcast, 0, "Ssrcs", "3001, 3002, 3003, 3004, 3005, 3006"},
        {simulcast, 0, "FirstSsrc", "3001"},
        {simulcast, 0, "Cname", "{e8b03ab1-7c3f-4c1e-9a52-6d0f4b2c8e17}"},
        {simulcast, 0, "Protocols", "VP8, VP9"},
        {simulcast, 0, "ProtocolToPayloadType", "VP8=120, VP9=121"},
        {simulcast, 0, "ClockRates", "VP8=90000, VP9=90000, undefined=90000"},
        {simulcast, 0, "FirstClockRate", "90000"},
        {simulcast, 0, "RedAndFec", "red=none ulpfec=none"},
        {simulcast, 0, "HeaderExtensions", "2:5, 3:4, 5:6"},
        {simulcast, 0, "FormatParameters", ""},
        {simulcast, 0, "Feedback", "nack=1 tmmbn=0"},
        {simulcast, 0, "Pli", "initial=1 first-ssrc=1"},
        {simulcast, 0, "Keying", "dtls=1 crypto=0"},
        {simulcast, 0, "Fingerprint", "sha-256"},
        {simulcast, 0, "BitRate", "none"},
        {simulcast, 0, "EndsInSocket", "1"},
        {simulcast, 0, "Origination", "none"},
        {simulcast, 0, "OriginTools", "0"},
        {simulcast, 0, "PayloadTypeToMediaType", "120=video/VP8, 124=video/rtx, 121=video/VP9, 125=video/rtx"},
    };

    // Only the data-channel section without rtpmap lines makes a report (its payload-type map) and
    // fails checks (its clock rates and format parameters).
    tavrin::test::ExpectedDebugAssertions expected;
    // Has to exist before the first question, because the counts below cover the warnings of the
    // whole loop and not of a single row.
    tavrin::test::CapturedWarnings warnings;
    std::map<std::string, size_t> asked;
    for (const auto& row : rows) {
        // An EXPECT with the fixture, section and question in its message, so one run reports all
        // the rows that differ.
        EXPECT_EQ(Ask(row.fixture, Built(row.fixture), row.section, row.question), row.answer)
            << row.fixture.name << " section " << row.section << " " << row.question;
        // The prefix keeps the two tables apart. Without it the five section rows and three
        // session rows of "Fingerprint" would add up to 8 under one key, and both checks below
        // would fail.
        ++asked[row.section == kSession ? std::string("session ") + row.question : row.question];
    }
    EXPECT_EQ(warnings.Count("Unable to get any RtpMap values from SdpMedia"), 1u);
    // One for each of the three rows that expect kNoRtpMap5000. Another row that fails in the same
    // way raises this count and the total.
    EXPECT_EQ(warnings.Count("No matching rtpmap line found"), 3u);
    // 1 + 3 = 4, so no question may log a warning beyond those two kinds.
    EXPECT_EQ(warnings.Count(), 4u);
    for (const auto& question : SectionQuestions()) {
        // Five is the number of sections: two in the offer, two in the answer and one in the
        // simulcast offer. A question without rows is added by operator[] with a count of 0 and
        // fails. A new fixture in the rows changes this number and the 3 below.
        EXPECT_EQ(asked[question.first], 5u) << "asked of every section: " << question.first;
    }
    for (const auto& question : SessionQuestions()) {
        // Looked up with the same prefix that the loop uses; if the two differed, each count would
        // read 0.
        EXPECT_EQ(asked["session " + question.first], 3u) << "asked of every fixture: " << question.first;
    }
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
