#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Observable/ISubject.h"
#include "Common/Observable/ObservableFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <exception>
#include <memory>

namespace tavrin {
namespace media {

// Publishes every payload marked as the last packet of a segment, before passing it on; a new
// subscriber first receives the latest one.
class LastPacketInSegmentReportingFilter final : public pipeline::ISharedPayloadFilter {
public:
    using PayloadSubject = observable::ISubject<std::shared_ptr<pipeline::Payload>, std::exception>;

    LastPacketInSegmentReportingFilter(const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                                       const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override { *stream << "LastPacketInSegmentReportingFilter[]"; }

    const std::shared_ptr<PayloadSubject>& GetLastPacketInSegmentSubject() const { return subject_; }

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<PayloadSubject> subject_;
};

}  // namespace media
}  // namespace tavrin
