#pragma once

namespace tavrin {
namespace sdk {
namespace api {

// The context's token for stream monitoring; the Express layer builds each stream monitor itself.
class StreamMonitorFactory {};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
