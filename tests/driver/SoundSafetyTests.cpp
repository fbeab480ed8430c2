// What a listener hears when settings move fast, through the built module as a
// host drives it: no bursts under the engine's own modulation, a resonance
// that leaves the band at the top instead of folding back, a non-number input
// sample that stays silent, and slope and type switches without clicks.

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace module_test;

constexpr double pi = 3.14159265358979323846;
constexpr int block = 512;

// One instance with its parameters by ID and the host playing at 120 bpm.
struct Host
{
    explicit Host (double sampleRate) : rate (sampleRate), plugin (loadModule (sampleRate, block))
    {
        const auto ids = bzf::host::parameterIdsFromChunk (plugin->chunk (false), plugin->numParams());
        for (size_t i = 0; i < ids.size(); ++i)
            index[ids[i]] = (int) i;
        auto t = plugin->host().transport();
        t.playing = true;
        t.tempo = 120.0;
        t.ppqPos = 1.0;
        plugin->host().setTransport (t);
    }

    void set (const std::string& id, float value)
    {
        const auto found = index.find (id);
        if (found == index.end())
            throw std::runtime_error ("no parameter " + id);
        plugin->setParameter (found->second, value);
    }

    // Renders `in` block by block; `beforeBlock` may automate between blocks.
    Stereo render (const Stereo& in, const std::function<void (size_t frame)>& beforeBlock = {})
    {
        Stereo out { std::vector<float> (in.size()), std::vector<float> (in.size()) };
        for (size_t start = 0; start < in.size(); start += block)
        {
            if (beforeBlock)
                beforeBlock (start);
            processBlock (*plugin, in, out, start, (int) std::min ((size_t) block, in.size() - start));
        }
        return out;
    }

    double rate;
    std::unique_ptr<Plugin> plugin;
    std::map<std::string, int> index;
};

float peakOf (const Stereo& s)
{
    float peak = 0.0f;
    for (size_t i = 0; i < s.size(); ++i)
        peak = std::max ({ peak, std::fabs (s.left[i]), std::fabs (s.right[i]) });
    return std::isfinite (peak) ? peak : std::numeric_limits<float>::infinity();
}

// ---------------------------------------------------------------------------
// Bursts under modulation.
//
// The bound, from the static chain and the limiter. The input stays within
// 0.5 and a resonance limiter adds at most 1. A static lowpass cascade near
// the top of the range rings (the magnitudes of a 48 dB/oct cascade's impulse
// response at 0.498 of the rate sum to 4.28), so in the worst alignment 1.5
// could become 6.4; on this noise the static chain peaks at 3.2 (full
// resonance near the top of the range). A cutoff crossing the top of the range
// within the 4 ms glide adds to that ringing: up to 3.75 seen in this table.
// 4.5 keeps a margin over both and stays far below the bursts this guards
// against (29 to 30,000).
constexpr float burstBound = 4.5f;

struct Modulation
{
    const char* name;
    // Sets up the modulation of side "hp" or "lp"; may return automation.
    std::function<std::function<void (Host&, size_t)> (Host&, const std::string& side)> apply;
};

std::string lfo (int n, const std::string& what)
{
    return "lfo" + std::to_string (n) + what;
}

