/*
 * Collects the settings, groups and media sections of a session description and turns them into an
 * SdpBuilder. The setters and adders only store what they are given; BuildSdpBuilder then adds the
 * lines in a fixed sequence, from the protocol version through to the media sections. Groups are
 * either listed by the caller or derived from the sections, never both. One media stream id is
 * shared by the session line and all the sections.
 */
#include "Protocol/Sdp/SdpDefaultBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr const char* kProtocolVersion = "0";
constexpr const char* kOriginPrefix = "- ";
constexpr const char* kSessionId = "1";
constexpr const char* kOriginSuffix = " 2 IN IP4 0.0.0.0";
constexpr const char* kSessionName = "-";
// A start and a stop time of zero mean a session without time limits.
constexpr const char* kTiming = "0 0";
constexpr const char* kBundleSemantics = "BUNDLE";
constexpr const char* kIceOptions = "trickle";
constexpr const char* kMsidSemantic = "WMS";
// Below this number of sections there is nothing to bundle, so no default group is written.
constexpr std::size_t kSectionsForDefaultGroup = 2;

}  // namespace

SdpDefaultBuilder::SdpDefaultBuilder(std::shared_ptr<const SdpDefaultBuilderUtilities> utilities,
                                     std::shared_ptr<const SdpBuilderFactory> sdpBuilderFactory)
    : utilities_(std::move(utilities)), sdpBuilderFactory_(std::move(sdpBuilderFactory)) {}

// The fingerprint serves one build, as BuildSdpBuilder takes it out. The digest type stays set, so
// a further build needs this call again.
void SdpDefaultBuilder::SetFingerprint(const SdpStringEnum<SdpMessageDigestType>& messageDigestType,
                                       const std::string& fingerprint) {
    messageDigestType_ = messageDigestType;
    fingerprint_ = fingerprint;
}

// Sections are keyed by a running index, so each call gets a new key and none replaces an earlier
// section.
void SdpDefaultBuilder::AddSdpMediaDefaultBuilder(const std::shared_ptr<SdpMediaDefaultBuilder>& mediaDefaultBuilder) {
    sdpMediaDefaultBuilders_.emplace(static_cast<unsigned int>(nextMediaIndex_), mediaDefaultBuilder);
    ++nextMediaIndex_;
}

// Sets only a flag. The group is worked out during the build, so sections added after this call
// are included too.
void SdpDefaultBuilder::AddDefaultGroups() {
    TAVRIN_CHECK(groups_.empty(), "groups_ needs to have no entries if we are going to add default groups");
    addDefaultGroups_ = true;
}

// Cannot be combined with AddDefaultGroups, and each of the two checks for the other, so the order
// of the calls does not matter.
SdpDefaultBuilder& SdpDefaultBuilder::AddGroup(const std::string& semantics, const std::vector<std::string>& mids) {
    TAVRIN_CHECK(!addDefaultGroups_.has_value(), "addDefaultGroups_ can't be set if we are going to add groups");
    groups_.emplace_back(semantics, mids);
    return *this;
}

SdpDefaultBuilder& SdpDefaultBuilder::AddLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    lineValues_.push_back(line);
    return *this;
}

std::shared_ptr<SdpBuilder> SdpDefaultBuilder::BuildSdpBuilder() {
    TAVRIN_CHECK_AT_LEVEL(toolName_.has_value(), logging::LogLevel::Warn, "Toolname must be set");
    // The builder and the media stream id are made on the first call and kept, so later calls
    // return the same builder. The id must exist before the lines are added, as the msid-semantic
    // line and the sections use it.
    if (!sdpBuilder_) {
        sdpBuilder_ = sdpBuilderFactory_->CreateSdpBuilder();
    }
    if (!mediaStreamId_) {
        mediaStreamId_ = utilities_->GetUuidGenerator()->GenerateRandomNumberAsString();
    }
    const auto& lineFactory = utilities_->GetSdpLineFactory();
    sdpBuilder_
        ->AddLineValue(lineFactory->CreateSdpUnknownLineValue(SdpLineValueType::kProtocolVersion, kProtocolVersion))
        .AddLineValue(lineFactory->CreateSdpUnknownLineValue(SdpLineValueType::kOriginatorAndSessionIdentifier,
                                                             std::string(kOriginPrefix) + kSessionId + kOriginSuffix))
        .AddLineValue(lineFactory->CreateSdpUnknownLineValue(SdpLineValueType::kSessionName, kSessionName))
        .AddLineValue(lineFactory->CreateSdpUnknownLineValue(SdpLineValueType::kTimeTheSessionIsActive, kTiming));
    if (messageDigestType_) {
        TAVRIN_CHECK(fingerprint_.has_value(),
                     "AddHeader has been called more than once without resetting fingerprints");
        sdpBuilder_->AddLineValue(
            utilities_->CreateFingerprintAttributeValueLine(*messageDigestType_, std::move(*fingerprint_)));
        // A string that was moved from still counts as set, so the optional is cleared to let the
        // check above notice a build without a new fingerprint.
        fingerprint_ = boost::none;
    }
    AddGroups();
    sdpBuilder_
        ->AddLineValue(utilities_->CreateUnknownAttributeValueLine(SdpAttributeValueType::kIceOptions, kIceOptions))
        .AddLineValue(utilities_->CreateMsidSemanticAttributeValueLine(kMsidSemantic, *mediaStreamId_))
        .AddLineValue(utilities_->CreateToolAttributeValueLine(*toolName_));
    for (const auto& line : lineValues_) {
        sdpBuilder_->AddLineValue(line);
    }
    if (username_) {
        sdpBuilder_->AddLineValue(utilities_->CreateUsernameValueLine(*username_));
    }
    if (password_) {
        sdpBuilder_->AddLineValue(utilities_->CreatePasswordValueLine(*password_));
    }
    if (reliableTransport_) {
        sdpBuilder_->AddLineValue(utilities_->CreateXReliableTransport(*reliableTransport_));
    }
    for (const auto& entry : sdpMediaDefaultBuilders_) {
        // The id has to be set before the section is built, so that the section can use it.
        entry.second->SetMediaStreamId(*mediaStreamId_);
        const auto mediaBuilder = entry.second->BuildSdpMediaBuilder();
        // The place in the session comes from the index that the media builder itself reports, not
        // from the key in the map.
        sdpBuilder_->AddSdpMediaBuilder(static_cast<unsigned int>(mediaBuilder->GetIndexInParentSdp()), mediaBuilder);
    }
    return sdpBuilder_;
}

// Called by BuildSdpBuilder once sdpBuilder_ exists. Without listed groups it adds at most one
// line: with default groups asked for, sections with mids "a" and "b" give one BUNDLE group of
// both, while a single section gives none.
void SdpDefaultBuilder::AddGroups() {
    if (groups_.empty()) {
        if (addDefaultGroups_.value_or(false) && sdpMediaDefaultBuilders_.size() >= kSectionsForDefaultGroup) {
            std::vector<std::string> mids;
            for (const auto& entry : sdpMediaDefaultBuilders_) {
                mids.push_back(entry.second->GetMid());
            }
            sdpBuilder_->AddLineValue(utilities_->CreateGroupAttributeValueLine(kBundleSemantics, std::move(mids)));
        }
        return;
    }
    // Each listed group becomes a line of its own, in the order of the AddGroup calls.
    for (auto& group : groups_) {
        sdpBuilder_->AddLineValue(
            utilities_->CreateGroupAttributeValueLine(std::move(group.first), std::move(group.second)));
    }
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
