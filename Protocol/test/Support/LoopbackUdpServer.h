#pragma once

#include "Common/Network/IServer.h"
#include "Common/Network/ISocket.h"

#include "CommonTest/ThreadingTestServices.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// A running I/O-loop server of the Common layer, as the SDK builds one, making real UDP sockets on
// 127.0.0.1 (port chosen by the system), plain TCP connections and real timers. Stops on destruction.
class LoopbackUdpServer {
public:
    LoopbackUdpServer();
    ~LoopbackUdpServer();
    LoopbackUdpServer(const LoopbackUdpServer&) = delete;
    LoopbackUdpServer& operator=(const LoopbackUdpServer&) = delete;

    std::shared_ptr<network::ISocket> CreateSocket();
    const std::shared_ptr<network::IServer>& GetServer() const { return server_; }

private:
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<network::IServer> server_;
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
