#pragma once

#include "Common/Threading/IDispatcher.h"

#include <memory>

namespace tavrin {
namespace network {

class IStrandFactory {
public:
    virtual ~IStrandFactory() = default;

    virtual std::shared_ptr<threading::IDispatcher> CreateStrandBasedDispatcher() = 0;
};

}  // namespace network
}  // namespace tavrin
