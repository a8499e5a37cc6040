// The integer parser behind the numeric edit fields.
#pragma once

#include <QString>

namespace mirabel {

// Parses text as a decimal integer: an optional leading "+" or "-", digits, and commas anywhere
// (skipped). Empty text gives 0 and is valid. Any other character ends parsing and makes the
// text invalid; value still receives what was parsed so far, with its sign. A number that does
// not fit in an int is invalid too (value is then clamped to the int range).
bool ParseInteger(const QString& text, int& value);

}  // namespace mirabel
