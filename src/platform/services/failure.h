// Why a read or a write failed, in words for the user ("image 4: width 0"). The step that finds
// the fault sets it; the first reason is kept, because later steps only report its consequence.
// Callers that do not care pass no Failure at all.
#pragma once

#include <string>
#include <utility>

namespace mirabel {

class Failure {
public:
    void Set(std::string reason) {
        if (reason_.empty()) reason_ = std::move(reason);
    }
    // Puts context in front of the reason already given ("image 4: " + "width 0").
    void Prefix(const std::string& context) {
        if (!reason_.empty()) reason_ = context + reason_;
    }
    const std::string& Reason() const { return reason_; }
    bool Empty() const { return reason_.empty(); }
    void Clear() { reason_.clear(); }

private:
    std::string reason_;
};

// Records reason in failure when there is one; returns false so a reader can `return Fail(...)`.
inline bool Fail(Failure* failure, std::string reason) {
    if (failure) failure->Set(std::move(reason));
    return false;
}

}  // namespace mirabel
