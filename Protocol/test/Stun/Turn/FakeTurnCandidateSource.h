/*
 * Keeps the candidates a test adds and passes additions and removals on to one pair of handlers; a
 * new registration takes the place of the pair before it and first hears of the candidates added
 * earlier.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Stun/ITurnCandidateSource.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// Remote candidates the test adds and removes, on the test's thread.
class FakeTurnCandidateSource : public ITurnCandidateSource {
public:
    std::unique_ptr<disposable::IDisposable> RegisterCandidateAddedAndRemovedHandlers(
        const CandidateListener& added, const CandidateListener& removed) override {
        added_ = added;
        removed_ = removed;
        for (const auto& candidate : candidates_) {
            added_(candidate);
        }
        // The disposable holds a raw pointer to this object, so it has to be disposed of before
        // the source is destroyed. Disposing clears whichever handlers are set at that moment.
        return disposable::DisposableFactory().CreateAnyDisposable([this] {
            added_ = nullptr;
            removed_ = nullptr;
        });
    }

    void Add(const std::shared_ptr<network::IEndpoint>& candidate) {
        candidates_.push_back(candidate);
        if (added_) {
            added_(candidate);
        }
    }
    void Remove(const std::shared_ptr<network::IEndpoint>& candidate) {
        if (removed_) {
            removed_(candidate);
        }
    }

private:
    std::vector<std::shared_ptr<network::IEndpoint>> candidates_;
    CandidateListener added_;
    CandidateListener removed_;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
