/*
 * Writes one outgoing flight to the socket as one or more datagrams cut at record boundaries.
 * SendMessage first parses the flight if Debug logging is on, then issues one write per range and
 * returns; the completion callbacks only log.
 */
#include "Dtls/DtlsMessageSocketSender.h"

#include "Common/Logging/LogStatement.h"
#include "Dtls/DtlsDatagramRecords.h"
#include "Dtls/OpenSslDtlsHandler.h"

namespace tavrin {
namespace protocol {
namespace dtls {

DtlsMessageSocketSender::DtlsMessageSocketSender(const std::shared_ptr<const DtlsMessageReader>& dtlsMessageReader,
                                                 const std::shared_ptr<logging::Logger>& logger)
    : dtlsMessageReader_(dtlsMessageReader), logger_(logger) {}

void DtlsMessageSocketSender::SendMessage(
    const memory::Buffer2View<const uint8_t*>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    // The records are parsed only for the log.
    if (logger_->PassesPrefilter(logging::LogLevel::Debug)) {
        // ParseMessages needs somewhere to put the unparsed bytes, but the log has no use for
        // them.
        memory::Buffer2View<const uint8_t*> remainder;
        for (const auto& entry : dtlsMessageReader_->ParseMessages(message, &remainder)) {
            // Records whose body could not be parsed are left out of the log, yet they are still
            // sent below.
            if (entry.message) {
                TAVRIN_LOG(logger_, Debug)
                    << ">: [" << *addressPair << "] [" << **entry.message << "] over [" << *socket << "]";
            }
        }
    }
    // Completion may come after the sender is gone; the weak pointer then skips the log line and
    // does not extend the sender's life.
    const std::weak_ptr<DtlsMessageSocketSender> weakSelf = shared_from_this();
    const std::shared_ptr<network::IEndpoint>& remote = addressPair->GetRemoteEndpoint();
    const std::optional<std::shared_ptr<network::IpAddress>> local = addressPair->GetLocalEndpoint()->GetIpAddress();
    // Each range is an offset and a size within the flight. If 1500 bytes were split into 900 at
    // offset 0 and 600 at offset 900, two writes would follow in that order.
    for (const auto& range :
         DtlsDatagramRecords::SplitAtRecords(message, static_cast<size_t>(OpenSslDtlsHandler::kMtu))) {
        socket->WriteData(
            local, remote->GetIpAddress(), remote->GetPort(), memory::Buffer2(message.Slice(range.offset, range.size)),
            [weakSelf, remote](int, const std::string&, uint64_t bytesWritten,
                               const std::shared_ptr<const network::ISocketReaderWriter>&,
                               const std::shared_ptr<network::IpAddress>& address, network::Port port,
                               memory::Buffer2&&) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                TAVRIN_LOG(self->logger_, Debug) << "Dtls message was sent to [" << *address << "]:[" << port
                                                 << "]. The number of bytes transferred was [" << bytesWritten << "].";
            });
    }
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
