// The application's one object-naming counter: "Obj - %d" with the current value, then + 1.
#pragma once

#include <cstdint>
#include <string>

namespace mirabel {

class ObjectNamer {
public:
    std::string NextObjectName() { return "Obj - " + std::to_string(next_++); }
    // Set back to 1 whenever a document is created or opened.
    void Reset() { next_ = 1; }
    std::int32_t Peek() const { return next_; }

private:
    std::int32_t next_ = 1;
};

}  // namespace mirabel
