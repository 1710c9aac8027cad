#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/BinaryLogger.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/ISocketMessageHandler.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Dtls/IDtlsMessageHandlerManager.h"
#include "Webrtc/IRtcpMessageHandlerManager.h"
#include "Webrtc/IRtpMessageHandlerManager.h"
#include "Webrtc/ProtocolType.h"

#include <memory>

namespace tavrin {
namespace webrtc {

class MediaDatagramHop;

// The last stop of a datagram read on one of a peer connection's host sockets: drops it unless the
// sender's address passes the connection's filter, then routes it by class: STUN and DTLS to the
// socket's managers on the read thread, RTP and RTCP to the connection's managers on the socket's own
// dispatcher (MediaDatagramHop). Nothing a manager throws leaves TryHandleRead.
//
// Destroy it on the connection's thread: the destructor stops the DTLS retransmission timers.
class WebrtcUdpSocketMessageHandler : public disposable::IWrappableInDisposable, public network::ISocketMessageHandler {
public:
    // A datagram of an unknown class is logged with at most this many characters of its hex text.
    static constexpr size_t kMaximumReportLength = 1023;

    WebrtcUdpSocketMessageHandler(const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                                  const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
                                  const std::shared_ptr<network::ISocketMessageHandler>& stunMessageHandlerManager,
                                  const std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager>& dtlsManager,
                                  const std::shared_ptr<IRtpMessageHandlerManager>& rtpManager,
                                  const std::shared_ptr<IRtcpMessageHandlerManager>& rtcpManager,
                                  const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                  const std::shared_ptr<logging::Logger>& logger);
    ~WebrtcUdpSocketMessageHandler() override;

    // True when the datagram was handed on (STUN always; DTLS as its manager says; RTP and RTCP while
    // the dispatcher exists and its queue has room); false when it was dropped.
    bool TryHandleRead(const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& packet,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) override;

    // Packets seen per class (the packet dumps stay switched off).
    const logging::BinaryLogger& GetStunLog() const { return stunLog_; }
    const logging::BinaryLogger& GetDtlsLog() const { return dtlsLog_; }
    const logging::BinaryLogger& GetRtpLog() const { return rtpLog_; }
    const logging::BinaryLogger& GetRtcpLog() const { return rtcpLog_; }

private:
    bool Route(const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& packet,
               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses);
    bool TryHandOverMediaMessage(ProtocolType type, memory::Buffer2&& packet,
                                 const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                 const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses);

    const std::weak_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    const std::shared_ptr<const network::IIpAddressFilter> ipAddressFilter_;
    const std::shared_ptr<network::ISocketMessageHandler> stunManager_;
    const std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> dtlsManager_;
    const std::shared_ptr<MediaDatagramHop> hop_;
    const std::shared_ptr<logging::Logger> logger_;
    logging::BinaryLogger stunLog_;
    logging::BinaryLogger dtlsLog_;
    logging::BinaryLogger rtpLog_;
    logging::BinaryLogger rtcpLog_;
};

}  // namespace webrtc
}  // namespace tavrin
