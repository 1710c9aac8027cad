#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpMediaDefaultBuilder.h"
#include "Protocol/Sdp/SdpMessageDigestType.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/XReliableTransportValueType.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// Writes the session level of the descriptions the system generates (its own offers and answers)
// and adds their media sections. Serves one description; used by one thread.
class SdpDefaultBuilder {
public:
    SdpDefaultBuilder(std::shared_ptr<const SdpDefaultBuilderUtilities> utilities,
                      std::shared_ptr<const SdpBuilderFactory> sdpBuilderFactory);

    void SetSdpBuilder(const std::shared_ptr<SdpBuilder>& sdpBuilder) { sdpBuilder_ = sdpBuilder; }
    void SetFingerprint(const SdpStringEnum<SdpMessageDigestType>& messageDigestType, const std::string& fingerprint);
    void SetToolName(const std::string& toolName) { toolName_ = toolName; }
    void SetUsername(const std::string& username) { username_ = username; }
    void SetPassword(const std::string& password) { password_ = password; }
    void SetReliableTransport(const XReliableTransportValueType& mode) { reliableTransport_ = mode; }

    // Numbers the sections 0, 1, 2 in order of addition.
    void AddSdpMediaDefaultBuilder(const std::shared_ptr<SdpMediaDefaultBuilder>& mediaDefaultBuilder);
    // A BUNDLE group of every section's mid, when there are two or more. Excludes AddGroup.
    void AddDefaultGroups();
    // Excludes AddDefaultGroups.
    SdpDefaultBuilder& AddGroup(const std::string& semantics, const std::vector<std::string>& mids);
    // An extra session-level line, written after the tool line.
    SdpDefaultBuilder& AddLineValue(const std::shared_ptr<ISdpLineValue>& line);

    // Fills the description builder in a fixed order and returns it. Consumes the fingerprint.
    std::shared_ptr<SdpBuilder> BuildSdpBuilder();

private:
    void AddGroups();

    const std::shared_ptr<const SdpDefaultBuilderUtilities> utilities_;
    const std::shared_ptr<const SdpBuilderFactory> sdpBuilderFactory_;
    std::shared_ptr<SdpBuilder> sdpBuilder_;
    boost::optional<SdpStringEnum<SdpMessageDigestType>> messageDigestType_;
    boost::optional<std::string> fingerprint_;
    boost::optional<std::string> toolName_;
    boost::optional<std::string> username_;
    boost::optional<std::string> password_;
    boost::optional<std::string> mediaStreamId_;
    boost::optional<XReliableTransportValueType> reliableTransport_;
    boost::optional<bool> addDefaultGroups_;
    std::vector<std::pair<std::string, std::vector<std::string>>> groups_;
    std::vector<std::shared_ptr<ISdpLineValue>> lineValues_;
    std::map<unsigned int, const std::shared_ptr<SdpMediaDefaultBuilder>> sdpMediaDefaultBuilders_;
    std::size_t nextMediaIndex_ = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