const Modulation modulations[] = {
    { "squareLfosAtTempo",
      [] (Host& h, const std::string& side)
      {
          h.set (side + "_freq", 0.5f);
          for (int n = 1; n <= 6; ++n)
          {
              h.set (lfo (n, "_shape"), 3.0f / 29.0f);  // "Square"
              h.set (lfo (n, "_sync"), 3.0f / 9.0f);    // "Tempo"
              h.set (lfo (n, "_mode"), 10.0f / 16.0f);  // "1/4 bar"
              h.set (lfo (n, "_phase"), 0.625f);
              h.set (lfo (n, "T_" + side.substr (0, 1) + "pf"), 1.0f);
          }
          return std::function<void (Host&, size_t)> {};
      } },
    { "stepsAtTheTop",
      [] (Host& h, const std::string& side)
      {
          h.set (side + "_freq", 0.0f);
          for (int n = 1; n <= 3; ++n)
              h.set ("seq" + std::to_string (n) + "_" + side.substr (0, 1) + "pf", 1.0f);
          return std::function<void (Host&, size_t)> {};
      } },
    { "automationJumps",
      [] (Host& h, const std::string& side)
      {
          h.set (lfo (1, "T_hpr"), 0.55f);  // keeps the modulation (and its 4 ms glide) active
          const std::string id = side + "_freq";
          return std::function<void (Host&, size_t)> ([id] (Host& host, size_t frame)
          {
              const float positions[] { 0.0f, 0.75f, 0.1f, 1.0f, 0.0f, 0.5f };
              host.set (id, positions[(frame / (size_t) (0.125 * host.rate)) % 6]);
          });
      } },
    { "fastRandomLfos",
      [] (Host& h, const std::string& side)
      {
          h.set (side + "_freq", 0.4f);
          for (int n = 1; n <= 3; ++n)
          {
              h.set (lfo (n, "_shape"), (n == 1 ? 4.0f : 5.0f) / 29.0f);  // "Random tri", "Brownian"
              h.set (lfo (n, "_speed"), 1.0f);
              h.set (lfo (n, "T_" + side.substr (0, 1) + "pf"), n == 2 ? 0.0f : 1.0f);
          }
          return std::function<void (Host&, size_t)> {};
      } },
    { "steppedAndSawLfos",
      [] (Host& h, const std::string& side)
      {
          h.set (side + "_freq", 0.3f);
          h.set (lfo (1, "_shape"), 7.0f / 29.0f);  // host-locked, jumps at the bar
          h.set (lfo (1, "T_" + side.substr (0, 1) + "pf"), 1.0f);
          h.set (lfo (2, "_shape"), 2.0f / 29.0f);  // "Saw": a jump every cycle
          h.set (lfo (2, "_speed"), 0.8f);
          h.set (lfo (2, "T_" + side.substr (0, 1) + "pf"), 0.0f);
          return std::function<void (Host&, size_t)> {};
      } },
};

struct BurstCase
{
    const Modulation* modulation;
    double rate;
};

void PrintTo (const BurstCase& c, std::ostream* os)
{
    *os << c.modulation->name << " at " << c.rate;
}

class Bursts : public ::testing::TestWithParam<BurstCase> {};

TEST_P (Bursts, OutputStaysWithinTheBoundOnEverySlopeSideAndResonance)
{
    const auto c = GetParam();
    const auto input = noise ((size_t) c.rate, 7, 0.5f);
    for (const std::string side : { "hp", "lp" })
        for (int slope = 1; slope <= 4; ++slope)
            for (float resonance : { 0.0f, 0.6f, 1.0f })
            {
                Host h (c.rate);
                h.set (side + "_mode", choice (slope));
                h.set (side + "_reso", resonance);
                const auto automate = c.modulation->apply (h, side);
                const auto out = h.render (input, [&] (size_t frame) { if (automate) automate (h, frame); });
                EXPECT_LE (peakOf (out), burstBound) << side << " slope " << slope << " resonance " << resonance;
            }
}

std::vector<BurstCase> burstCases()
{
    std::vector<BurstCase> cases;
    for (const auto& m : modulations)
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            cases.push_back ({ &m, rate });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Modulations, Bursts, ::testing::ValuesIn (burstCases()),
                          [] (const ::testing::TestParamInfo<BurstCase>& info)
                          { return std::string (info.param.modulation->name) + "_" + std::to_string ((int) info.param.rate); });

// ---------------------------------------------------------------------------
// The lowpass resonance, fully open, lifts nothing in the audible band.

// Power spectrum of `x` (a power of two long) under a Hann window, by a
// plain radix-2 FFT.
std::vector<double> powerSpectrum (const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> a (n);
    for (size_t i = 0; i < n; ++i)
        a[i] = (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) n)) * x[i];
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * pi / (double) length);
        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
    std::vector<double> power (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        power[k] = std::norm (a[k]);
    return power;
}

