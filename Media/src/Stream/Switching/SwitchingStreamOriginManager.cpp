#include "Media/Stream/Switching/SwitchingStreamOriginManager.h"

#include "Media/ProcessedStreamException.h"
#include "Media/Stream/Switching/SwitchingStreamOriginFactory.h"
#include "Webrtc/IStreamManager.h"

#include <sstream>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace {

std::string Text(const char* before, const SwitchingStreamIdentifier& identifier, const char* after) {
    std::ostringstream text;
    text << before << identifier << after;
    return text.str();
}

}  // namespace

SwitchingStreamOriginManager::SwitchingStreamOriginManager(
    const std::shared_ptr<webrtc::IStreamManager>& streamManager,
    const std::shared_ptr<SwitchingStreamOriginFactory>& switchingStreamOriginFactory)
    : streamManager_(streamManager), switchingStreamOriginFactory_(switchingStreamOriginFactory) {
    internalDataByIdentifier_.max_load_factor(1.0f);
}

SwitchingStreamOriginManager::~SwitchingStreamOriginManager() = default;

SwitchingStreamIdentifier SwitchingStreamOriginManager::Create() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return SwitchingStreamIdentifier(nextIdentifier_++);
}

void SwitchingStreamOriginManager::SetInputData(const SwitchingStreamIdentifier& identifier,
                                                SwitchingStreamData&& data) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (internalDataByIdentifier_.count(identifier) != 0) {
        throw ProcessedStreamException(__PRETTY_FUNCTION__, __LINE__, Text("id: [", identifier, "] already exist"));
    }
    try {
        std::shared_ptr<webrtc::IStreamOrigin> output = switchingStreamOriginFactory_->ConvertStream(data);
        streamManager_->InsertStream(output);
        auto record = std::make_unique<InternalData>();
        record->inputData = std::move(data);
        record->output = std::move(output);
        internalDataByIdentifier_.emplace(identifier, std::move(record));
    } catch (const system::TavrinException& exception) {
        std::ostringstream text;
        text << "Failed to initialize with exception: [" << exception.what() << "], id: [" << identifier << "]";
        throw ProcessedStreamException(__PRETTY_FUNCTION__, __LINE__, text.str());
    }
}

const SwitchingStreamOriginManager::InternalData& SwitchingStreamOriginManager::Find(
    const SwitchingStreamIdentifier& identifier, const char* signature, int line) const {
    const auto found = internalDataByIdentifier_.find(identifier);
    if (found == internalDataByIdentifier_.end()) {
        throw ProcessedStreamException(signature, line, Text("id: [", identifier, "] do not exist"));
    }
    return *found->second;
}

const SwitchingStreamData& SwitchingStreamOriginManager::GetInputData(
    const SwitchingStreamIdentifier& identifier) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return Find(identifier, __PRETTY_FUNCTION__, __LINE__).inputData;
}

const std::shared_ptr<webrtc::IStreamOrigin>& SwitchingStreamOriginManager::GetOutput(
    const SwitchingStreamIdentifier& identifier) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return Find(identifier, __PRETTY_FUNCTION__, __LINE__).output;
}

void SwitchingStreamOriginManager::Delete(const SwitchingStreamIdentifier& identifier) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    Find(identifier, __PRETTY_FUNCTION__, __LINE__);
    internalDataByIdentifier_.erase(identifier);
}

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
