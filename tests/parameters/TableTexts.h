// Whether a value text says what the parameter table says the value is: the
// right entry, or a number within its own rounding of the table's display
// value, in the table's unit. Plain C++, for tests of the classes and of the
// built modules alike.
#pragma once

#include "parameters/ParameterTable.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace parameter_test
{

// The text a choice or the switch must show at v.
inline std::string entryText (const brantix::ParameterEntry& entry, float v)
{
    const int i = brantix::choiceIndex (v, entry.steps);
    const auto entries = entry.entries.size();
    if (i >= 0 && (size_t) i < entries)
        return entry.entries[(size_t) i];
    if (i >= 0 && (size_t) i - entries < entry.unlistedTexts.size())
        return entry.unlistedTexts[(size_t) i - entries];
    return {};
}

struct ShownNumber
{
    double value;
    double halfStep;  // half a unit of the last digit shown
    std::string unit; // what follows the number, without the space
};

// "+1.25 kHz" -> 1.25, 0.005, "kHz". Leading spaces are allowed ("  0 ").
inline std::optional<ShownNumber> readShownNumber (const std::string& text)
{
    const auto begin = text.find_first_not_of (' ');
    if (begin == std::string::npos)
        return {};
    const char* start = text.c_str() + begin;
    char* end = nullptr;
    const double value = std::strtod (start, &end);
    if (end == start)
        return {};

    const std::string number (start, static_cast<const char*> (end));
    const auto point = number.find ('.');
    const int decimals = point == std::string::npos ? 0 : (int) (number.size() - point - 1);

    std::string unit (end);
    if (! unit.empty() && unit[0] == ' ')
        unit.erase (0, 1);
    return ShownNumber { value, 0.5 * std::pow (10.0, -decimals), unit };
}

// Nothing when `text` shows normalised value v as the table defines it;
// otherwise what is wrong.
inline std::optional<std::string> textDisagreement (const brantix::ParameterEntry& entry, float v,
                                                    const std::string& text)
{
    if (entry.kind != brantix::ParameterKind::continuous)
    {
        const auto expected = entryText (entry, v);
        if (text == expected)
            return {};
        return "shows \"" + text + "\" for entry \"" + expected + "\"";
    }

    const auto shown = readShownNumber (text);
    if (! shown)
        return "\"" + text + "\" holds no number";

    const double expected = brantix::displayValue (entry, v);
    double value = shown->value, halfStep = shown->halfStep;
    std::string unit = shown->unit;

    if (entry.display == brantix::DisplayMode::frequency)
    {
        if (unit == "k" + entry.unit)
        {
            value *= 1000.0;
            halfStep *= 1000.0;
            unit = entry.unit;
        }
        else if (unit == "sec")
        {
            // A period: its rounding, turned into a rate.
            const double period = value;
            value = 1.0 / period;
            halfStep = 1.0 / (period - shown->halfStep) - value;
            unit = entry.unit;
        }
    }

    if (unit != entry.unit)
        return "\"" + text + "\" is not in \"" + entry.unit + "\"";

    // The text is computed in single precision, the table's value in double.
    const double slack = halfStep + 1.0e-5 * std::abs (expected) + 1.0e-6;
    if (std::abs (value - expected) <= slack)
        return {};
    return "\"" + text + "\" for " + std::to_string (expected) + " " + entry.unit;
}

} // namespace parameter_test
