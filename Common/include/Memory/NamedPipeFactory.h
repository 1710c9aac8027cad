#pragma once

#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace memory {

class NamedPipeFactory {
public:
    // A new FIFO path in the temporary folder ("TMPDIR", or /tmp when unset):
    // TAVRIN_[name_]XXXX_XXXX_<pid>, with random hexadecimal digits. Creates nothing.
    static std::string MakeUniquePipeFullName(const boost::optional<std::string>& name);
};

}  // namespace memory
}  // namespace tavrin
