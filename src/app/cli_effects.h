// Effects named on the command line (--effect NAME[=VALUES]) and their application to a
// picture, the way the Transform menu applies them to selected objects.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/picture.h"

namespace mirabel {

struct CliEffect {
    std::string name;         // as written: "blur", "emboss", ...
    std::vector<int> values;  // checked against the effect's ranges
};

// Parses one NAME[=V1,V2,...] argument. On failure returns nothing and sets error to a usage
// message that names the effect's parameters and their ranges.
std::optional<CliEffect> ParseCliEffect(std::string_view text, std::string& error);

// The effects section of the command line's help: one line per effect, NAME[=PARAMETERS] and
// the parameters' ranges.
std::string CliEffectsUsage();

// Applies the effects in order to every visible object (back to front within each effect).
// Rotation re-centres each object on its old centre. Parameters that mean no change (blur sizes
// up to 2, sharpen 0, rotation 0 or 360, all-zero adjustments) leave the pixels alone. False
// when memory runs out; objects already processed keep their new pixels.
bool ApplyCliEffects(CPicture& picture, const std::vector<CliEffect>& effects);

}  // namespace mirabel
