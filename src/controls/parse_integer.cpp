/*
 * Reads the text once from left to right, building the magnitude in 64 bits and applying the sign
 * at the end, so every way out still leaves a number in value.
 */
#include "controls/parse_integer.h"

#include <climits>
#include <cstdint>

namespace mirabel {

bool ParseInteger(const QString& text, int& value) {
    std::int64_t magnitude = 0;
    bool negative = false;
    bool valid = true;
    qsizetype i = 0;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-'))) {
        negative = text.at(0) == QLatin1Char('-');
        i = 1;
    }
    // One past INT_MAX is the largest magnitude a negative int can hold.
    constexpr std::int64_t kLimit = std::int64_t(INT_MAX) + 1;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(',')) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            valid = false;
            break;
        }
        magnitude = magnitude * 10 + (c.unicode() - '0');
        // Tested after each digit, so the next multiplication starts from at most 2147483648 and
        // stays far inside 64 bits.
        if (magnitude > kLimit) {
            magnitude = kLimit;
            valid = false;
            break;
        }
    }
    // 2147483648 gets through the loop but fits an int only with a minus sign; without one it
    // becomes 2147483647 and invalid.
    if (!negative && magnitude > INT_MAX) {
        magnitude = INT_MAX;
        valid = false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return valid;
}

}  // namespace mirabel