// Energy in the third-octave band around `centre`.
double bandEnergy (const std::vector<double>& power, double rate, double centre)
{
    const double binWidth = rate / (2.0 * (double) power.size());
    double energy = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
        if (std::fabs (std::log2 ((double) k * binWidth / centre)) <= 1.0 / 6.0)
            energy += power[k];
    return energy;
}

// At these rates the open lowpass's peak (0.9 x 40 kHz) lies above half the
// rate, where a peak design folds back into the middle of the spectrum. (At
// 88.2 kHz and above it lies below half the rate and is where it belongs.)
TEST (OpenLowpassResonance, LiftsNoBandFromOneKilohertzToAThirdOfTheRate)
{
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0 })
        for (int slope = 1; slope <= 4; ++slope)
        {
            const auto input = noise ((size_t) (0.5 * rate), 3, 0.5f);
            const auto render = [&] (float resonance)
            {
                Host h (rate);
                h.set ("lp_freq", 1.0f);
                h.set ("lp_mode", choice (slope));
                h.set ("lp_reso", resonance);
                h.render (input);  // the start-up glide
                const auto out = h.render (input);
                return powerSpectrum (std::vector<float> (out.left.end() - 8192, out.left.end()));
            };
            const auto flat = render (0.0f);
            for (float resonance : { 0.3f, 0.7f, 1.0f })
            {
                const auto resonant = render (resonance);
                for (double band = 1000.0; band <= 0.35 * rate; band *= std::pow (2.0, 1.0 / 3.0))
                {
                    const double lift = 10.0 * std::log10 (bandEnergy (resonant, rate, band) / bandEnergy (flat, rate, band));
                    EXPECT_LE (lift, 6.0) << "rate " << rate << " slope " << slope << " resonance " << resonance
                                          << " band " << band << " Hz";
                }
            }
        }
}

// ---------------------------------------------------------------------------
// A sample that is not a number, from a faulty plug-in upstream, is silence.

bool sameBits (const Stereo& a, const Stereo& b)
{
    return std::memcmp (a.left.data(), b.left.data(), a.size() * sizeof (float)) == 0
           && std::memcmp (a.right.data(), b.right.data(), a.size() * sizeof (float)) == 0;
}

TEST (NonNumberInput, SoundsAsASilentSample)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    for (int filterType : { 0, 1 })
        for (const auto& [left, right] : { std::pair { true, false }, std::pair { false, true }, std::pair { true, true } })
        {
            auto withNan = noise (4096, 5, 0.5f), withZero = withNan;
            for (size_t at : { (size_t) 1000, (size_t) 1001, (size_t) 3000 })
            {
                if (left)
                    withNan.left[at] = nan, withZero.left[at] = 0.0f;
                if (right)
                    withNan.right[at] = nan, withZero.right[at] = 0.0f;
            }
            const auto render = [&] (const Stereo& in)
            {
                Host h (44100.0);
                h.set ("filtmode", choice (filterType));
                h.set ("lp_freq", 0.6f);
                h.set ("lp_reso", 0.8f);
                h.set ("hp_reso", 0.8f);
                return h.render (in);
            };
            const auto a = render (withNan), b = render (withZero);
            EXPECT_TRUE (sameBits (a, b)) << "filter type " << filterType << ", left " << left << ", right " << right;
            EXPECT_LT (peakOf (a), 2.0f);
        }
}

// ---------------------------------------------------------------------------
// Switching a slope or the filter type while a tone plays.

// The tone's energy above 3 kHz, frame by frame: a second-order Butterworth
// highpass at 3 kHz, run over the whole output so that no window edge adds
// energy of its own. The 200 Hz tone leaks through it 47 dB down.
std::vector<double> trebleOf (const std::vector<float>& x, double rate)
{
    const double k = std::tan (pi * 3000.0 / rate), q = std::sqrt (2.0);
    const double norm = 1.0 / (1.0 + q * k + k * k);
    const double b0 = norm, b1 = -2.0 * norm, a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - q * k + k * k) * norm;
    std::vector<double> y (x.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double out = b0 * x[i] + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x[i], y2 = y1, y1 = out;
        y[i] = out;
    }
    return y;
}

