/*
 * Swaps the input ports of the process-wide audio session for the lifetime of an object. Nested
 * objects must end in reverse order of creation, or an outer list returns while an inner one
 * should still hold.
 */
#include "MediaTest/StandInMicrophones.h"

#include "Platform/AudioToolbox/AudioSession.h"

namespace tavrin {
namespace media {
namespace test {

using platform::audiotoolbox::AudioSession;
using platform::audiotoolbox::AudioSessionPort;

// The old list is saved in the initializer, before the body replaces it. No microphones means an
// empty list.
StandInMicrophones::StandInMicrophones(const std::vector<std::pair<std::string, std::string>>& microphones)
    : previous_(AudioSession::SharedInstance().GetAvailableInputs()) {
    std::vector<std::shared_ptr<AudioSessionPort>> ports;
    for (const auto& [id, name] : microphones) {
        auto port = std::make_shared<AudioSessionPort>();
        port->uid = id;
        port->name = name;
        port->portType = AudioSession::kPortBuiltInMic;
        ports.push_back(std::move(port));
    }
    AudioSession::SharedInstance().SetAvailableInputs(std::move(ports));
}

StandInMicrophones::~StandInMicrophones() {
    AudioSession::SharedInstance().SetAvailableInputs(std::move(previous_));
}

}  // namespace test
}  // namespace media
}  // namespace tavrin
