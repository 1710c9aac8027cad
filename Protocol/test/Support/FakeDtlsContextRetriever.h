/*
 * Answers key queries from maps the test fills, and counts requests for candidates and reports of
 * verified ones. The two maps are independent: a candidate reported as verified is neither checked
 * against candidates nor removed from them. The enabled flag is merely passed on by IsEnabled and
 * blocks no other method.
 */
#pragma once

#include "Protocol/Crypto/IDtlsContextRetriever.h"

#include <map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// Candidates set by the test per crypto type; records what was reported as verified.
class FakeDtlsContextRetriever : public protocol::crypto::IDtlsContextRetriever {
public:
    using CryptoType = protocol::crypto::CryptoType;
    using Candidate = protocol::crypto::ProtectionProfileAndCryptoKey;

    void Print(std::ostream* stream) const override { *stream << "FakeDtlsContextRetriever"; }
    bool IsEnabled() const override { return enabled; }
    bool TryGetProtectionProfilesAndCryptoKeys(CryptoType type, std::vector<Candidate>* out) const override {
        ++requests;
        if (!succeeds) {
            return false;
        }
        const auto found = candidates.find(type);
        if (found != candidates.end()) {
            // Results are appended, so a vector holding one entry ends up with three when two
            // candidates are found. A type without candidates still counts as success and adds
            // nothing.
            out->insert(out->end(), found->second.begin(), found->second.end());
        }
        return true;
    }
    bool TryGetVerifiedProtectionProfileAndCryptoKey(CryptoType type, Candidate* candidate) const override {
        const auto found = verified.find(type);
        if (found == verified.end()) {
            return false;
        }
        *candidate = found->second;
        return true;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(CryptoType type, const Candidate& candidate) override {
        // A later report for the same type replaces the earlier one, yet the counter still rises:
        // two reports leave one entry and a count of 2.
        verified[type] = candidate;
        ++verifications;
    }

    bool enabled = true;
    bool succeeds = true;
    std::map<CryptoType, std::vector<Candidate>> candidates;
    std::map<CryptoType, Candidate> verified;
    mutable int requests = 0;
    int verifications = 0;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
