#pragma once

#include "Common/Network/ISocketReaderWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// Sockets as keys are equal when they are the same object, or both set with the same socket id.
struct SocketReaderWriterBySocketIdEquals {
    bool operator()(const std::shared_ptr<network::ISocketReaderWriter>& left,
                    const std::shared_ptr<network::ISocketReaderWriter>& right) const {
        if (left.get() == right.get()) {
            return true;
        }
        return left && right && left->GetSocketId() == right->GetSocketId();
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
