/*
 * Sends payloads to the handler fixed at construction, whatever sink comes with the call, and
 * SetSinkHandler does nothing, so the destination cannot be replaced later.
 */
#include "Pipeline/StaticSinkFilter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

StaticSinkFilter::StaticSinkFilter(const SharedPayloadSinkHandler& handler) : handler_(handler) {
    TAVRIN_CHECK(!handler_.IsNull(), "Static sink handler cannot be null");
}

void StaticSinkFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& /*sink*/) {
    handler_(payload);
}

void StaticSinkFilter::SetSinkHandler(const SharedPayloadSinkHandler& /*handler*/) {}

}  // namespace pipeline
}  // namespace tavrin
