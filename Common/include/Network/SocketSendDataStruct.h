#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace network {

// One write request: a single buffer with its handler (from WriteData), or a list of buffers sent
// as one datagram with its handler (from WriteMultipleData). Moved, never copied.
struct SocketSendDataStruct {
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    SocketSendDataStruct(const TimePoint& timePoint, const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                         const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                         ISocketReaderWriter::WriteHandlerType&& handler);
    // Refuses an empty list (TavrinException "Buffers vector size must be greater than 0!").
    SocketSendDataStruct(const TimePoint& timePoint, const std::shared_ptr<IpAddress>& address, Port port,
                         std::vector<memory::Buffer2>&& buffers, ISocket::WriteMultipleHandlerType&& handler);
    SocketSendDataStruct(SocketSendDataStruct&&) noexcept = default;
    SocketSendDataStruct& operator=(SocketSendDataStruct&&) noexcept = default;
    SocketSendDataStruct(const SocketSendDataStruct&) = delete;
    SocketSendDataStruct& operator=(const SocketSendDataStruct&) = delete;

    // When the write was asked for.
    TimePoint Time;
    std::optional<std::shared_ptr<IpAddress>> SourceAddress;
    std::shared_ptr<IpAddress> Address;
    Port DestinationPort;
    // The single-buffer form.
    std::optional<memory::Buffer2> Data;
    std::optional<ISocketReaderWriter::WriteHandlerType> Handler;
    // The multiple-buffer form.
    std::optional<std::vector<memory::Buffer2>> Buffers;
    std::optional<ISocket::WriteMultipleHandlerType> MultipleHandler;
};

}  // namespace network
}  // namespace tavrin
