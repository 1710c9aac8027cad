#pragma once

#include "Sdk/Facade/TavrinString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinRoomChatServiceWrapper;
class TavrinRoomServiceWrapper;

// Makes the chat service of a room service. An absent room service throws the invalid-argument exception.
class TavrinRoomChatServiceFactory {
public:
    using Texts = TavrinStringArray;

    // Batches of 100, "text/plain" only.
    static std::shared_ptr<TavrinRoomChatServiceWrapper> createRoomChatService(
        const std::shared_ptr<TavrinRoomServiceWrapper>& roomService);
    // Batches of 100.
    static std::shared_ptr<TavrinRoomChatServiceWrapper> createRoomChatServiceForMimeTypes(
        const std::shared_ptr<TavrinRoomServiceWrapper>& roomService, const Texts& mimeTypes);
    // "text/plain" only.
    static std::shared_ptr<TavrinRoomChatServiceWrapper> createRoomChatService(
        const std::shared_ptr<TavrinRoomServiceWrapper>& roomService, uint64_t batchSize);
    static std::shared_ptr<TavrinRoomChatServiceWrapper> createRoomChatService(
        const std::shared_ptr<TavrinRoomServiceWrapper>& roomService, uint64_t batchSize, const Texts& mimeTypes);
};

}  // namespace facade
}  // namespace tavrin
