#include "Common/Network/SocketReadDataStruct.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace network {

SocketReadDataStruct::SocketReadDataStruct(std::shared_ptr<const ISocketReaderWriter> socket,
                                           std::shared_ptr<SenderReceiverSocketAddressPair> addressPair,
                                           memory::Buffer2&& data)
    : Socket(std::move(socket)), AddressPair(std::move(addressPair)), Data(std::move(data)) {
    TAVRIN_CHECK(Data.GetTotalSize() > 0, "Buffer size must be greater than 0!");
}

}  // namespace network
}  // namespace tavrin
