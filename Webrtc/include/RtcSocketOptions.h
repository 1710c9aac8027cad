#pragma once

#include "Common/Network/IServer.h"
#include "Common/Network/SocketId.h"
#include "Common/System/Checks.h"

#include <boost/optional.hpp>

#include <ostream>
#include <type_traits>

namespace tavrin {
namespace webrtc {

// Which server (by dispatcher tag) and which shared UDP socket a peer connection uses. Immutable;
// a socket id and the reuse flag exclude each other.
class RtcSocketOptions {
public:
    RtcSocketOptions() = default;
    RtcSocketOptions(const boost::optional<network::IServer::DispatcherTagType>& dispatcherTagIn,
                     const boost::optional<network::SocketId>& socketIdIn, const boost::optional<bool>& reuseSocketIn)
        : dispatcherTag(dispatcherTagIn), socketId(socketIdIn), reuseSocket(reuseSocketIn) {
        TAVRIN_CHECK(!socketId || !reuseSocket, "Either socketId [" << Printed(socketId) << "] or reuseSocket ["
                                                                    << Printed(reuseSocket)
                                                                    << "] can be set, but not both");
    }

    const boost::optional<network::IServer::DispatcherTagType> dispatcherTag;
    const boost::optional<network::SocketId> socketId;
    const boost::optional<bool> reuseSocket;

private:
    template <typename T>
    struct OptionalText {
        const boost::optional<T>& value;
    };
    template <typename T>
    static OptionalText<T> Printed(const boost::optional<T>& value) {
        return OptionalText<T>{value};
    }
    template <typename T>
    friend std::ostream& operator<<(std::ostream& stream, const OptionalText<T>& text) {
        if (!text.value) {
            return stream << "N/A";
        }
        if constexpr (std::is_same<T, bool>::value) {
            return stream << (*text.value ? "1" : "0");
        } else {
            return stream << *text.value;
        }
    }
};

}  // namespace webrtc
}  // namespace tavrin
