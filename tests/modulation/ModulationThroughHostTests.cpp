// Modulation as a host hears it: the built module, driven by the host's
// transport, through the VST2 interface.

#include "bzf/host/Plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace
{

using bzf::host::Plugin;

constexpr double rate = 48000.0;
constexpr int block = 512;

struct Session
{
    std::unique_ptr<Plugin> plugin = Plugin::load (BZF_MODULE_PATH, rate, block);
    std::map<std::string, int> indexByName;

    Session()
    {
        plugin->open();
        for (int i = 0; i < plugin->numParams(); ++i)
            indexByName[plugin->parameterName (i)] = i;
    }

    void set (const std::string& name, float value)
    {
        ASSERT_TRUE (indexByName.count (name)) << name;
        plugin->setParameter (indexByName[name], value);
    }

    void transport (bool playing, double ppq)
    {
        auto t = plugin->host().transport();
        t.playing = playing;
        t.tempo = 120.0;
        t.ppqPos = ppq;
        plugin->host().setTransport (t);
    }

    // A sine through the module; returns the left output.
    std::vector<float> render (double seconds, double frequency)
    {
        plugin->mainsOn();
        const int total = (int) (seconds * rate);
        std::vector<float> out;
        std::vector<float> inL (block), inR (block), outL (block), outR (block);
        for (int done = 0; done < total; done += block)
        {
            for (int i = 0; i < block; ++i)
                inL[(size_t) i] = inR[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * frequency * (done + i) / rate);
            float* ins[] { inL.data(), inR.data() };
            float* outs[] { outL.data(), outR.data() };
            plugin->processReplacing (ins, outs, block);
            out.insert (out.end(), outL.begin(), outL.end());
        }
        return out;
    }
};

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

// The level in 10 ms windows.
std::vector<double> envelope (const std::vector<float>& x, size_t from)
{
    std::vector<double> e;
    for (size_t i = from; i + 480 <= x.size(); i += 480)
        e.push_back (rms (x, i, i + 480));
    return e;
}

double correlation (const std::vector<double>& e, size_t lag)
{
    const size_t n = e.size() - lag;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i)
    {
        ma += e[i];
        mb += e[i + lag];
    }
    ma /= (double) n;
    mb /= (double) n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i)
    {
        ab += (e[i] - ma) * (e[i + lag] - mb);
        aa += (e[i] - ma) * (e[i] - ma);
        bb += (e[i + lag] - mb) * (e[i + lag] - mb);
    }
    return ab / std::sqrt (aa * bb);
}

// Step 1 at the top of its range lifts the highpass by a third of the
// cutoff range in the first half of every quarter note: a tone between the
// two cutoffs is cut and passed in turn.
TEST (ModulationThroughHost, StepLiftsTheHighpassInTheFirstHalfOfEveryQuarterNote)
{
    Session s;
    s.set ("Highpass frequency", 0.3f);         // 74 Hz; with the step about 1.5 kHz
    s.set ("Highpass mode", 4.0f / 9.0f);       // 48 dB/oct
    s.set ("SEQ 1 > HP freq", 1.0f);
    s.transport (true, 1.0);

    const auto out = s.render (3.0, 300.0);
    const size_t quarter = 24000;  // frames per quarter note at 120 bpm
    for (size_t q = 1; q < 5; ++q)
    {
        const size_t start = q * quarter;
        const double lifted = rms (out, start + 2400, start + 9600);
        const double open = rms (out, start + 14400, start + 21600);
        EXPECT_GT (open, 0.3) << "quarter " << q;
        EXPECT_LT (lifted, open * 0.01) << "quarter " << q;
    }
}

// A "Tempo" LFO at "1/4 bar" on the lowpass cutoff: the level repeats every
// quarter note (0.5 s at 120 bpm) and is reversed half a quarter later.
TEST (ModulationThroughHost, TempoLfoMovesTheLevelAtTheNoteValuesPeriod)
{
    Session s;
    s.set ("Lowpass frequency", 0.5f);
    s.set ("LFO 1 sync type", 3.0f / 9.0f);     // "Tempo"
    s.set ("LFO 1 mode", 10.0f / 16.0f);        // "1/4 bar"
    s.set ("LFO 1 > LP freq", 1.0f);
    s.transport (true, 1.0);

    const auto e = envelope (s.render (4.0, 1000.0), 9600);
    EXPECT_GT (correlation (e, 50), 0.95);
    EXPECT_LT (correlation (e, 25), -0.5);
    EXPECT_GT (*std::max_element (e.begin(), e.end()), 4.0 * *std::min_element (e.begin(), e.end()));
}

TEST (ModulationThroughHost, NothingMovesWhileTheHostSitsAtTheStart)
{
    Session s;
    s.set ("Lowpass frequency", 0.8f);
    s.set ("LFO 1 sync type", 3.0f / 9.0f);
    s.set ("LFO 1 mode", 10.0f / 16.0f);
    s.set ("LFO 1 > LP freq", 1.0f);
    s.set ("SEQ 2 > LP freq", 0.6f);
    s.transport (false, 0.0);

    const auto e = envelope (s.render (2.0, 1000.0), 9600);
    const auto [low, high] = std::minmax_element (e.begin(), e.end());
    EXPECT_GT (*low, 0.01);
    EXPECT_LT (*high - *low, 0.01 * *high);
}

} // namespace
