#pragma once

#include <memory>

namespace tavrin {
namespace environment {

class IoService;

// An object whose asynchronous work completes on the threads of one I/O service.
class IIoServiceBasedObject {
public:
    virtual ~IIoServiceBasedObject() = default;

    virtual std::shared_ptr<IoService> GetIoService() const = 0;
};

}  // namespace environment
}  // namespace tavrin
