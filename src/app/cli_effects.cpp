/*
 * Parses --effect arguments and applies them to a picture, both driven by one table of effect
 * definitions. The table gives each effect its name, parameter ranges and pixel function, and the
 * parser, the error messages and the usage text are all built from it, so a new entry reaches them
 * together. Parsing yields a CliEffect with a name and values; applying looks the name up again
 * and runs the function on the visible objects, in the order the effects were given.
 */
#include "app/cli_effects.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <functional>

#include "effects/kernels.h"
#include "model/dib_convert.h"
#include "platform/transform/transform.h"

namespace mirabel {

namespace {

// Both bounds are allowed values. The name appears in the usage text and in error messages.
struct Parameter {
    const char* name;
    int min, max;
};

// An entry sets either apply or inPlace and leaves the other empty; ApplyCliEffects uses inPlace
// whenever it is set. The functions index the value list without checking it, so its length must
// equal that of params.
struct EffectDef {
    const char* name;
    std::vector<Parameter> params;
    // The object's new pixels, or null when memory runs out; empty for an effect done in place.
    std::function<DibPtr(const std::uint8_t*, const std::vector<int>&)> apply;
    // True when these values leave the image as it is.
    std::function<bool(const std::vector<int>&)> noChange;
    // The effect written over the object's own block (the command line keeps no old pixels),
    // or empty for an effect that needs a new block; false when it cannot.
    std::function<bool(std::uint8_t*, const std::vector<int>&)> inPlace = {};
};

// For effects that have no setting under which they do nothing.
bool Never(const std::vector<int>&) { return false; }
bool AllZero(const std::vector<int>& v) {
    for (int x : v)
        if (x != 0) return false;
    return true;
}

// Entries are positional: name, parameters, apply, noChange, inPlace. Some accepted values are
// still no-ops: rotate takes 0 and 360 and blur takes sizes 1 and 2, and noChange reports them so
// that the effect is skipped.
const std::vector<EffectDef>& Effects() {
    // Built on first use and kept until the program ends, so the pointers handed out by Find stay
    // valid. The order here is also the order of the usage text.
    static const std::vector<EffectDef> defs = {
        {"gray",
         {},
         nullptr,
         Never,
         [](std::uint8_t* d, const std::vector<int>&) { return GrayDibInPlace(d); }},
        {"negative",
         {},
         nullptr,
         Never,
         [](std::uint8_t* d, const std::vector<int>&) { return NegativeDibInPlace(d); }},
        {"mirror-horizontal",
         {},
         nullptr,
         Never,
         [](std::uint8_t* d, const std::vector<int>&) { return MirrorHorizontalDibInPlace(d); }},
        {"mirror-vertical",
         {},
         nullptr,
         Never,
         [](std::uint8_t* d, const std::vector<int>&) { return MirrorVerticalDibInPlace(d); }},
        {"rotate",
         {{"DEGREES", 0, 360}},
         [](const std::uint8_t* d, const std::vector<int>& v) { return RotateDib(d, v[0], 0); },
         [](const std::vector<int>& v) { return v[0] == 0 || v[0] == 360; }},
        {"blur",
         {{"SIZE", 1, 50}},
         [](const std::uint8_t* d, const std::vector<int>& v) { return BlurDib(d, v[0]); },
         [](const std::vector<int>& v) { return v[0] <= 2; }},
        {"gaussian-blur",
         {{"SIZE", 1, 50}},
         [](const std::uint8_t* d, const std::vector<int>& v) { return GaussianBlurDib(d, v[0]); },
         [](const std::vector<int>& v) { return v[0] <= 2; }},
        {"sharpen",
         {{"AMOUNT", 0, 255}},
         [](const std::uint8_t* d, const std::vector<int>& v) { return SharpenDib(d, v[0]); },
         [](const std::vector<int>& v) { return v[0] == 0; }},
        {"emboss",
         {{"ELEVATION", 0, 255}, {"WEIGHT", 0, 15}, {"ANGLE", 0, 360}},
         [](const std::uint8_t* d, const std::vector<int>& v) {
             // The values arrive in the order of the parameter list, so reordering that list means
             // reordering these indexes too.
             return EmbossDib(d, v[0], v[1], v[2]);
         },
         Never},
        {"sunspot",
         {{"H", 0, 100}, {"V", 0, 100}, {"BRIGHTNESS", 0, 255}},
         [](const std::uint8_t* d, const std::vector<int>& v) {
             return SunspotDib(d, v[0], v[1], v[2]);
         },
         Never},
        {"brightness-contrast",
         {{"B", -255, 255}, {"C", -127, 127}},
         nullptr,
         AllZero,
         [](std::uint8_t* d, const std::vector<int>& v) {
             return AdjustDIBBrightAndConstractInPlace(d, v[0], v[1]);
         }},
        {"rgb",
         {{"R", -255, 255}, {"G", -255, 255}, {"B", -255, 255}},
         nullptr,
         AllZero,
         [](std::uint8_t* d, const std::vector<int>& v) {
             return AdjustDIBRGBInPlace(d, v[0], v[1], v[2]);
         }},
        {"hsl",
         {{"H", -180, 180}, {"S", -100, 100}, {"L", -100, 100}},
         nullptr,
         AllZero,
         [](std::uint8_t* d, const std::vector<int>& v) {
             return AdjustDIBHSLInPlace(d, v[0], v[1], v[2]);
         }},
    };
    return defs;
}

// The form a user types, such as "emboss=ELEVATION,WEIGHT,ANGLE", or the bare name for an effect
// without parameters.
std::string Synopsis(const EffectDef& def) {
    std::string s = def.name;
    for (std::size_t i = 0; i < def.params.size(); ++i) {
        s += i == 0 ? "=" : ",";
        s += def.params[i].name;
    }
    return s;
}

// For emboss this gives "ELEVATION 0..255, WEIGHT 0..15, ANGLE 0..360"; without parameters it is
// empty.
std::string Ranges(const EffectDef& def) {
    std::string s;
    for (const Parameter& p : def.params) {
        if (!s.empty()) s += ", ";
        s += std::string(p.name) + " " + std::to_string(p.min) + ".." + std::to_string(p.max);
    }
    return s;
}

std::string EffectNames() {
    std::string s;
    for (const EffectDef& def : Effects()) {
        if (!s.empty()) s += ", ";
        s += def.name;
    }
    return s;
}

// Names must match exactly, including case; an unknown one gives null.
const EffectDef* Find(std::string_view name) {
    for (const EffectDef& def : Effects())
        if (name == def.name) return &def;
    return nullptr;
}

bool ParseInt(std::string_view text, int& value) {
    // std::from_chars refuses a leading plus, so it is dropped here to let "+20" through. The
    // empty check follows, so that a lone "+" fails as well.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<CliEffect> ParseCliEffect(std::string_view text, std::string& error) {
    const std::size_t eq = text.find('=');
    // Without an equals sign eq is npos, and substr then takes the whole text as the name.
    const std::string_view name = text.substr(0, eq);
    const EffectDef* def = Find(name);
    if (!def) {
        error = "unknown effect \"" + std::string(name) + "\"; the effects are: " + EffectNames();
        return std::nullopt;
    }
    const std::string usage = "--effect " + Synopsis(*def);
    CliEffect effect{def->name, {}};
    if (eq != std::string_view::npos) {
        std::string_view rest = text.substr(eq + 1);
        // Takes one item per turn up to the next comma. "rgb=10,-5,0" yields 10, -5 and 0; "blur="
        // and "rgb=1,2," fail because the item left after the sign or comma is empty.
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = rest.substr(0, comma);
            int v = 0;
            if (!ParseInt(item, v)) {
                error = usage + ": \"" + std::string(item) + "\" is not a whole number";
                if (!def->params.empty()) error += " (" + Ranges(*def) + ")";
                return std::nullopt;
            }
            effect.values.push_back(v);
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
    }
    // Checked before the ranges, because the loop below indexes values by parameter. It also
    // catches "blur" with no value and "gray=1" with one too many.
    if (effect.values.size() != def->params.size()) {
        error = def->params.empty()
                    ? usage + " takes no values"
                    : usage + " needs " + std::to_string(def->params.size()) +
                          (def->params.size() == 1 ? " value" : " values") + ": " + Ranges(*def);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < def->params.size(); ++i) {
        const Parameter& p = def->params[i];
        if (effect.values[i] < p.min || effect.values[i] > p.max) {
            error = usage + ": " + p.name + " must lie in " + std::to_string(p.min) + ".." +
                    std::to_string(p.max) + ", not " + std::to_string(effect.values[i]);
            return std::nullopt;
        }
    }
    return effect;
}

std::string CliEffectsUsage() {
    std::string s = "\nEffects (rotate turns clockwise):\n";
    for (const EffectDef& def : Effects()) {
        std::string line = "  " + Synopsis(def);
        if (!def.params.empty()) {
            // Pads so that the ranges line up at column 40: "  rgb=R,G,B" is 11 characters and
            // gets 29 spaces. A synopsis of 40 or more would still be followed by one space.
            line.resize(std::max<std::size_t>(line.size() + 1, 40), ' ');
            line += Ranges(def);
        }
        s += line + "\n";
    }
    return s;
}

// Each effect runs over all objects before the next begins, so later effects see the earlier
// results. On false the picture may be partly changed, since finished objects are not restored.
bool ApplyCliEffects(CPicture& picture, const std::vector<CliEffect>& effects) {
    for (const CliEffect& effect : effects) {
        const EffectDef* def = Find(effect.name);
        // Guards the value indexing in the table's functions. Ranges are not checked again here;
        // ParseCliEffect does that.
        if (!def || effect.values.size() != def->params.size()) return false;
        // Comes before the conversion below, so a no-op such as "sharpen=0" leaves an object of
        // another depth as it was.
        if (def->noChange(effect.values)) continue;
        for (const auto& object : picture.objects) {
            if (!object->Visible()) continue;
            CPixelBuffer* buffer = object->Buffer();
            if (!buffer || !buffer->Dib()) continue;
            // Objects hold 32-bit blocks; one of another depth is brought to 32 bits first.
            DibPtr converted;
            const std::uint8_t* source = buffer->Dib();
            // A negative biHeight marks rows stored from the top down; such a block goes through
            // the conversion even when it already has 32 bits.
            if (DibBitCount(source) != 32 || DibHeader(source).biHeight < 0) {
                converted = ConvertToRgba32(source, nullptr);
                if (!converted) return false;
                source = converted.get();
            }
            // Read now because source points into a block that is handed over or replaced further
            // down.
            const std::int32_t oldW = DibWidth(source), oldH = DibHeight(source);
            DibPtr result;
            if (def->inPlace) {
                // The object's own block (or its 32-bit copy) changes where it lies.
                result = converted ? std::move(converted) : buffer->SetDib(nullptr);
                if (!def->inPlace(result.get(), effect.values)) {
                    // Puts the block back, so that a failed effect does not leave the object
                    // without pixels.
                    buffer->SetDib(std::move(result));
                    return false;
                }
            } else {
                result = def->apply(source, effect.values);
            }
            // Only apply can give null here, and the buffer then still holds its former block.
            if (!result) return false;
            // Measured before the move empties result. A 100 by 50 object turned by 90 degrees
            // becomes 50 by 100, so X grows by 25 and Y shrinks by 25. Halving drops the
            // remainder: a growth of 3 shifts the object by 1.
            const std::int32_t newW = DibWidth(result.get()), newH = DibHeight(result.get());
            buffer->SetDib(std::move(result));
            // The command line keeps freed blocks in its heap; the pages of the one just replaced
            // go back, so that a later block of another size does not pile up beside them.
            malloc_trim(0);
            // Keep the centre where it was (only rotation changes the size).
            object->SetPosition(object->X() - (newW - oldW) / 2, object->Y() - (newH - oldH) / 2);
        }
    }
    return true;
}

}  // namespace mirabel
