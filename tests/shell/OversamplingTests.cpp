// The oversampling choice: how the settings document carries it, the latency
// it reports, and what it does to the aliasing of the nonlinear filters.

#include "shell/MainAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr double pi = 3.14159265358979323846;

std::string save (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // The envelope's eight header bytes, then the text and its terminator.
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

void load (juce::AudioProcessor& p, const std::string& attributes)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<settings " + attributes + "/>"), block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

void setText (juce::AudioParameterFloatBrantix* parameter, const char* text)
{
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
}

// Runs a stereo signal through processBlock in blocks.
std::vector<float> render (MainAudioProcessor& p, const std::vector<float>& input, int blockSize)
{
    std::vector<float> left = input, right = input;
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int frames = (int) std::min ((size_t) blockSize, input.size() - start);
        float* channels[] { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, frames);
        p.processBlock (buffer, midi);
    }
    return left;
}

std::vector<float> sine (double hz, double rate, float amplitude, int frames)
{
    std::vector<float> v ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / rate);
    return v;
}

// --- the settings document -------------------------------------------------------

struct AttributeCase
{
    const char* attribute;  // as the document has it, or nullptr for none
    int factor;
    bool kept;              // saved again as it was read
};

class OversamplingAttribute : public ::testing::TestWithParam<AttributeCase> {};

