#include "Protocol/Sdp/SdpMediaBuilder.h"

#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpMediaBuilder::SdpMediaBuilder(const std::shared_ptr<disposable::DisposableFactory>& disposableFactory)
    : disposableFactory_(disposableFactory), lineBuilder_(std::make_shared<SdpHasLineValueBuilder>()) {}

bool SdpMediaBuilder::TryRecordNotMediaLevel(const std::shared_ptr<ISdpLineValue>& line) {
    if (line->CanBeMediaLevel()) {
        return false;
    }
    std::ostringstream message;
    message << "Line value being added to SdpMedia isn't a media-level attribute: [";
    line->Print(&message);
    message << "]";
    error_ = message.str();
    return true;
}

SdpMediaBuilder& SdpMediaBuilder::AddLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    if (!TryRecordNotMediaLevel(line)) {
        lineBuilder_->AddLineValue(line);
    }
    return *this;
}

SdpMediaBuilder& SdpMediaBuilder::WithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    lineBuilder_->WithoutLineValue(line);
    return *this;
}

SdpMediaBuilder& SdpMediaBuilder::TryWithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    lineBuilder_->Remove(line);
    return *this;
}

SdpMediaBuilder& SdpMediaBuilder::TryWithoutAttributeLines(const SdpAttributeValueType& type) {
    lineBuilder_->TryWithoutAttributeLines(type);
    return *this;
}

SdpMediaBuilder& SdpMediaBuilder::UpdateLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    lineBuilder_->UpdateLineValue(line);
    return *this;
}

SdpMediaBuilder& SdpMediaBuilder::UpdateOrAddLineValue(const std::shared_ptr<ISdpLineValue>& line) {
    if (!TryRecordNotMediaLevel(line)) {
        lineBuilder_->UpdateOrAddLineValue(line);
    }
    return *this;
}

bool SdpMediaBuilder::ContainsAttributeLine(SdpAttributeValueType type) const {
    return lineBuilder_->ContainsAttributeLine(type);
}

bool SdpMediaBuilder::TryGetAttributeLines(SdpAttributeValueType type, AttributeLineRange* range) const {
    return lineBuilder_->TryGetAttributeLines(type, range);
}

SdpMediaBuilder& SdpMediaBuilder::WithIndexInParentSdp(std::size_t index) {
    indexInParentSdp_ = index;
    return *this;
}

SdpMediaBuilder& SdpMediaBuilder::WithMediaLineValue(const std::shared_ptr<SdpMediaLineValue>& mediaLineValue) {
    mediaLineValue_ = mediaLineValue;
    return *this;
}

SdpMediaBuilder& SdpMediaBuilder::WithSdpMedia(const std::shared_ptr<SdpMedia>& media) {
    sdpMedia_ = media;
    indexInParentSdp_ = media->GetIndexInParentSdp();
    mediaLineValue_ = media->GetMediaLineValue();
    for (const auto& line : media->GetLineValues()) {
        if (line->GetType() != SdpLineValueType::kMediaNameAndTransportAddress) {
            lineBuilder_->AddLineValue(line);
        }
    }
    return *this;
}

SdpMediaBuilder& SdpMediaBuilder::WithMovingDisposables(bool moving) {
    TAVRIN_CHECK(sdpMedia_.has_value(), "WithMovingDisposables should only be called if sdpMedia_ was set");
    movingDisposables_ = moving;
    return *this;
}

std::shared_ptr<SdpMediaLineValue> SdpMediaBuilder::GetMediaLineValue() const {
    TAVRIN_CHECK(mediaLineValue_.has_value(), "mediaLineValue_ needs to be initialized");
    return *mediaLineValue_;
}

std::size_t SdpMediaBuilder::GetIndexInParentSdp() const {
    TAVRIN_CHECK(indexInParentSdp_.has_value(), "indexInParentSdp_ needs to be initialized");
    return *indexInParentSdp_;
}

bool SdpMediaBuilder::VerifyAbilityToBuild(std::string* reason) const {
    const auto& error = error_ ? error_ : lineBuilder_->GetError();
    if (error) {
        *reason = "Can't build SdpMedia with the following error: [" + *error + "]";
        return false;
    }
    if (indexInParentSdp_ && mediaLineValue_) {
        return true;
    }
    *reason = std::string("The following variables need to be set but not all were: indexInParentSdp_[") +
              (indexInParentSdp_ ? "1" : "0") + "], mediaLineValue_[" + (mediaLineValue_ ? "1" : "0") + "]";
    return false;
}

std::shared_ptr<SdpMedia> SdpMediaBuilder::BuildSdpMedia() const {
    std::string reason;
    TAVRIN_CHECK(VerifyAbilityToBuild(&reason), reason);
    auto media = std::make_shared<SdpMedia>(*indexInParentSdp_, *mediaLineValue_, lineBuilder_->GetLineEntries(),
                                            disposableFactory_);
    if (sdpMedia_ && movingDisposables_) {
        (*sdpMedia_)->TransferDisposableRegistration(media);
    }
    return media;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
