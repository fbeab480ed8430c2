/*
 * Reads the value side of --set: a strict check for a normalised number, a test of whether the
 * plug-in read some text, and the error for text it could not read.
 */
#include "SetValue.h"

#include <cmath>
#include <cstdlib>

#include "Commands.h"

namespace bzf::tool {

std::optional<float> normalisedNumber(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must parse and lie in [0, 1], so "0.5x", "1.5" and "nan" are rejected.
    if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 1.0)
        return std::nullopt;
    return static_cast<float>(v);
}

std::optional<float> valueFromPluginText(const std::function<float(float from)>& read)
{
    const float fromBottom = read(0.0f);
    const float fromTop = read(1.0f);
    if (fromBottom != fromTop)
        return std::nullopt;
    return fromBottom;
}

void throwUnreadableValue(const std::string& key, const std::string& value)
{
    throw UsageError("bad --set value '" + value + "' for '" + key
                     + "': expected a normalised number from 0 to 1 or a value the plug-in reads (\"1 kHz\", \"45 %\")");
}

} // namespace bzf::tool
