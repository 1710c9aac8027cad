#include "Protocol/Sdp/SdpBuilder.h"

#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpBuilder::SdpBuilder(const std::shared_ptr<disposable::DisposableFactory>& disposableFactory)
    : disposableFactory_(disposableFactory), lineBuilder_(std::make_shared<SdpHasLineValueBuilder>()) {}

bool SdpBuilder::TryRecordNotSessionLevel(const std::shared_ptr<ISdpLineValue>& line) {
    if (line->CanBeSessionLevel()) {
        return false;
    }
    std::ostringstream message;
    message << "Line value being added to Sdp isn't a session-level attribute: [";
    line->Print(&message);
    message << "]";
    error_ = message.str();
    return true;
}

SdpBuilder& SdpBuilder::AddLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    if (!TryRecordNotSessionLevel(line)) {
        lineBuilder_->AddLineValue(line);
    }
    return *this;
}

SdpBuilder& SdpBuilder::WithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    lineBuilder_->WithoutLineValue(line);
    return *this;
}

SdpBuilder& SdpBuilder::TryWithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    lineBuilder_->Remove(line);
    return *this;
}

SdpBuilder& SdpBuilder::TryWithoutAttributeLines(const SdpAttributeValueType& type) {
    lineBuilder_->TryWithoutAttributeLines(type);
    return *this;
}

SdpBuilder& SdpBuilder::UpdateLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    lineBuilder_->UpdateLineValue(line);
    return *this;
}

SdpBuilder& SdpBuilder::UpdateOrAddLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    if (!TryRecordNotSessionLevel(line)) {
        lineBuilder_->UpdateOrAddLineValue(line);
    }
    return *this;
}

bool SdpBuilder::ContainsAttributeLine(SdpAttributeValueType type) const {
    return lineBuilder_->ContainsAttributeLine(type);
}

bool SdpBuilder::TryGetAttributeLines(SdpAttributeValueType type, AttributeLineRange* range) const {
    return lineBuilder_->TryGetAttributeLines(type, range);
}

SdpBuilder& SdpBuilder::AddSdpMediaBuilder(unsigned int index, const std::shared_ptr<SdpMediaBuilder>& mediaBuilder) {
    if (!mediaBuilders_.emplace(index, mediaBuilder).second) {
        error_ = "Unable to add SdpMediaBuilder at index [" + std::to_string(index) + "]";
    }
    mediaBuilder->WithIndexInParentSdp(index);
    return *this;
}

SdpBuilder& SdpBuilder::AddSdpMediaBuilder(const std::shared_ptr<SdpMedia>& media) {
    const auto index = static_cast<unsigned int>(media->GetIndexInParentSdp());
    auto mediaBuilder = std::make_shared<SdpMediaBuilder>(disposableFactory_);
    if (!mediaBuilders_.emplace(index, mediaBuilder).second) {
        std::ostringstream message;
        message << "Unable to add SdpMediaBuilder for [";
        media->Print(&message);
        message << "]";
        error_ = message.str();
        return *this;
    }
    mediaBuilder->WithSdpMedia(media);
    return *this;
}

SdpBuilder& SdpBuilder::WithSdp(const std::shared_ptr<Sdp>& sdp) {
    sdp_ = sdp;
    for (const auto& line : sdp->GetLineValues()) {
        AddLineValue(line);
    }
    for (const auto& media : sdp->GetSdpMedias()) {
        AddSdpMediaBuilder(media);
    }
    return *this;
}

SdpBuilder& SdpBuilder::WithMovingDisposables(bool moving) {
    TAVRIN_CHECK_AT_LEVEL(sdp_.has_value(), logging::LogLevel::Warn,
                          "WithMovingDisposables should only be called if sdp_ was set");
    movingDisposables_ = moving;
    for (const auto& mediaBuilder : mediaBuilders_) {
        mediaBuilder.second->WithMovingDisposables(moving);
    }
    return *this;
}

bool SdpBuilder::VerifyAbilityToBuild(std::string* message) const {
    const auto& error = error_ ? error_ : lineBuilder_->GetError();
    if (error) {
        *message = "Can't build Sdp with the following error: [" + *error + "]";
        return false;
    }
    for (const auto& mediaBuilder : mediaBuilders_) {
        std::string reason;
        if (!mediaBuilder.second->VerifyAbilityToBuild(&reason)) {
            *message = "Can't build Sdp with the following SdpMedia error: [" + reason + "]";
            return false;
        }
    }
    if (!mediaBuilders_.empty()) {
        const uint32_t span = mediaBuilders_.rbegin()->first - mediaBuilders_.begin()->first + 1;
        if (span != mediaBuilders_.size()) {
            *message = "There needs to be a continuous set of media builders, we calculated [" + std::to_string(span) +
                       "] and there should have been [" + std::to_string(mediaBuilders_.size()) + "]";
            return false;
        }
    }
    return true;
}

std::shared_ptr<Sdp> SdpBuilder::CreateSdpAndMedias() const {
    std::map<unsigned int, std::shared_ptr<SdpMedia>> medias;
    for (const auto& mediaBuilder : mediaBuilders_) {
        auto media = mediaBuilder.second->BuildSdpMedia();
        medias.emplace(static_cast<unsigned int>(media->GetIndexInParentSdp()), std::move(media));
    }
    auto sdp = std::make_shared<Sdp>(lineBuilder_->GetLineEntries(), medias, disposableFactory_);
    for (const auto& media : sdp->GetSdpMedias()) {
        media->SetParentSdp(sdp);
    }
    if (sdp_ && movingDisposables_) {
        (*sdp_)->TransferDisposableRegistration(sdp);
    }
    return sdp;
}

std::shared_ptr<Sdp> SdpBuilder::BuildSdp() const {
    std::string message;
    TAVRIN_CHECK_AT_LEVEL(VerifyAbilityToBuild(&message), logging::LogLevel::Warn, message);
    return CreateSdpAndMedias();
}

bool SdpBuilder::TryBuildSdp(std::shared_ptr<Sdp>* sdp) const {
    std::string message;
    if (!VerifyAbilityToBuild(&message)) {
        return false;
    }
    *sdp = CreateSdpAndMedias();
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
