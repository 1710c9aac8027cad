#pragma once

#include "Webrtc/PeerConnectionErrorType.h"

#include <ostream>
#include <string>
#include <utility>

namespace tavrin {
namespace webrtc {

// The failure of one peer-connection operation: the reason, the operation and the error code.
class PeerConnectionError {
public:
    PeerConnectionError(std::string message, std::string name,
                        PeerConnectionErrorType errorType = PeerConnectionErrorType::kOperationError)
        : message(std::move(message)), name(std::move(name)), errorType(errorType) {}

    std::string message;
    std::string name;
    PeerConnectionErrorType errorType;
};

std::ostream& operator<<(std::ostream& stream, const PeerConnectionError& error);

}  // namespace webrtc
}  // namespace tavrin
