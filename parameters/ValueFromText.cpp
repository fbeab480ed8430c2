// Typed text to a normalised value: the inverse of each display mode's text.

#include "parameters/AudioParameterFloatBrantix.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace juce
{

namespace
{
using Param = AudioParameterFloatBrantix;

// Lower case without white space: what typed and shown texts are compared by.
std::string canonical (const std::string& text)
{
    std::string out;
    for (const char ch : text)
        if (const auto c = (unsigned char) ch; ! std::isspace (c))
            out += (char) std::tolower (c);
    return out;
}

struct Quantity
{
    double number;
    std::string unit;
};

// A leading decimal number (sign, digits, one point) and the rest as its unit.
std::optional<Quantity> splitQuantity (const std::string& text)
{
    size_t end = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    bool digits = false, point = false;

    for (; end < text.size(); ++end)
    {
        if (std::isdigit ((unsigned char) text[end]))
            digits = true;
        else if (text[end] == '.' && ! point)
            point = true;
        else
            break;
    }

    if (! digits)
        return {};

    // The framework's reader ignores the locale, as hosts' own parsers do not.
    const auto number = String (text.substr (0, end)).getDoubleValue();
    return Quantity { number, text.substr (end) };
}

// Seconds per unit of a time span, in the words the display uses and the
// usual short forms; plurals are forgiven.
std::optional<double> secondsPerUnit (const std::string& unit)
{
    static const std::pair<const char*, double> units[] {
        { "year", 31536000.0 }, { "month", 2592000.0 }, { "day", 86400.0 }, { "hour", 3600.0 }, { "h", 3600.0 },
        { "minute", 60.0 },     { "min", 60.0 },        { "sec", 1.0 },     { "second", 1.0 },  { "s", 1.0 },
        { "ms", 0.001 },        { "micros", 1.0e-6 },   { "us", 1.0e-6 },
    };

    for (const auto& [name, seconds] : units)
        if (unit == name)
            return seconds;

    if (unit.size() > 1 && unit.back() == 's')
        return secondsPerUnit (unit.substr (0, unit.size() - 1));

    return {};
}

// The position of d on a logarithmic scale from s to e.
std::optional<double> logPosition (double d, double s, double e)
{
    if (! (s > 0.0 && e > 0.0) || s == e)
        return {};
    if (! (d > 0.0))
        return 0.0;
    return (std::log (d) - std::log (s)) / (std::log (e) - std::log (s));
}
} // namespace

std::optional<float> AudioParameterFloatBrantix::valueForText (const std::string& text) const
{
    const auto typed = canonical (text);
    if (typed.empty())
        return {};

    if (displayMode == Choice)
    {
        // Entries on grid points past the last one cannot be reached.
        const size_t reachable = std::min (choices.size(), (size_t) std::max (1, (int) numSteps));
        const auto entryValue = [this] (size_t i)
        { return numSteps > 1 ? (float) i / (float) (numSteps - 1) : 0.0f; };

        for (size_t i = 0; i < reachable; ++i)
            if (canonical (choices[i]) == typed)
                return entryValue (i);

        // What a host showed for a point past the entries reads back.
        for (size_t i = 0; i < unlistedTexts.size() && reachable + i < (size_t) std::max (1, (int) numSteps); ++i)
            if (reachable == choices.size() && canonical (unlistedTexts[i]) == typed)
                return entryValue (reachable + i);

        if (std::all_of (typed.begin(), typed.end(), [] (unsigned char c) { return std::isdigit (c); })
            && typed.size() < 6)
        {
            if (const auto index = (size_t) std::stoi (typed); index < reachable)
                return entryValue (index);
        }

        // The start of one entry only: "24" is "24 dB/oct".
        std::optional<float> found;
        for (size_t i = 0; i < reachable; ++i)
            if (canonical (choices[i]).rfind (typed, 0) == 0)
            {
                if (found)
                    return {};
                found = entryValue (i);
            }
        return found;
    }

    const auto quantity = splitQuantity (typed);
    if (! quantity)
        return {};

    const auto ownUnit = canonical (unitLabel.toStdString());
    const auto& unit = quantity->unit;
    const bool plain = unit.empty() || unit == ownUnit;
    const double v = quantity->number;
    const double s = rangeStart, e = rangeEnd;

    std::optional<double> x;
    switch (displayMode)
    {
        case Percent:
            if (plain)
                x = v / 100.0;
            break;

        case Frequency:
            if (plain)
                x = logPosition (v, s, e);
            else if (unit == "k" || unit == "k" + ownUnit)
                x = logPosition (v * 1000.0, s, e);
            else if (const auto seconds = secondsPerUnit (unit); seconds && v > 0.0)
            {
                // A period. Periods are shown rounded and only below
                // periodShownBelowHz: when the typed text also stands for
                // rates shown in Hz ("3.3 sec" for 3.25 to 3.35 s), aim at
                // the part of it that is shown as this text.
                double period = v * *seconds;
                const double shortestShown = 1.0 / periodShownBelowHz;
                const double textEnd = period + (period < wholeSecondsFrom ? 0.05 : 0.5);
                if (period < shortestShown && shortestShown < textEnd)
                    period = 0.5 * (shortestShown + textEnd);
                x = logPosition (1.0 / period, s, e);
            }
            break;

        case Bipolar:
            if (plain && e != s)
                x = (v - s) / (e - s);
            break;

        default:
            if (plain)
                x = v;
            break;
    }

    if (! x || std::isnan (*x))
        return {};

    const auto result = (float) std::clamp (*x, 0.0, 1.0);

    // Single precision can put the exact inverse just past the edge of a
    // rounded text; a nearby value that shows the typed text wins.
    const auto shows = [&] (float candidate)
    {
        const auto shown = canonical (getTextForValue (candidate));
        return shown == typed || shown == typed + ownUnit;
    };

    if (shows (result))
        return result;

    for (const double step : { 1.0e-7, 1.0e-6, 1.0e-5, 1.0e-4 })
        for (const double sign : { 1.0, -1.0 })
        {
            const auto candidate = (float) std::clamp ((double) result + sign * step, 0.0, 1.0);
            if (shows (candidate))
                return candidate;
        }

    return result;
}

float AudioParameterFloatBrantix::getValueForText (const String& text) const
{
    return valueForText (text.toStdString()).value_or (get());
}

} // namespace juce
