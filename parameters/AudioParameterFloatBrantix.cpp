#include "parameters/AudioParameterFloatBrantix.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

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
        case AudioParameterFloatBrantix::GainDb10:  return "dB";
        case AudioParameterFloatBrantix::GainDb18:  return "dB";
        case AudioParameterFloatBrantix::Frequency: return "Hz";
        case AudioParameterFloatBrantix::Octaves:   return "oct";
        case AudioParameterFloatBrantix::Ratio:     return ":1";
        default:                                    return "";
    }
}

float defaultForChoice (int defaultIndex, int numSteps) noexcept
{
    return numSteps > 1 ? (float) defaultIndex / (float) (numSteps - 1) : 0.0f;
}

// exp (ln s + (ln e - ln s) * x), all in single precision.
float logInterpolate (float s, float e, float x) noexcept
{
    const float logStart = std::log (s);
    return std::exp (logStart + (std::log (e) - logStart) * x);
}

template <typename... Args>
std::string format (const char* pattern, Args... args)
{
    char text[textBufferSize] {};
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

std::string AudioParameterFloatBrantix::formatTimeSpan (double seconds)
{
    struct Unit
    {
        double seconds;
        const char* singular;
        const char* plural;
    };

    static constexpr Unit units[] = {
        { 31536000.0, " year", " years" },
        { 2592000.0, " month", " months" },
        { 86400.0, " day", " days" },
        { 3600.0, " hour", " hours" },
        { 60.0, " minute", " minutes" },
        { 1.0, " sec", " sec" },
        { 0.001, " ms", " ms" },
        { 0.000001, " micros", " micros" },
    };

    for (const auto& unit : units)
    {
        const double q = std::floor (seconds / unit.seconds);
        if (q >= 1.0)
            return format ("%.0f%s", q, q == 1.0 ? unit.singular : unit.plural);
    }

    // Below one microsecond no unit reaches 1: say so in the smallest unit.
    return "0 micros";
}

std::string AudioParameterFloatBrantix::getTextForValue (float x) const
{
    char unit[unitBufferSize] {};
    std::strncpy (unit, unitLabel.toRawUTF8(), sizeof (unit) - 1);

    const float s = rangeStart;
    const float e = rangeEnd;

    switch (displayMode)
    {
        case Percent:
            return format ("%d %s", AudioParameterFloatBrantix::roundHalfAway (x * 100.0f), unit);

        case CubicAmount:
        {
            if (! (x > 0.0f))
                return "OFF";
            const double xd = x;
            const double v = (double) s + (double) (e - s) * xd * (xd * xd);
            return format ("%+.1f %s", v, unit);
        }

        case GainDb10:
        case GainDb18:
        {
            if (! (x > 0.0f))
                return "OFF";
            const double xd = x;
            const double gain = displayMode == GainDb10 ? 3.162278 : 8.0;
            return format ("%+.1f %s", 20.0 * std::log10 ((xd * xd) * (gain * xd)), unit);
        }

        case Frequency:
        {
            const double d = logInterpolate (s, e, x);
            if (d == 0.0)
                return format ("0 %s", unit);
            if (d < 0.3)
                return formatTimeSpan (1.0 / d);
            if (d < 3.0)
                return format ("%.2f %s", d, unit);
            if (d < 30.0)
                return format ("%.1f %s", d, unit);
            if (d <= 1000.0)
                return format ("%.0f %s", d, unit);
            if (d <= 19000.0)
                return format ("%.1f k%s", d * 0.001, unit);
            return format ("%.0f k%s", d * 0.001, unit);
        }

        case LogValue:
        {
            const double d = logInterpolate (s, e, x);
            if (d == 0.0)
                return format ("0 %s", unit);
            if (d < 3.0)
                return format ("%.2f %s", d, unit);
            if (d < 30.0)
                return format ("%.1f %s", d, unit);
            return format ("%.0f %s", d, unit);
        }

        case Signed15:
            return format ("%+.01f %s", (double) (15.0f * x), unit);

        case Octaves:
            return format ("%.01f %s", 0.1 + 4.9 * (double) (x * x), unit);

        case Choice:
        {
            if (choices.empty())
                return "Modes not set!";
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
            if (r >= 11.0f)
            {
                const int n = AudioParameterFloatBrantix::roundHalfAway (v);
                if (n == 0)
                    return format ("  0 %s", unit);
                return format ("%+d %s", n, unit);
            }
            if (std::abs (v) >= 0.1f)
                return format ("%+.1f %s", (double) v, unit);
            return format ("  0.0 %s", unit);
        }

        case Ratio:
        {
            const double a = s != 0.0f ? 1.0 / (double) s : 0.0;
            const double b = e != 0.0f ? 1.0 / (double) e : 0.0;
            const double t = a + (double) std::sqrt (x) * (b - a);
            const double q = t != 0.0 ? 1.0 / t : 0.0;
            return format (q < 10.0 ? "%.1f%s" : "%.0f%s", q, unit);
        }

        case TimeSpan:
        {
            const double d = logInterpolate (s, e, x);
            if (d > 0.0)
                return formatTimeSpan (d);
            return format ("0 %s", unit);
        }

        default:
            return format ("%.03f %s", (double) range.convertFrom0to1 (x), unit);
    }
}

} // namespace juce
