/*
 * Provides a float parameter whose stored value is always normalised from 0 to 1. The parameter
 * builds its display text from that value in one of several modes: percent, a logarithmic
 * frequency between two ends, a choice list, a signed bipolar value, or a plain number. Both
 * constructors install a string-from-value function that calls getTextForValue, so the base class
 * shows that text. The unit falls back to a default chosen by mode.
 */
#include "parameters/AudioParameterFloatBrantix.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace juce
{

namespace
{
constexpr size_t unitBufferSize = 20;
constexpr size_t textBufferSize = 50;

const char* defaultUnitFor (int displayMode) noexcept
{
    switch (displayMode)
    {
        case AudioParameterFloatBrantix::Percent:   return "%";
        case AudioParameterFloatBrantix::Frequency: return "Hz";
        default:                                    return "";
    }
}

float defaultForChoice (int defaultIndex, int numSteps) noexcept
{
    // For example, index 2 of 5 steps gives 2 / 4 = 0.5; one step or fewer gives 0.
    return numSteps > 1 ? (float) defaultIndex / (float) (numSteps - 1) : 0.0f;
}

// exp (ln s + (ln e - ln s) * x), all in single precision.
float logInterpolate (float s, float e, float x) noexcept
{
    const float logStart = std::log (s);
    // For example, s = 20, e = 20000 and x = 0.5 give about 632.5.
    return std::exp (logStart + (std::log (e) - logStart) * x);
}

template <typename... Args>
std::string format (const char* pattern, Args... args)
{
    char text[textBufferSize] {};
    // Text longer than 49 bytes is cut short by snprintf.
    std::snprintf (text, sizeof (text), pattern, args...);
    return text;
}
} // namespace

AudioParameterFloatBrantix::AudioParameterFloatBrantix (const String& identifier, const String& displayName, float start,
                                                        float end, float defaultNormalised, int mode, int steps,
                                                        const std::string& unit)
    : AudioParameterFloat (ParameterID { identifier, 0 }, displayName, NormalisableRange<float> (0.0f, 1.0f),
                           defaultNormalised,
                           AudioParameterFloatAttributes().withStringFromValueFunction (
                               [this] (float v, int) { return String::fromUTF8 (getTextForValue (v).c_str()); })),
      displayMode (mode),
      defaultValue (defaultNormalised),
      numSteps (steps),
      rangeStart (start),
      rangeEnd (end),
      unitLabel (String::fromUTF8 (unit.empty() ? defaultUnitFor (mode) : unit.c_str()))
{
}

AudioParameterFloatBrantix::AudioParameterFloatBrantix (const String& identifier, const String& displayName,
                                                        int defaultIndex, const std::vector<std::string>& entries,
                                                        int steps)
    : AudioParameterFloat (ParameterID { identifier, 0 }, displayName, NormalisableRange<float> (0.0f, 1.0f),
                           defaultForChoice (defaultIndex, steps),
                           AudioParameterFloatAttributes().withStringFromValueFunction (
                               [this] (float v, int) { return String::fromUTF8 (getTextForValue (v).c_str()); })),
      displayMode (Choice),
      defaultValue (defaultForChoice (defaultIndex, steps)),
      numSteps (steps),
      choices (entries)
{
}

AudioParameterFloatBrantix::~AudioParameterFloatBrantix() = default;

std::string AudioParameterFloatBrantix::getTextForValue (float x) const
{
    char unit[unitBufferSize] {};
    // The copy keeps at most 19 bytes and stays terminated by the zeroed buffer.
    std::strncpy (unit, unitLabel.toRawUTF8(), sizeof (unit) - 1);

    const float s = rangeStart;
    const float e = rangeEnd;

    switch (displayMode)
    {
        case Percent:
            // For example, x = 0.456 gives 45.6, which rounds to "46 %".
            return format ("%d %s", AudioParameterFloatBrantix::roundHalfAway (x * 100.0f), unit);

        case Frequency:
        {
            const double d = logInterpolate (s, e, x);
            if (d == 0.0)
                return format ("0 %s", unit);
            if (d < periodShownBelowHz)
            {
                // Slow rates read better as the length of a cycle, rounded
                // as the rates are: tenths of a second, whole ones from 10 s.
                const double period = 1.0 / d;
                return format (period < wholeSecondsFrom ? "%.1f sec" : "%.0f sec", period);
            }
            if (d < 3.0)
                return format ("%.2f %s", d, unit);
            if (d < 30.0)
                return format ("%.1f %s", d, unit);
            // For example, 632.5 prints as "632" and 5000 as "5.0 k" plus the unit.
            if (d <= 1000.0)
                return format ("%.0f %s", d, unit);
            if (d <= 19000.0)
                return format ("%.1f k%s", d * 0.001, unit);
            return format ("%.0f k%s", d * 0.001, unit);
        }

        case Choice:
        {
            if (choices.empty())
                return "Modes not set!";
            // Indexes past the listed choices go to the extra texts, and anything past both gives
            // empty text.
            const int i = brantix::choiceIndex (x, numSteps);
            if (i < 0)
                return {};
            if ((size_t) i < choices.size())
                return format ("%s", choices[(size_t) i].c_str());
            if ((size_t) i - choices.size() < unlistedTexts.size())
                return unlistedTexts[(size_t) i - choices.size()];
            return {};
        }

        case Bipolar:
        {
            const float r = e - s;
            const float v = s + r * x;
            // Spans of 11 or more show signed whole numbers: s = -12, e = 12 and x = 0.75 give
            // "+6". A zero is padded in place of a sign.
            if (r >= 11.0f)
            {
                const int n = AudioParameterFloatBrantix::roundHalfAway (v);
                if (n == 0)
                    return format ("  0 %s", unit);
                return format ("%+d %s", n, unit);
            }
            if (std::abs (v) >= 0.1f)
                return format ("%+.1f %s", (double) v, unit);
            // Values under 0.1 in size show as zero, padded to line up with signed values.
            return format ("  0.0 %s", unit);
        }

        default:
            // The base range is 0 to 1, so this prints x itself to three decimals.
            return format ("%.03f %s", (double) range.convertFrom0to1 (x), unit);
    }
}

} // namespace juce
