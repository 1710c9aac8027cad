#include "Common/Network/SocketReadDataStruct.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace network {

SocketReadDataStruct::SocketReadDataStruct(const std::shared_ptr<const ISocketReaderWriter>& socket,
                                           const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair,
                                           memory::Buffer2&& data)
    : Socket(socket), AddressPair(addressPair), Data(std::move(data)) {
    TAVRIN_CHECK(Data.GetTotalSize() > 0, "Buffer size must be greater than 0!");
}

}  // namespace network
}  // namespace tavrin
