/*
 * Generates the SDP builder for an offer, or for an answer when offerSdp_ is set. TryGenerateSdp
 * turns the options, the local media and the offer into a list of sections, and each becomes
 * either a full media builder or a refused one with port 0. CreateSdpDefaultBuilder then adds the
 * session-level values, such as credentials, fingerprint and groups, around the accepted sections,
 * and the refused ones are put in last at their own index. The media step and the session step
 * both ask DetermineEncryption, so they reach the same decision for a section. Options, time
 * series factory and fingerprint must be set before generating. CreateSdpFromMedia is independent
 * of this path and makes a description out of one existing section.
 */
#include "Webrtc/WebrtcSdpBuilder.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/HeaderExtensionUris.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpExtMapAttributeValue.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMessageDigestType.h"
#include "Protocol/Sdp/SdpSetupAttributeRole.h"
#include "Protocol/Sdp/SdpSetupAttributeValue.h"
#include "Protocol/Sdp/SdpSrtpProfileType.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Protocol/Stun/StunLocalRemoteType.h"
#include "WebrtcSdpBuilderUtilities.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace tavrin {
namespace webrtc {

using protocol::sdp::HeaderExtensionElementDataType;
using protocol::sdp::HeaderExtensionUris;
using protocol::sdp::Sdp;
using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeLineValue;
using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::SdpBuilder;
using protocol::sdp::SdpEncryptionType;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpMediaBuilder;
using protocol::sdp::SdpMediaDefaultBuilder;
using protocol::sdp::SdpMediaLineProtocolType;
using protocol::sdp::SdpMediaValueType;
using protocol::sdp::SdpSendRecvType;

namespace {

// The extensions that may appear in a generated description. A URI missing here is left out both
// when an answer copies the offer's lines and when AddExtensions reads the default media, so a new
// extension needs an entry in this table.
const std::pair<const char*, HeaderExtensionElementDataType> kKnownExtensions[] = {
    {HeaderExtensionUris::kAudioLevel, HeaderExtensionElementDataType::kAudioLevel},
    {HeaderExtensionUris::kTransmissionTimeOffset, HeaderExtensionElementDataType::kTransmissionTimeOffset},
    {HeaderExtensionUris::kAbsoluteSendTime, HeaderExtensionElementDataType::kAbsoluteSendTime},
    {HeaderExtensionUris::kVideoOrientation, HeaderExtensionElementDataType::kVideoOrientation},
    {HeaderExtensionUris::kPlayoutDelay, HeaderExtensionElementDataType::kPlayoutDelay},
    {HeaderExtensionUris::kOriSeq, HeaderExtensionElementDataType::kOriSeq},
    {HeaderExtensionUris::kExtMarker, HeaderExtensionElementDataType::kExtMarker},
};

// Compares the whole URI with each entry. The output is left unwritten when nothing matches, so
// callers may read it only after a true result.
bool TryGetKnownExtension(const std::string& uri, HeaderExtensionElementDataType* type) {
    for (const auto& known : kKnownExtensions) {
        if (uri == known.first) {
            *type = known.second;
            return true;
        }
    }
    return false;
}

// Everything outside the listed secure profiles counts as unencrypted, including kUnknown.
// DetermineEncryption relies on this when an offer has no crypto line and only its protocol can
// tell.
bool IsEncryptedProtocol(SdpMediaLineProtocolType protocol) {
    switch (protocol) {
        case SdpMediaLineProtocolType::kRtpSavp:
        case SdpMediaLineProtocolType::kRtpSavpf:
        case SdpMediaLineProtocolType::kUdpTlsRtpSavp:
        case SdpMediaLineProtocolType::kUdpTlsRtpSavpf:
        case SdpMediaLineProtocolType::kDccpTlsRtpSavp:
        case SdpMediaLineProtocolType::kDccpTlsRtpSavpf:
            return true;
        default:
            return false;
    }
}

// Uses the stream operator of the type, whose text becomes the start of the mid in sections that
// have no offer. A change to that operator's output therefore changes the mids.
std::string MediaTypeName(SdpMediaValueType type) {
    std::ostringstream text;
    text << type;
    return text.str();
}

}  // namespace

// The cname is drawn once here and the generator is not kept, so every description from this
// object falls back to the same cname. The address check also refuses a null entry, because
// CreateMediaBuilder passes each address on to every section's builder.
WebrtcSdpBuilder::WebrtcSdpBuilder(
    const std::shared_ptr<const SdpToolName>& toolName,
    const std::shared_ptr<const protocol::sdp::SdpDefaults>& sdpDefaults,
    const std::shared_ptr<const SdpDefaultBuilderFactory>& sdpDefaultBuilderFactory,
    const std::shared_ptr<const SdpMediaDefaultBuilderFactory>& sdpMediaDefaultBuilderFactory,
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& sdpMediaBuilderFactory,
    const std::shared_ptr<const protocol::stun::StunUsernameGenerator>& usernameGenerator,
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& passwordGenerator,
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& cryptoGenerator,
    const std::shared_ptr<const protocol::sdp::SsrcGenerator>& ssrcGenerator,
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& cnameGenerator,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::vector<std::shared_ptr<network::IpAddress>>& localAddresses, bool forceReliableTransport,
    const std::shared_ptr<logging::Logger>& logger)
    : toolName_(toolName),
      sdpDefaults_(sdpDefaults),
      sdpDefaultBuilderFactory_(sdpDefaultBuilderFactory),
      sdpMediaDefaultBuilderFactory_(sdpMediaDefaultBuilderFactory),
      sdpBuilderFactory_(sdpBuilderFactory),
      sdpMediaBuilderFactory_(sdpMediaBuilderFactory),
      usernameGenerator_(usernameGenerator),
      passwordGenerator_(passwordGenerator),
      cryptoGenerator_(cryptoGenerator),
      ssrcGenerator_(ssrcGenerator),
      disposableFactory_(disposableFactory),
      localAddresses_(localAddresses),
      forceReliableTransport_(forceReliableTransport),
      logger_(logger),
      cname_(cnameGenerator->Generate(kCnameLength)) {
    // Without it the sections would carry no connection line.
    TAVRIN_CHECK(!localAddresses_.empty() && std::all_of(localAddresses_.begin(), localAddresses_.end(),
                                                         [](const auto& address) { return address != nullptr; }),
                 "The local address of the generated descriptions must be set");
}

// Returns false only when there are no sections to describe, and then leaves the output pointer
// untouched. A missing prerequisite is treated as a failed check, not as a false result.
bool WebrtcSdpBuilder::TryGenerateSdp(std::shared_ptr<SdpBuilder>* sdpBuilder) {
    TAVRIN_CHECK(options_ != nullptr, "Need to set options");
    TAVRIN_CHECK(timeSeriesBuilderFactory_ != nullptr, "Need to set timeSeriesBuilderFactory");
    TAVRIN_CHECK(fingerprintString_.has_value(), "Need to set fingerprintString");

    // An offer without media sections is answered with a copy of itself. This has to come before
    // the section list is built, since an empty list is reported as a failure below.
    if (offerSdp_ && (*offerSdp_)->GetSdpMedias().empty()) {
        auto copy = sdpBuilderFactory_->CreateSdpBuilder();
        copy->WithSdp(*offerSdp_);
        *sdpBuilder = copy;
        return true;
    }

    const auto sections =
        WebrtcSdpBuilderUtilities::GetMediaSectionAttributes(options_, localStreamSdpMedias_, offerSdp_, logger_);
    if (sections.empty()) {
        TAVRIN_LOG(logger_, Warn) << "No media sections to be added from [" << options_ << "]";
        return false;
    }

    // One key is drawn per description and shared by its sections. Only those that end up with
    // kSdes use it.
    const std::string cryptoKey = cryptoGenerator_->Generate(kCryptoKeyLength);
    std::set<SdpMediaValueType> kindsMet;
    std::vector<std::shared_ptr<SdpMediaDefaultBuilder>> builders;
    std::vector<std::pair<std::size_t, std::shared_ptr<SdpMediaBuilder>>> rejected;
    std::size_t index = 0;
    for (const auto& section : sections) {
        // The insert fails for a type that was met before. Refused sections are entered as well,
        // so a later section of the same type still counts as a repeat.
        const bool isRepeat = !kindsMet.insert(section.mediaType).second;
        // Both conditions are needed: a section without an offer has nobody to refuse, so it goes
        // to CreateMediaBuilder even with an empty protocol list.
        if (section.offerSdpMedia && section.mediaProtocols.empty()) {
            // Nothing of this offer section can be carried (a data channel, say): refused with port 0.
            rejected.emplace_back(index, CreateRejectedMedia(section, index));
        } else {
            builders.push_back(CreateMediaBuilder(section, index, isRepeat, cryptoKey));
        }
        // Refused sections use up an index too, so each section keeps its place in the list. For
        // three sections with the middle one refused, the accepted builders get 0 and 2 and the
        // refused one gets 1.
        ++index;
    }

    auto defaultBuilder = CreateSdpDefaultBuilder(sections, builders);
    auto result = defaultBuilder->BuildSdpBuilder();
    // The default builder takes only SdpMediaDefaultBuilder objects, so the refused sections can
    // join only after it has produced its result. The saved index puts each into the place the
    // accepted ones left free.
    for (const auto& entry : rejected) {
        result->AddSdpMediaBuilder(static_cast<unsigned int>(entry.first), entry.second);
    }
    *sdpBuilder = result;
    return true;
}

// Fills one accepted section. General values come first and more specific ones later, so the order
// of the setters matters: the shared cname, for example, gives way to the one found in the local
// media or in the offer.
std::shared_ptr<SdpMediaDefaultBuilder> WebrtcSdpBuilder::CreateMediaBuilder(const MediaSectionAttributes& section,
                                                                             std::size_t index, bool isRepeat,
                                                                             const std::string& cryptoKey) const {
    auto builder = sdpMediaDefaultBuilderFactory_->Create();
    builder->SetSdpMediaBuilder(sdpMediaBuilderFactory_->CreateSdpMediaBuilder());
    // Stays in force for kNone; the encrypted cases below set the protocol that
    // DetermineEncryption returned.
    builder->SetMediaLineProtocol(SdpMediaLineProtocolType::kRtpAvpf);
    for (const auto protocol : section.mediaProtocols) {
        builder->AddMediaProtocol(protocol);
    }
    builder->SetCname(cname_);
    builder->SetIndexInParentSdp(index);
    // Without a socket id no port is set here.
    if (socketId_) {
        builder->SetUdpPort(socketId_->GetPort());
    }
    for (const auto& address : localAddresses_) {
        builder->AddIpAddress(address);
    }

    SdpEncryptionType encryption;
    SdpMediaLineProtocolType protocol;
    DetermineEncryption(section.offerSdpMedia, &encryption, &protocol);
    switch (encryption) {
        case SdpEncryptionType::kNone:
            break;
        case SdpEncryptionType::kSdes:
            builder->SetCryptoKeyAndSalt(cryptoKey);
            builder->SetSrtpProfile(protocol::sdp::SdpSrtpProfileType::kAesCm128HmacSha1_80);
            builder->SetMediaLineProtocol(protocol);
            break;
        // No key is set for DTLS. The section depends on the fingerprint that
        // CreateSdpDefaultBuilder adds at session level.
        case SdpEncryptionType::kDtls:
            builder->SetMediaLineProtocol(protocol);
            break;
        default:
            TAVRIN_CHECK_FORMAT(false, "Unrecognized Encryption Type [%u] was used", static_cast<unsigned>(encryption));
    }

    // The cast relies on both enums giving the directions the same numeric values. Renumbering one
    // of them alone would write a wrong direction attribute without any compile error.
    builder->SetSendRecvValue(static_cast<SdpAttributeValueType>(section.sendRecvType));
    // The origin tools are copied whatever the direction is, unlike the SSRCs below, which need a
    // section that sends.
    if (section.localStreamSdpMedia) {
        for (const auto& tool : SdpAccessHelper::GetXOriginTools(*section.localStreamSdpMedia)) {
            builder->AddXOriginTool(tool.first, tool.second);
        }
    }
    builder->SetSdpOrigination(protocol::sdp::XSdpOriginationValueType::kCreateOfferOrAnswer);

    // Local media alone is not enough: with kRecvOnly or kInactive its SSRCs must not be
    // announced, as nothing will be sent with them.
    const bool sendsLocalMedia = section.localStreamSdpMedia && (section.sendRecvType == SdpSendRecvType::kSendOnly ||
                                                                 section.sendRecvType == SdpSendRecvType::kSendRecv);
    if (sendsLocalMedia) {
        const auto& local = *section.localStreamSdpMedia;
        const auto ssrcs = SdpAccessHelper::GetSsrcs(local);
        if (!ssrcs.empty()) {
            std::string cname;
            // The cname belongs to the SSRCs, so the local one replaces the shared one only when
            // the local media lists SSRCs and names a cname for them.
            if (SdpAccessHelper::TryGetSsrcAttribute(local, protocol::sdp::SdpSsrcAttributeValueType::kCname, &cname)) {
                builder->SetCname(cname);
            }
            for (const auto ssrc : ssrcs) {
                builder->AddSsrc(ssrc, boost::none);
            }
        }
    }
    // Wider than the name suggests. It is also true for kSendRecv or kSendOnly when there is no
    // local media, because the block above has then added no SSRC. With kInactive it is false, and
    // no SSRC is added below.
    const bool receivesOnly = !sendsLocalMedia && section.sendRecvType != SdpSendRecvType::kInactive;

    // Without an offer section the defaults for the media type serve as the input, and this side
    // picks the mid and the extensions itself.
    if (!section.offerSdpMedia) {
        const auto defaultMedia = sdpDefaults_->CreateDefaultSdpMedia(section.mediaType)->BuildSdpMedia();
        builder->SetInputSdpMedia(defaultMedia);
        AddExtensions(defaultMedia, builder);
        // The index is appended only for a repeated type, which keeps the mids distinct. If
        // sections 1 and 2 are both video, the first gets the plain type name and the second the
        // type name followed by 2.
        builder->SetMid(MediaTypeName(section.mediaType) + (isRepeat ? std::to_string(index) : ""));
        if (receivesOnly) {
            builder->SetCname(cname_);
            // There is no SSRC from local media to announce, so a new one is generated and paired
            // with the shared cname.
            builder->AddSsrc(ssrcGenerator_->Generate(), boost::none);
        }
    } else {
        const auto& offerMedia = *section.offerSdpMedia;
        builder->SetInputSdpMedia(offerMedia);
        // An answer keeps the ids the offer gave its extensions.
        std::vector<std::shared_ptr<SdpAttributeLineValue>> extMaps;
        if (offerMedia->TryGetAttributeLines(SdpAttributeValueType::kExtMap, &extMaps)) {
            for (const auto& line : extMaps) {
                const auto extMap =
                    std::dynamic_pointer_cast<protocol::sdp::SdpExtMapAttributeValue>(line->GetAttributeValue());
                HeaderExtensionElementDataType type;
                // The cast gives null for a value of another class, and such a line is skipped, as
                // is one with an unknown URI.
                if (extMap && TryGetKnownExtension(extMap->GetContent().URI, &type)) {
                    // The whole line is taken over, id included. AddHeaderExtension, as used for
                    // sections without an offer, is given only the type and could not carry the
                    // id.
                    builder->AddLineValue(line);
                }
            }
        }
        protocol::sdp::SdpSetupAttributeRoleType role;
        // The role is uninitialised until the call succeeds, so it is read only inside the branch.
        // An offer without a setup attribute leaves the role unset in the answer.
        if (SdpAccessHelper::TryGetGenericSingle<protocol::sdp::SdpSetupAttributeRoleType>(
                offerMedia, SdpAttributeValueType::kSetup, &role)) {
            builder->SetSetupRole(protocol::sdp::SdpSetupAttributeRole::GetResponseRoleType(role));
        }
        // Instead of generating an SSRC as in the other branch, the answer repeats the offer's
        // SSRCs and, if the offer names one, its cname.
        if (receivesOnly) {
            const auto ssrcs = SdpAccessHelper::GetSsrcs(offerMedia);
            if (!ssrcs.empty()) {
                std::string cname;
                if (SdpAccessHelper::TryGetSsrcAttribute(offerMedia, protocol::sdp::SdpSsrcAttributeValueType::kCname,
                                                         &cname)) {
                    builder->SetCname(cname);
                }
                for (const auto ssrc : ssrcs) {
                    builder->AddSsrc(ssrc, boost::none);
                }
            }
        }
    }
    return builder;
}

// Needs a section that has an offer, since the optional is dereferenced without a test;
// TryGenerateSdp calls it only for those. Apart from the port, the media line is copied unchanged,
// so the offerer can recognise its own section.
std::shared_ptr<SdpMediaBuilder> WebrtcSdpBuilder::CreateRejectedMedia(const MediaSectionAttributes& section,
                                                                       std::size_t index) const {
    const auto& offerMedia = *section.offerSdpMedia;
    auto content = offerMedia->GetMediaLineValue();
    protocol::sdp::SdpMediaLineValueContent rejected{content->GetMedia(),         network::Port(0),
                                                     content->GetNumberOfPorts(), content->GetProtocol(),
                                                     content->GetFormats(),       content->GetFormatText()};
    auto builder = sdpMediaBuilderFactory_->CreateSdpMediaBuilder();
    builder->WithIndexInParentSdp(index);
    builder->WithMediaLineValue(std::make_shared<protocol::sdp::SdpMediaLineValue>(rejected));
    std::vector<std::shared_ptr<SdpAttributeLineValue>> mids;
    // Only the first mid line is taken over, and a section without one stays without.
    if (offerMedia->TryGetAttributeLines(SdpAttributeValueType::kMid, &mids)) {
        builder->AddLineValue(mids.front());
    }
    // The m line keeps the offer's formats, so an RTP section keeps their rtpmap lines and, with them,
    // needs a direction.
    std::vector<std::shared_ptr<SdpAttributeLineValue>> rtpMaps;
    if (offerMedia->TryGetAttributeLines(SdpAttributeValueType::kRtpMap, &rtpMaps)) {
        // A single direction line goes in ahead of the copied rtpmap lines. If the offer section
        // has no rtpmap lines, neither kind is added.
        builder->AddLineValue(std::make_shared<SdpAttributeLineValue>(protocol::sdp::SdpAttributeLineValueContent{
            SdpAttributeValueType::kInactive,
            std::make_shared<protocol::sdp::SdpUnknownAttributeValue>(SdpAttributeValueType::kInactive, boost::none),
            boost::none}));
        for (const auto& line : rtpMaps) {
            builder->AddLineValue(line);
        }
    }
    // Peers read the transport role of every section, also of a refused one.
    protocol::sdp::SdpSetupAttributeRoleType role;
    // Uses the same mapping from the offer's role to the answering role as an accepted section.
    if (SdpAccessHelper::TryGetGenericSingle<protocol::sdp::SdpSetupAttributeRoleType>(
            offerMedia, SdpAttributeValueType::kSetup, &role)) {
        builder->AddLineValue(std::make_shared<SdpAttributeLineValue>(protocol::sdp::SdpAttributeLineValueContent{
            SdpAttributeValueType::kSetup,
            std::make_shared<protocol::sdp::SdpSetupAttributeValue>(
                protocol::sdp::SdpSetupAttributeRole::GetResponseRoleType(role)),
            boost::none}));
    }
    return builder;
}

// Takes both lists because they differ: sections also holds the refused ones, and credentials,
// fingerprint and groups are decided from it, while builders holds only the accepted sections that
// are added at the end.
std::shared_ptr<protocol::sdp::SdpDefaultBuilder> WebrtcSdpBuilder::CreateSdpDefaultBuilder(
    const std::list<MediaSectionAttributes>& sections,
    const std::vector<std::shared_ptr<SdpMediaDefaultBuilder>>& builders) const {
    auto defaultBuilder = sdpDefaultBuilderFactory_->Create();
    defaultBuilder->SetSdpBuilder(sdpBuilderFactory_->CreateSdpBuilder());

    bool anyOfferSection = false;
    bool offerNamesUsername = false;
    for (const auto& section : sections) {
        if (section.offerSdpMedia) {
            anyOfferSection = true;
            std::string username;
            // The username itself is not used, only the fact that one exists. After the first hit
            // the short circuit skips the remaining lookups.
            offerNamesUsername =
                offerNamesUsername || SdpAccessHelper::TryGetUsername(*section.offerSdpMedia, &username);
        }
    }
    // An offer gets credentials in any case. An answer gets them if at least one offer section
    // names a username: with one of two sections naming it they are set, with neither they are
    // left out. The password managers are therefore required only in here.
    if (offerNamesUsername || !anyOfferSection) {
        TAVRIN_CHECK(stunPasswordManagersBySocketId_ != nullptr, "stunPasswordManagersBySocketId_ needs to be set");
        defaultBuilder->SetUsername(GenerateUsername());
        defaultBuilder->SetPassword(passwordGenerator_->Generate(kIcePasswordLength));
    }

    // The first encrypted section is enough, because the fingerprint is set once for the whole
    // description. It is labelled SHA-256, so fingerprintString_ has to hold a SHA-256
    // fingerprint. TryGenerateSdp has already checked that it is set.
    for (const auto& section : sections) {
        SdpEncryptionType encryption;
        SdpMediaLineProtocolType protocol;
        DetermineEncryption(section.offerSdpMedia, &encryption, &protocol);
        if (encryption == SdpEncryptionType::kSdes || encryption == SdpEncryptionType::kDtls) {
            defaultBuilder->SetFingerprint(protocol::sdp::SdpStringEnum<protocol::sdp::SdpMessageDigestType>(
                                               protocol::sdp::SdpMessageDigestType::kSha256),
                                           *fingerprintString_);
            break;
        }
    }

    // An offer defines its own groups. An answer may only reuse those of the offer, so they are
    // filtered further down and not created anew.
    if (!offerSdp_) {
        defaultBuilder->AddDefaultGroups();
    } else {
        const auto& offer = *offerSdp_;
        protocol::sdp::XReliableTransportValueType reliable;
        if (SdpAccessHelper::TryGetGenericSingle<protocol::sdp::XReliableTransportValueType>(
                offer, SdpAttributeValueType::kXReliableTransport, &reliable)) {
            defaultBuilder->SetReliableTransport(reliable);
        }
        // Of the offer's session lines only these two attribute types are copied as they stand.
        for (const auto& line : offer->GetLineValues()) {
            const auto attribute = std::dynamic_pointer_cast<SdpAttributeLineValue>(line);
            if (attribute && (attribute->GetAttributeType() == SdpAttributeValueType::kXEncode ||
                              attribute->GetAttributeType() == SdpAttributeValueType::kXDisableStun)) {
                defaultBuilder->AddLineValue(line);
            }
        }
        // A section the offerer refused leaves its groups (RFC 8843); a group left empty goes.
        std::set<std::string> refusedMids;
        for (const auto& section : sections) {
            std::string mid;
            if (section.offerSdpMedia && SdpAccessHelper::IsRejected(*section.offerSdpMedia) &&
                SdpAccessHelper::TryGetMid(*section.offerSdpMedia, &mid)) {
                refusedMids.insert(mid);
            }
        }
        SdpAccessHelper::VisitAttributeValues<protocol::sdp::SdpGroupAttributeValue>(
            offer, SdpAttributeValueType::kGroup,
            [&](const std::shared_ptr<protocol::sdp::SdpGroupAttributeValue>& group) {
                // This is a copy, so the offer's group stays unchanged. Tags a, b and c with b
                // refused become a and c; a group holding only b ends up empty and is not added.
                auto tags = group->GetContent().Tags;
                tags.erase(std::remove_if(tags.begin(), tags.end(),
                                          [&](const std::string& tag) { return refusedMids.count(tag) != 0; }),
                           tags.end());
                if (!tags.empty()) {
                    defaultBuilder->AddGroup(group->GetContent().Semantic, tags);
                }
            });
    }
    // Comes after the offer's value has been taken over, so that the forced setting wins.
    if (forceReliableTransport_) {
        defaultBuilder->SetReliableTransport(protocol::sdp::XReliableTransportValueType::kForce);
    }
    defaultBuilder->SetToolName(toolName_->GetName());
    for (const auto& builder : builders) {
        defaultBuilder->AddSdpMediaDefaultBuilder(builder);
    }
    return defaultBuilder;
}

// Draws names until one has no password yet on the local side of the socket. Without a socket id,
// or without a manager for it, the first name is returned unchecked. The name is not registered
// here. With a socket id set, stunPasswordManagersBySocketId_ must not be null, which the caller
// checks beforehand.
std::string WebrtcSdpBuilder::GenerateUsername() const {
    std::shared_ptr<protocol::stun::StunPasswordManager> manager;
    std::string username = usernameGenerator_->GenerateUsername();
    if (socketId_ && stunPasswordManagersBySocketId_->TryGetPasswordManager(
                         *socketId_, protocol::stun::StunLocalRemoteType::kLocal, &manager)) {
        while (manager->ContainsPasswordForUsername(username)) {
            username = usernameGenerator_->GenerateUsername();
        }
    }
    return username;
}

// Builds a description with a single section out of a section that belongs to a larger one,
// keeping the session lines of its parent.
std::shared_ptr<protocol::sdp::SdpBuilder> WebrtcSdpBuilder::CreateSdpFromMedia(
    const std::shared_ptr<SdpMedia>& media) const {
    TAVRIN_CHECK(media != nullptr, "Cannot make a description of a null media section");
    // A section refers to its parent weakly, so the caller has to keep the parent description
    // alive until this call.
    const auto parent = media->GetParentSdp().lock();
    TAVRIN_CHECK(parent != nullptr,
                 "The description of media section [" << media->GetIndexInParentSdp() << "] no longer exists");
    auto builder = sdpBuilderFactory_->CreateSdpBuilder();
    for (const auto& line : parent->GetLineValues()) {
        // Media lines are left out because the one wanted section is added on its own below;
        // copying them would bring the other sections' media lines along.
        if (line->GetType() != protocol::sdp::SdpLineValueType::kMediaNameAndTransportAddress) {
            builder->AddLineValue(line);
        }
    }
    // WithSdpMedia takes the section's own index; the copy is the first and only section.
    auto mediaBuilder = sdpMediaBuilderFactory_->CreateSdpMediaBuilder();
    // The index has to be set after WithSdpMedia to take effect: a section at index 2 of its
    // parent ends up at 0 here.
    mediaBuilder->WithSdpMedia(media).WithMediaLineValue(media->GetMediaLineValue()).WithIndexInParentSdp(0);
    builder->AddSdpMediaBuilder(0, mediaBuilder);
    return builder;
}

// Decides in a fixed order: a configured type first, then the offer section, and otherwise no
// encryption with kRtpAvpf. Both outputs are assigned at the start, so each early return leaves
// them valid.
void WebrtcSdpBuilder::DetermineEncryption(const boost::optional<std::shared_ptr<SdpMedia>>& offerSdpMedia,
                                           SdpEncryptionType* encryptionType,
                                           SdpMediaLineProtocolType* protocol) const {
    *encryptionType = SdpEncryptionType::kNone;
    *protocol = SdpMediaLineProtocolType::kRtpAvpf;
    // The offer is not looked at when a type is configured. The protocol follows from the enum's
    // numeric value, plain below 2 and secure from 2 upwards, so reordering SdpEncryptionType
    // would change the result.
    if (encryptionType_) {
        *encryptionType = *encryptionType_;
        *protocol = static_cast<uint64_t>(*encryptionType_) < 2 ? SdpMediaLineProtocolType::kRtpAvpf
                                                                : SdpMediaLineProtocolType::kRtpSavpf;
        return;
    }
    if (!offerSdpMedia) {
        return;
    }
    const auto offerProtocol = (*offerSdpMedia)->GetMediaLineValue()->GetProtocol().GetValue();
    // The crypto line is tested first because a secure protocol alone cannot tell the two types
    // apart. A kRtpSavpf section with a crypto line is kSdes, and the same protocol without one is
    // kDtls.
    if (SdpAccessHelper::HasCryptoString(*offerSdpMedia)) {
        *encryptionType = SdpEncryptionType::kSdes;
        *protocol = SdpMediaLineProtocolType::kRtpSavpf;
    } else if (IsEncryptedProtocol(offerProtocol)) {
        *encryptionType = SdpEncryptionType::kDtls;
        *protocol = SdpMediaLineProtocolType::kRtpSavpf;
    }
    // A known offer protocol replaces the value chosen above, so kUdpTlsRtpSavpf is answered with
    // kUdpTlsRtpSavpf. The general kRtpSavpf remains only for an unknown protocol with a crypto
    // line.
    if (offerProtocol != SdpMediaLineProtocolType::kUnknown) {
        *protocol = offerProtocol;
    }
}

// Used for sections without an offer. It passes on only the extension type and not the id from the
// default media, and it drops URIs that are not in kKnownExtensions.
void WebrtcSdpBuilder::AddExtensions(const std::shared_ptr<SdpMedia>& media,
                                     const std::shared_ptr<SdpMediaDefaultBuilder>& builder) const {
    SdpAccessHelper::VisitAttributeValues<protocol::sdp::SdpExtMapAttributeValue>(
        media, SdpAttributeValueType::kExtMap,
        [&](const std::shared_ptr<protocol::sdp::SdpExtMapAttributeValue>& extMap) {
            HeaderExtensionElementDataType type;
            if (TryGetKnownExtension(extMap->GetContent().URI, &type)) {
                builder->AddHeaderExtension(type);
            }
        });
}

}  // namespace webrtc
}  // namespace tavrin
