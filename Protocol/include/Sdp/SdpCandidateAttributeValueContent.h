/*
 * Holds the fields of one ICE candidate as plain, publicly changeable data, filled in one go by a
 * constructor that checks nothing. SdpCandidateAttributeValue wraps it as a const member, so a
 * content can be edited only before it is handed over or in a copy.
 */
#pragma once

#include "Common/Network/Port.h"
#include "Common/Network/ProtocolType.h"
#include "Protocol/Sdp/SdpCandidateAttributeCandidateType.h"
#include "Protocol/Sdp/SdpCandidateAttributeComponentIdType.h"
#include "Protocol/Sdp/SdpCandidateAttributeExtension.h"
#include "Protocol/Sdp/SdpEnum.h"
#include "Protocol/Sdp/SdpStringEnum.h"

#include <boost/container/small_vector.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

using SdpCandidateComponentId =
    SdpEnum<uint16_t, SdpCandidateAttributeComponentIdType, SdpCandidateAttributeComponentIdType::kUnknown>;

// One ICE candidate as a candidate line carries it. Extensions are shared when a content is copied.
struct SdpCandidateAttributeValueContent {
    // The few extensions a browser's candidate carries are held in place.
    using ExtensionList = boost::container::small_vector<std::shared_ptr<SdpCandidateAttributeExtension>, 4>;

    // Strings and the extension list are taken by value and moved into place, so a caller that
    // passes temporaries or moves its arguments avoids copying them. There is no default
    // constructor: each field has to be given, with an empty optional or list where the candidate
    // has none.
    SdpCandidateAttributeValueContent(std::string foundation, SdpCandidateComponentId componentId,
                                      network::ProtocolType transport, uint32_t priority, std::string connectionAddress,
                                      const network::Port& port,
                                      SdpStringEnum<SdpCandidateAttributeCandidateType> candidateType,
                                      boost::optional<std::string> relatedAddress,
                                      const boost::optional<network::Port>& relatedPort, ExtensionList extensions)
        : Foundation(std::move(foundation)),
          ComponentId(componentId),
          Transport(transport),
          Priority(priority),
          ConnectionAddress(std::move(connectionAddress)),
          Port(port),
          CandidateType(std::move(candidateType)),
          RelatedAddress(std::move(relatedAddress)),
          RelatedPort(relatedPort),
          Extensions(std::move(extensions)) {}

    std::string Foundation;
    SdpCandidateComponentId ComponentId;
    network::ProtocolType Transport;
    uint32_t Priority;
    // An IPv4 or IPv6 literal or a host name, unchecked.
    std::string ConnectionAddress;
    network::Port Port;
    SdpStringEnum<SdpCandidateAttributeCandidateType> CandidateType;
    boost::optional<std::string> RelatedAddress;
    // Independent of RelatedAddress: nothing here forces both to be set or both to be empty, so
    // test each before reading it.
    boost::optional<network::Port> RelatedPort;
    // A fifth extension moves the list's storage to the heap. Copies hold the same extension
    // objects, so a change made through one content shows in the others.
    ExtensionList Extensions;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