TEST_P (OversamplingAttribute, LoadsAsItsFactorAndAnythingElseAsOne)
{
    const auto c = GetParam();
    MainAudioProcessor p;
    p.setOversampling (8);  // a load replaces what was chosen before
    load (p, c.attribute != nullptr ? std::string ("oversampling=\"") + c.attribute + "\"" : std::string());

    EXPECT_EQ (p.getOversampling(), c.factor);
    EXPECT_EQ (p.getLatencySamples(), p.latencyForOversampling (c.factor));
    const auto text = save (p);
    const auto written = std::string ("oversampling=\"") + (c.attribute != nullptr ? c.attribute : "") + "\"";
    EXPECT_EQ (text.find (written) != std::string::npos, c.kept) << text;
    if (! c.kept)
    {
        EXPECT_EQ (text.find ("oversampling="), std::string::npos) << "an unusable value is dropped: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, OversamplingAttribute,
                          ::testing::Values (AttributeCase { nullptr, 1, false }, AttributeCase { "1", 1, true },
                                             AttributeCase { "2", 2, true }, AttributeCase { "4", 4, true },
                                             AttributeCase { "8", 8, true }, AttributeCase { "0", 1, false },
                                             AttributeCase { "3", 1, false }, AttributeCase { "16", 1, false },
                                             AttributeCase { "-4", 1, false }, AttributeCase { "4.0", 1, false },
                                             AttributeCase { " 4", 1, false }, AttributeCase { "4x", 1, false },
                                             AttributeCase { "four", 1, false }));

TEST (Oversampling, AChoiceSurvivesASaveAndLoadIntoAFreshInstance)
{
    for (const int factor : { 2, 4, 8, 1 })
    {
        MainAudioProcessor first;
        first.setOversampling (factor);
        juce::MemoryBlock state;
        first.getStateInformation (state);

        MainAudioProcessor second;
        second.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (second.getOversampling(), factor);
        EXPECT_EQ (second.getLatencySamples(), first.getLatencySamples());
    }
}

TEST (Oversampling, OtherFactorsAreIgnored)
{
    MainAudioProcessor p;
    p.setOversampling (4);
    for (const int factor : { 0, 3, 16, -2 })
        p.setOversampling (factor);
    EXPECT_EQ (p.getOversampling(), 4);
    EXPECT_EQ (p.getSetting (MainAudioProcessor::oversamplingAttribute), "4");
}

// A refused document changes nothing, the oversampling included.
TEST (Oversampling, ARefusedDocumentKeepsTheFactor)
{
    MainAudioProcessor p;
    p.setOversampling (2);
    const char junk[] = "not a settings document";
    p.setStateInformation (junk, (int) sizeof (junk));
    EXPECT_EQ (p.getOversampling(), 2);
    EXPECT_EQ (p.getLatencySamples(), p.latencyForOversampling (2));
}

// --- latency ------------------------------------------------------------------------

// With both filters off the plug-in passes its input: at every factor the
// output is the input delayed by exactly the latency it reports, so a host
// that compensates it lines the track up to the sample.
TEST (Oversampling, ThePassBandIsDelayedByExactlyTheReportedLatency)
{
    const double rate = 44100.0;
    const auto input = sine (1000.0, rate, 0.5f, 8192);
    int previous = -1;
    for (const int factor : { 1, 2, 4, 8 })
    {
        MainAudioProcessor p;
        setText (p.hpMode, "bypass");
        setText (p.lpMode, "bypass");
        p.setOversampling (factor);
        p.setRateAndBufferSizeDetails (rate, 512);
        p.prepareToPlay (rate, 512);
        const auto output = render (p, input, 512);

        const int latency = p.getLatencySamples();
        std::printf ("  oversampling %dx: latency %d samples\n", factor, latency);
        EXPECT_GT (latency, previous) << "each factor adds filters";
        previous = latency;

        // The error of each alignment, after the filters have filled.
        const auto errorAt = [&] (int lag) {
            double worst = 0.0;
            for (size_t i = 2048; i < input.size(); ++i)
                worst = std::max (worst, (double) std::abs (output[i] - input[i - (size_t) lag]));
            return worst;
        };
        EXPECT_LT (errorAt (latency), 0.006) << factor << "x: within 0.1 dB at 1 kHz";
        if (latency > 0)
        {
            EXPECT_GT (errorAt (latency - 1), 0.05) << factor << "x";
        }
        EXPECT_GT (errorAt (latency + 1), 0.05) << factor << "x";
    }
}

// --- aliasing -------------------------------------------------------------------------

// The largest component of `signal` that is no harmonic of `fundamentalHz`,
// in dB relative to the fundamental. The signal is periodic in the analysed
// length, so a plain DFT at every bin needs no window.
double largestNonHarmonicDbc (const std::vector<float>& signal, double rate, double fundamentalHz, double* atHz)
{
    const size_t n = signal.size();
    const double binHz = rate / (double) n;
    const auto magnitude = [&] (size_t bin) {
        std::complex<double> sum;
        const double w = -2.0 * pi * (double) bin / (double) n;
        for (size_t i = 0; i < n; ++i)
            sum += (double) signal[i] * std::polar (1.0, w * (double) i);
        return std::abs (sum);
    };

    const auto fundamentalBin = (size_t) std::lround (fundamentalHz / binHz);
    const double fundamental = magnitude (fundamentalBin);
    double largest = 0.0;
    for (size_t bin = 1; bin <= n / 2; ++bin)
    {
        if (bin % fundamentalBin == 0)
            continue;
        const double m = magnitude (bin);
        if (m > largest)
        {
            largest = m;
            *atHz = (double) bin * binHz;
        }
    }
    return 20.0 * std::log10 (largest / fundamental);
}

struct AliasCase
{
    const char* name;
    const char* filterType;
    const char* lowpassFrequency;
    double limitAt4x;  // dBc: the chain rendered whole at 4x the rate and brought down, plus 2 dB
};

class Aliasing : public ::testing::TestWithParam<AliasCase> {};

// A 5 kHz sine at 0.5 through a nonlinear lowpass at 44.1 kHz. At 1x the
// strongest alias is at 900 Hz (the ninth harmonic, 45 kHz, folded); each
// factor must lower it, and 4x must come within 2 dB of rendering the whole
// chain at four times the rate.
TEST_P (Aliasing, EachFactorLowersTheLargestAlias)
{
    const auto c = GetParam();
    const double rate = 44100.0;
    // 5 kHz repeats every 441 samples: 4410 of them hold whole periods.
    const int settle = 44100, analysed = 4410;
    const auto input = sine (5000.0, rate, 0.5f, settle + analysed);

    double previous = 1000.0;
    double at4x = 0.0;
    for (const int factor : { 1, 2, 4, 8 })
    {
        MainAudioProcessor p;
        setText (p.filtMode, c.filterType);
        setText (p.hpMode, "bypass");
        setText (p.lpMode, "24 dB/oct");
        setText (p.lpFreq, c.lowpassFrequency);
        setText (p.lpReso, "100 %");
        p.setOversampling (factor);
        p.setRateAndBufferSizeDetails (rate, 512);
        p.prepareToPlay (rate, 512);
        const auto output = render (p, input, 512);

        double atHz = 0.0;
        const double dbc = largestNonHarmonicDbc ({ output.end() - analysed, output.end() }, rate, 5000.0, &atHz);
        std::printf ("  %s (%s), %dx: largest alias %+.1f dBc at %.0f Hz\n", c.name,
                     p.lpFreq->getCurrentValueAsText().toRawUTF8(), factor, dbc, atHz);
        EXPECT_LT (dbc, previous - 3.0) << c.name << " at " << factor << "x";
        previous = dbc;
        if (factor == 4)
            at4x = dbc;
    }
    EXPECT_LE (at4x, c.limitAt4x) << c.name;
}

INSTANTIATE_TEST_SUITE_P (NonlinearLowpasses, Aliasing,
                          ::testing::Values (AliasCase { "Grunge Ladder 8 kHz", "Grunge Ladder", "8 kHz", -19.1 + 2.0 },
                                             // The peak sits at 0.9 times the cutoff: at 5 kHz.
                                             AliasCase { "Butterworth peak at 5 kHz", "Butterworth", "5.556 kHz",
                                                         -33.4 + 2.0 }),
                          [] (const auto& test) { return std::string (test.param.filterType).substr (0, 5); });

} // namespace