double energy (const std::vector<double>& x, size_t from, size_t frames)
{
    double sum = 0.0;
    for (size_t i = from; i < from + frames; ++i)
        sum += x[i] * x[i];
    return sum;
}

struct Setting
{
    int filterType, hpSlope, lpSlope;
};

struct SwitchCase
{
    const char* name;
    Setting before, after;
    float hpFreq, lpFreq, resonance;
};

void PrintTo (const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Switches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P (Switches, AddNoTrebleBeyondEitherSetting)
{
    const auto c = GetParam();
    constexpr double rate = 48000.0;
    const size_t switchAt = (size_t) block * 94, window = (size_t) (0.02 * rate);
    Stereo tone { std::vector<float> (switchAt + 2 * window), {} };
    for (size_t i = 0; i < tone.size(); ++i)
        tone.left[i] = 0.4f * (float) std::sin (2.0 * pi * 200.0 * (double) i / rate);
    tone.right = tone.left;

    const auto render = [&] (const Setting& first, const Setting* second)
    {
        Host h (rate);
        h.set ("hp_freq", c.hpFreq);
        h.set ("lp_freq", c.lpFreq);
        h.set ("hp_reso", c.resonance);
        h.set ("lp_reso", c.resonance);
        const auto apply = [&h] (const Setting& s)
        {
            h.set ("filtmode", choice (s.filterType));
            h.set ("hp_mode", choice (s.hpSlope));
            h.set ("lp_mode", choice (s.lpSlope));
        };
        apply (first);
        return trebleOf (h.render (tone, [&] (size_t frame) { if (second && frame == switchAt) apply (*second); }).left, rate);
    };

    const double steady = std::max (energy (render (c.before, nullptr), switchAt, window),
                                    energy (render (c.after, nullptr), switchAt, window));
    const double switched = energy (render (c.before, &c.after), switchAt, window);
    EXPECT_LE (10.0 * std::log10 (switched / steady), 3.0) << "treble energy " << switched << ", steady " << steady;
}

INSTANTIATE_TEST_SUITE_P (
    Table, Switches,
    ::testing::Values (SwitchCase { "lowpass12to48", { 0, 0, 2 }, { 0, 0, 4 }, 0.0f, 0.62f, 0.0f },
                       SwitchCase { "lowpass48toBypass", { 0, 0, 4 }, { 0, 0, 0 }, 0.0f, 0.55f, 0.0f },
                       SwitchCase { "lowpassBypassTo24", { 0, 0, 0 }, { 0, 0, 3 }, 0.0f, 0.55f, 0.0f },
                       SwitchCase { "lowpass6to12Resonant", { 0, 0, 1 }, { 0, 0, 2 }, 0.0f, 0.6f, 0.6f },
                       SwitchCase { "highpass48to6", { 0, 4, 0 }, { 0, 1, 0 }, 0.35f, 1.0f, 0.0f },
                       SwitchCase { "highpassBypassTo24", { 0, 0, 2 }, { 0, 3, 2 }, 0.3f, 0.7f, 0.0f },
                       SwitchCase { "bothSlopesAtOnce", { 0, 2, 2 }, { 0, 4, 1 }, 0.25f, 0.6f, 0.3f },
                       SwitchCase { "butterworthToLadder", { 0, 2, 4 }, { 1, 2, 4 }, 0.2f, 0.6f, 0.0f },
                       SwitchCase { "ladderToButterworth", { 1, 4, 4 }, { 0, 4, 4 }, 0.2f, 0.6f, 0.5f },
                       SwitchCase { "butterworthToNoFilter", { 0, 4, 4 }, { 2, 4, 4 }, 0.2f, 0.55f, 0.0f }),
    [] (const ::testing::TestParamInfo<SwitchCase>& info) { return std::string (info.param.name); });

} // namespace
