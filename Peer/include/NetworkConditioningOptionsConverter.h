#pragma once

#include "Peer/NetworkConditioningCommandLineOptions.h"

#include "Common/Network/InstrumentedSocketOptions.h"

namespace tavrin {
namespace peer {

// Joins the "Network Conditioning Options" group and the record the socket emulation is built from:
// the same 22 settings, field for field.
class NetworkConditioningOptionsConverter {
public:
    // The record with each setting it leaves unset taken from the options; its own settings stay.
    static network::InstrumentedSocketOptions Complete(network::InstrumentedSocketOptions record,
                                                       const NetworkConditioningCommandLineOptions::Options& options);
};

}  // namespace peer
}  // namespace tavrin
