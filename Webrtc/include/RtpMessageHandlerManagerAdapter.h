#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Webrtc/IRtpMessageHandlerManager.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace tavrin {
namespace webrtc {

// Lets the socket registry take an RTP message handler manager that has HandleMessage with this
// interface's signature but does not derive from it; shares the manager's ownership.
template <typename Manager>
class RtpMessageHandlerManagerAdapter final : public IRtpMessageHandlerManager {
public:
    explicit RtpMessageHandlerManagerAdapter(std::shared_ptr<Manager> manager) : manager_(std::move(manager)) {}

    void HandleMessage(const memory::Buffer2View<uint8_t*>& packet,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) override {
        manager_->HandleMessage(packet, socket, addresses);
    }

private:
    const std::shared_ptr<Manager> manager_;
};

}  // namespace webrtc
}  // namespace tavrin
