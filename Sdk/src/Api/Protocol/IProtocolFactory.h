/*
 * Abstract factory that builds a protocol client for the given SDK and device information and
 * returns it under shared ownership.
 */
#pragma once

#include "Api/Protocol/IProtocol.h"
#include "Api/Protocol/KovraInfo.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

class IProtocolFactory {
public:
    virtual ~IProtocolFactory() = default;

    virtual std::shared_ptr<IProtocol> CreateProtocol(const tavrin::sdk::api::protocol::KovraInfo& info) const = 0;
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
