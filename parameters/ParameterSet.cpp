#include "parameters/ParameterSet.h"

#include <algorithm>

namespace brantix
{

namespace
{
template <size_t N>
std::vector<std::string> texts (const std::array<std::string_view, N>& entries)
{
    return { entries.begin(), entries.end() };
}

// The texts of the grid points past a list's entries: `first` for the first
// of them, then `rest` up to the last point.
std::vector<std::string> unlisted (size_t entries, int steps, std::vector<std::string> first, std::string_view rest)
{
    const size_t points = steps > 0 ? (size_t) steps : 0;
    const size_t count = points > entries ? points - entries : 0;
    first.resize (std::min (first.size(), count));
    first.resize (count, std::string (rest));
    return first;
}
} // namespace

std::vector<std::string> slopeNames() { return texts (slopeTexts); }
std::vector<std::string> filterTypeNames() { return texts (filterTypeTexts); }
std::vector<std::string> lfoShapeNames() { return texts (lfoShapeTexts); }
std::vector<std::string> syncTypeNames() { return texts (syncTypeTexts); }
std::vector<std::string> noteValueNames() { return texts (noteValueTexts); }
std::vector<std::string> offsetUnitNames() { return texts (offsetUnitTexts); }

void ParameterSet::createParameters (juce::AudioProcessor& processor)
{
    using Mode = juce::AudioParameterFloatBrantix::DisplayMode;
    using juce::String;

    const auto slopes = slopeNames();
    const auto filterTypes = filterTypeNames();
    const auto shapes = lfoShapeNames();
    const auto syncTypes = syncTypeNames();
    const auto offsetUnits = offsetUnitNames();
    noteLengthNames = noteValueNames();

    const auto add = [&processor] (auto* parameter)
    {
        processor.addParameter (parameter);
        return parameter;
    };

    const auto continuous = [&add] (const String& id, const String& name, float start, float end, float def,
                                    Mode mode, int steps)
    { return add (new Param (id, name, start, end, def, mode, steps, {})); };

    const auto choice = [&add] (const String& id, const String& name, int defaultIndex,
                                const std::vector<std::string>& entries, int steps, std::string_view unlistedText,
                                std::vector<std::string> firstUnlisted = {})
    {
        auto* parameter = new Param (id, name, defaultIndex, entries, steps);
        parameter->unlistedTexts = unlisted (entries.size(), steps, std::move (firstUnlisted), unlistedText);
        return add (parameter);
    };

    hpFreq = continuous ("hp_freq", "Highpass frequency", 5.0f, 40000.0f, 0.0f, Mode::Frequency, 10000);
    hpReso = continuous ("hp_reso", "Highpass resonance", 0.0f, 100.0f, 0.0f, Mode::Percent, 1000);
    hpMode = choice ("hp_mode", "Highpass mode", (int) Slope::db12, slopes, slopeSteps, slopeUnlistedText);
    lpFreq = continuous ("lp_freq", "Lowpass frequency", 5.0f, 40000.0f, 1.0f, Mode::Frequency, 10000);
    lpReso = continuous ("lp_reso", "Lowpass resonance", 0.0f, 100.0f, 0.0f, Mode::Percent, 1000);
    lpMode = choice ("lp_mode", "Lowpass mode", (int) Slope::db12, slopes, slopeSteps, slopeUnlistedText);
    link = add (new juce::AudioParameterBool (juce::ParameterID { "link", 0 }, "Link frequencies", false));
    inertia = continuous ("inertia", "Inertia", 0.0f, 100.0f, 0.05f, Mode::Percent, 1000);

    for (size_t i = 0; i < numLfos; ++i)
    {
        const String n ((int) i + 1);
        const String m ((int) ((i + 1) % numLfos) + 1);
        const String id = "lfo" + n;
        const String name = "LFO " + n;

        lfoSpeed[i] = continuous (id + "_speed", name + " speed", 0.2f, 20.0f, 0.5f, Mode::Frequency, 1000);
        lfoMode[i] = choice (id + "_mode", name + " mode", 0, noteLengthNames, (int) noteLengthNames.size(), {});
        lfoPhase[i] = continuous (id + "_phase", name + " phase", -50.0f, 50.0f, 0.5f, Mode::Bipolar, 1000);
        lfoShape[i] = choice (id + "_shape", name + " shape", (int) LfoShape::triangle, shapes, lfoShapeSteps,
                              lfoShapeUnlistedText, texts (lfoShapeBarLockedTexts));
        lfoCurve[i] = continuous (id + "_curve", name + " curve", -100.0f, 100.0f, 0.5f, Mode::Bipolar, 2000);
        lfoSync[i] = choice (id + "_sync", name + " sync type", (int) SyncType::time, syncTypes, syncTypeSteps,
                             syncTypeUnlistedText);
        lfoToHpFreq[i] = continuous (id + "T_hpf", name + " > HP freq", -100.0f, 100.0f, 0.5f, Mode::Bipolar, 2000);
        lfoToLpFreq[i] = continuous (id + "T_lpf", name + " > LP freq", -100.0f, 100.0f, 0.5f, Mode::Bipolar, 2000);
        lfoToHpReso[i] = continuous (id + "T_hpr", name + " > HP reso", -100.0f, 100.0f, 0.5f, Mode::Bipolar, 2000);
        lfoToLpReso[i] = continuous (id + "T_lpr", name + " > LP reso", -100.0f, 100.0f, 0.5f, Mode::Bipolar, 2000);
        lfoToNextLfo[i] = continuous (id + "T_lfo" + m, name + " > LFO " + m, -100.0f, 100.0f, 0.5f, Mode::Bipolar,
                                      2000);
    }

    filtMode = choice ("filtmode", "Filter mode", (int) FilterType::butterworth, filterTypes, filterTypeSteps,
                       filterTypeUnlistedText);
    seqOffset = continuous ("seq_offs", "Sequencer offset", seqOffsetStart, seqOffsetEnd, 0.5f, Mode::Bipolar, 1000000);
    seqUnit = choice ("seq_unit", "Offset unit", 0, offsetUnits, offsetUnitSteps, offsetUnitUnlistedText);
    seqRandomHp = continuous ("srnd_hpf", "HP random amount", 0.0f, 100.0f, 0.5f, Mode::Percent, 10000);
    seqRandomLp = continuous ("srnd_lpf", "LP random amount", 0.0f, 100.0f, 0.5f, Mode::Percent, 10000);

    for (size_t i = 0; i < numSequencerSteps; ++i)
    {
        const String n ((int) i + 1);
        seqToHpFreq[i] = continuous ("seq" + n + "_hpf", "SEQ " + n + " > HP freq", -100.0f, 100.0f, 0.5f,
                                     Mode::Bipolar, 20000);
        seqToLpFreq[i] = continuous ("seq" + n + "_lpf", "SEQ " + n + " > LP freq", -100.0f, 100.0f, 0.5f,
                                     Mode::Bipolar, 20000);
    }
}

} // namespace brantix
