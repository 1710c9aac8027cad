#pragma once

#include "Api/Protocol/IProtocol.h"

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Sdk/Kovra/Kovra.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// Which protocol object belongs to which session object. A session and its decorators share one entry:
// the key is the innermost session beneath every transparent decorator.
class ProtocolRegistry {
public:
    boost::optional<std::shared_ptr<IProtocol>> TryGetProtocol(const tavrin::kovra::Kovra& kovra) const;
    // Replaces an earlier protocol object of the same session.
    void Register(const tavrin::kovra::Kovra& kovra, const std::shared_ptr<IProtocol>& protocol);
    void Unregister(const tavrin::kovra::Kovra& kovra);

private:
    static const void* KeyOf(const tavrin::kovra::Kovra& kovra);

    container::ThreadsafeLookupTable<const void*, std::shared_ptr<IProtocol>> protocols_{19};
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
