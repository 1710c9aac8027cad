#pragma once

// Declarations of the network types the server interfaces name without needing their definitions.
namespace tavrin {
namespace network {

class ConnectionManager;
class IAcceptor;
class IResolver;
class ISocket;
struct TcpSocketOptions;
struct UdpSocketOptions;

}  // namespace network
}  // namespace tavrin
