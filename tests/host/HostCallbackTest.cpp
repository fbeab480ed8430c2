// The host side of the conversation, seen from a plug-in: the mock effect
// records what the callback told it.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MockProbe.h"
#include "TestSupport.h"
#include "bzf/host/Plugin.h"

using bzf::host::ParameterEdit;
using bzf::host::Plugin;
using bzf::host::Transport;

namespace {

// The vendor-specific probe opcode returns the mock's own probe record through the dispatcher's
// return value. The reference stays live, so tests read it after later calls to see updated
// fields.
const MockProbe& probe(Plugin& p)
{
    return *reinterpret_cast<const MockProbe*>(p.dispatch(effVendorSpecific, kMockProbeOpcode));
}

// Processes one block of a constant level through the plug-in's current
// channel layout and returns the output channels.
std::vector<std::vector<float>> processBlock(Plugin& p, int frames, float level = 0.5f)
{
    std::vector<std::vector<float>> in(static_cast<std::size_t>(p.numInputs()),
                                       std::vector<float>(static_cast<std::size_t>(frames), level));
    // Output is pre-filled with -99, so a sample the plug-in never writes shows up instead of
    // passing as a plausible zero.
    std::vector<std::vector<float>> out(static_cast<std::size_t>(p.numOutputs()),
                                        std::vector<float>(static_cast<std::size_t>(frames), -99.0f));
    std::vector<float*> inPtrs, outPtrs;
    for (auto& c : in)
        inPtrs.push_back(c.data());
    for (auto& c : out)
        outPtrs.push_back(c.data());
    p.processReplacing(inPtrs.data(), outPtrs.data(), frames);
    return out;
}

// The mock records rate and block size on resume, so open, rate and block must all come before
// mainsOn.
std::unique_ptr<Plugin> startedMock(double rate = 48000.0, int block = 512)
{
    auto p = Plugin::load(BZF_FIXTURE_MOCK, rate, block);
    p->open();
    p->setSampleRate(rate);
    p->setBlockSize(block);
    p->mainsOn();
    return p;
}

} // namespace

TEST(HostCallback, AnswersFromInsideTheEntryPointReachTheLoadingHost)
{
    // Before the AEffect exists the callback gets effect == nullptr; only
    // the per-load routing can know this host's rate and block size.
    for (auto [rate, block] : { std::pair { 44100.0, 128 }, std::pair { 96000.0, 2048 } })
    {
        auto p = Plugin::load(BZF_FIXTURE_MOCK, rate, block);
        EXPECT_EQ(probe(*p).versionDuringEntry, 2400);
        EXPECT_EQ(probe(*p).sampleRateDuringEntry, static_cast<VstIntPtr>(rate));
        EXPECT_EQ(probe(*p).blockSizeDuringEntry, block);
    }
}

TEST(HostCallback, AnswersIdentityRateBlockSizeCanDoAndProcessLevel)
{
    auto p = Plugin::load(BZF_FIXTURE_MOCK);
    p->open();
    p->setSampleRate(88200.0);
    p->setBlockSize(64);
    p->mainsOn();
    const MockProbe& m = probe(*p);
    // Captured at resume from the rate and block size set just before mainsOn.
    EXPECT_EQ(m.sampleRateOnResume, 88200);
    EXPECT_EQ(m.blockSizeOnResume, 64);
    EXPECT_STREQ(m.hostVendor, "Brantix");
    EXPECT_STREQ(m.hostProduct, "bzf-vsthost");
    EXPECT_EQ(m.hostVendorVersion, 1000);
    EXPECT_EQ(m.canDoSendTimeInfo, 1);
    EXPECT_EQ(m.canDoUnknown, 0);
    // The process level is user outside processReplacing and realtime inside it, unless the host
    // is switched to offline.
    EXPECT_EQ(m.processLevelOutside, bzf::host::kProcessLevelUser);

    processBlock(*p, 64);
    EXPECT_EQ(m.processLevelInProcess, bzf::host::kProcessLevelRealtime);
    p->host().processingLevel = bzf::host::kProcessLevelOffline;
    processBlock(*p, 64);
    EXPECT_EQ(m.processLevelInProcess, bzf::host::kProcessLevelOffline);
}

TEST(HostCallback, TransportAdvancesPerBlockOnlyWhilePlaying)
{
    auto p = startedMock(48000.0, 512);
    const MockProbe& m = probe(*p);

    Transport t;
    t.playing = true;
    t.tempo = 120.0;
    t.ppqPos = 7.5;
    t.samplePos = 1000.0;
    p->host().setTransport(t);

    processBlock(*p, 512);
    ASSERT_FALSE(m.lastTimeWasNull);
    // The plug-in sees the position of the start of its block.
    EXPECT_DOUBLE_EQ(m.lastTime.samplePos, 1000.0);
    EXPECT_DOUBLE_EQ(m.lastTime.ppqPos, 7.5);
    // In 4/4 a bar is four quarters, so ppq 7.5 lies in the bar starting at 4.0.
    EXPECT_DOUBLE_EQ(m.lastTime.barStartPos, 4.0);
    EXPECT_DOUBLE_EQ(m.lastTime.tempo, 120.0);
    EXPECT_DOUBLE_EQ(m.lastTime.sampleRate, 48000.0);
    EXPECT_EQ(m.lastTime.timeSigNumerator, 4);
    EXPECT_EQ(m.lastTime.timeSigDenominator, 4);
    const VstInt32 valid = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    EXPECT_EQ(m.lastTime.flags & valid, valid);
    EXPECT_TRUE(m.lastTime.flags & kVstTransportPlaying);
    EXPECT_TRUE(m.lastTime.flags & kVstTransportChanged);
    EXPECT_FALSE(m.lastTime.flags & kVstTransportCycleActive);

    processBlock(*p, 300);
    // 1000 + 512. The ppq advances 512 samples × 2 quarters per second at 120 BPM ÷ 48000 ≈
    // 0.0213.
    EXPECT_DOUBLE_EQ(m.lastTime.samplePos, 1512.0);
    EXPECT_NEAR(m.lastTime.ppqPos, 7.5 + 512.0 * 2.0 / 48000.0, 1e-12);
    EXPECT_FALSE(m.lastTime.flags & kVstTransportChanged) << "reported once per change";

    // A short block advances by its own length.
    processBlock(*p, 10);
    // 1512 + 300, the previous block's length.
    EXPECT_DOUBLE_EQ(m.lastTime.samplePos, 1812.0);

    t = p->host().transport();
    t.playing = false;
    p->host().setTransport(t);
    processBlock(*p, 512);
    processBlock(*p, 512);
    // 1812 + 10 from the last playing block; the two stopped blocks add nothing.
    EXPECT_DOUBLE_EQ(m.lastTime.samplePos, 1822.0);
    EXPECT_FALSE(m.lastTime.flags & kVstTransportPlaying);
}

TEST(HostCallback, LoopingWrapsPositionAtTheCycleEnd)
{
    auto p = startedMock(48000.0, 500);
    Transport t;
    t.playing = true;
    t.looping = true;
    t.tempo = 120.0; // one quarter note = 24000 samples
    t.cycleStartPpq = 2.0;
    t.cycleEndPpq = 3.0;
    t.ppqPos = 2.0;
    p->host().setTransport(t);

    const MockProbe& m = probe(*p);
    for (int i = 0; i < 47; ++i)
        processBlock(*p, 500);
    // Moving through the cycle without wrapping is not a jump, so Changed stays clear.
    EXPECT_FALSE(m.lastTime.flags & kVstTransportChanged);
    processBlock(*p, 500); // ends exactly on the loop end: 48 * 500 = 24000

    processBlock(*p, 500);
    EXPECT_NEAR(m.lastTime.ppqPos, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(m.lastTime.samplePos, 48000.0);
    EXPECT_TRUE(m.lastTime.flags & kVstTransportChanged) << "a wrap is a jump in position";
    EXPECT_TRUE(m.lastTime.flags & kVstTransportCycleActive);
    EXPECT_TRUE(m.lastTime.flags & kVstCyclePosValid);
    EXPECT_DOUBLE_EQ(m.lastTime.cycleStartPos, 2.0);
    EXPECT_DOUBLE_EQ(m.lastTime.cycleEndPos, 3.0);

    processBlock(*p, 500);
    const Transport now = p->host().transport();
    // Two 500-sample blocks after the wrap at 2.0, at 24000 samples per quarter.
    EXPECT_NEAR(now.ppqPos, 2.0 + 1000.0 / 24000.0, 1e-9);
    EXPECT_FALSE(m.lastTime.flags & kVstTransportChanged);
}

TEST(HostCallback, BarStartFollowsTheTimeSignature)
{
    const struct
    {
        double ppq;
        int num, den;
        double barStart;
    } cases[] = {
        { 7.5, 4, 4, 4.0 },  { 4.0, 4, 4, 4.0 },  { 3.999, 4, 4, 0.0 }, { 3.5, 3, 4, 3.0 },
        { 2.9, 6, 8, 0.0 },  { 3.0, 6, 8, 3.0 },  { 5.0, 7, 8, 3.5 },   { 0.0, 5, 4, 0.0 },
        { 10.0, 2, 2, 8.0 }, { 1.0, 0, 4, 0.0 },
    };
    auto p = startedMock();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ppq << " in " << c.num << "/" << c.den);
        Transport t;
        t.ppqPos = c.ppq;
        t.timeSigNumerator = c.num;
        t.timeSigDenominator = c.den;
        p->host().setTransport(t);
        processBlock(*p, 16);
        EXPECT_DOUBLE_EQ(probe(*p).lastTime.barStartPos, c.barStart);
    }
}

TEST(HostCallback, ValidityFlagsAndNullTimeInfoFollowTheTransport)
{
    const VstInt32 all = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    const struct
    {
        bool Transport::*field;
        VstInt32 flag;
    } cases[] = {
        { &Transport::ppqValid, kVstPpqPosValid },
        { &Transport::tempoValid, kVstTempoValid },
        { &Transport::barsValid, kVstBarsValid },
        { &Transport::timeSigValid, kVstTimeSigValid },
    };
    auto p = startedMock();
    const MockProbe& m = probe(*p);
    for (const auto& c : cases)
    {
        Transport t;
        // Clears one validity field at a time through a member pointer. Only its flag may drop
        // while the other three stay set.
        t.*c.field = false;
        p->host().setTransport(t);
        processBlock(*p, 32);
        ASSERT_FALSE(m.lastTimeWasNull);
        EXPECT_EQ(m.lastTime.flags & all, all & ~c.flag);
    }

    Transport t;
    // With no time info the plug-in's time request must come back null.
    t.timeInfoAvailable = false;
    p->host().setTransport(t);
    processBlock(*p, 32);
    EXPECT_TRUE(m.lastTimeWasNull);
    t.timeInfoAvailable = true;
    p->host().setTransport(t);
    processBlock(*p, 32);
    EXPECT_FALSE(m.lastTimeWasNull);
}

TEST(HostCallback, RecordsParameterGesturesInOrder)
{
    auto p = startedMock();
    p->dispatch(effVendorSpecific, kMockGestureOpcode, 1, nullptr, 0.25f);
    p->dispatch(effVendorSpecific, kMockGestureOpcode, 2, nullptr, 0.75f);
    using K = ParameterEdit::Kind;
    // Each gesture opcode yields begin, automate and end for its parameter, in the order
    // dispatched.
    const std::vector<ParameterEdit> expected {
        { K::beginEdit, 1, 0.0f }, { K::automate, 1, 0.25f }, { K::endEdit, 1, 0.0f },
        { K::beginEdit, 2, 0.0f }, { K::automate, 2, 0.75f }, { K::endEdit, 2, 0.0f },
    };
    EXPECT_EQ(p->host().edits(), expected);
    EXPECT_FLOAT_EQ(p->parameter(1), 0.25f);
    p->host().clearEdits();
    EXPECT_TRUE(p->host().edits().empty());
}

TEST(HostCallback, SpeakerArrangementChangesChannelsAndReportsIOChanged)
{
    auto p = startedMock();
    // Arrangements are changed while suspended, and the mock's channel counts follow. The host
    // counts the plug-in's ioChanged call.
    p->mainsOff();
    ASSERT_TRUE(p->setSpeakerArrangement(bzf::host::makeSpeakerArrangement(1), bzf::host::makeSpeakerArrangement(1)));
    EXPECT_EQ(p->numInputs(), 1);
    EXPECT_EQ(p->numOutputs(), 1);
    EXPECT_EQ(p->host().ioChangedCount(), 1);
    EXPECT_EQ(probe(*p).ioChangedAnswer, 1);

    VstSpeakerArrangement in {}, out {};
    ASSERT_TRUE(p->speakerArrangement(in, out));
    EXPECT_EQ(in.type, kSpeakerArrMono);
    EXPECT_EQ(out.numChannels, 1);

    // The mock refuses mismatched layouts; nothing may change then.
    EXPECT_FALSE(p->setSpeakerArrangement(bzf::host::makeSpeakerArrangement(1), bzf::host::makeSpeakerArrangement(2)));
    EXPECT_EQ(p->numOutputs(), 1);

    p->mainsOn();
    const auto mono = processBlock(*p, 8, 0.5f);
    ASSERT_EQ(mono.size(), 1u);
    // At defaults the mock's factor is 1, so the one channel passes 0.5 through.
    EXPECT_FLOAT_EQ(mono[0][7], 0.5f);
}

TEST(HostCallback, DispatcherWrappersUseTheRightOpcodesAndBuffers)
{
    auto p = Plugin::load(BZF_FIXTURE_MOCK);
    p->open();
    EXPECT_EQ(p->effectName(), "Mock Gain");
    EXPECT_EQ(p->vendorString(), "Fixture Works");
    EXPECT_EQ(p->productString(), "Mock Gain Product");
    EXPECT_EQ(p->vendorVersion(), 0x010203);
    EXPECT_EQ(p->vstVersion(), 2400);
    EXPECT_EQ(p->plugCategory(), kPlugCategEffect);
    EXPECT_EQ(p->tailSize(), 64);
    EXPECT_EQ(p->canDo("bypass"), 1);
    EXPECT_EQ(p->canDo("2in2out"), -1);

    EXPECT_EQ(p->parameterName(1), "Left Trim");
    EXPECT_EQ(p->parameterLabel(1), "x");
    // Longer than kVstMaxParamStrLen: the host must keep it whole.
    EXPECT_EQ(p->parameterDisplay(0), "1.000 times the input level");
    // Index 3 is past the three parameters and -1 is negative; both give an empty name.
    EXPECT_EQ(p->parameterName(3), "");
    EXPECT_EQ(p->parameterName(-1), "");

    EXPECT_EQ(p->programName(), "Default");
    EXPECT_EQ(p->programNameIndexed(0), std::optional<std::string>("Default"));
    // The mock has a single program, so index 1 has no name.
    EXPECT_EQ(p->programNameIndexed(1), std::nullopt);

    const auto rect = p->editorRect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 300);
}

TEST(HostCallback, ChunkRoundTripRestoresParameters)
{
    auto p = Plugin::load(BZF_FIXTURE_MOCK);
    p->open();
    for (bool program : { false, true })
    {
        SCOPED_TRACE(program ? "program chunk" : "bank chunk");
        p->setParameter(0, 0.125f);
        const auto saved = p->chunk(program);
        // Checks that the chunk is larger than a bare header and starts with the settings magic
        // before it is restored.
        ASSERT_GT(saved.size(), 8u);
        EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "VC2!");
        p->setParameter(0, 0.875f);
        p->setChunk(saved, program);
        EXPECT_FLOAT_EQ(p->parameter(0), 0.125f);
    }
}

TEST(HostCallback, ProcessingAppliesGainAndCountsItsTime)
{
    auto p = startedMock(48000.0, 256);
    // Gain 0.25 gives a factor of 0.5, so left is 0.5·0.5·(2·0.5) = 0.25 and right with trim 1 is
    // 0.5·0.5·2 = 0.5.
    p->setParameter(0, 0.25f); // half
    p->setParameter(2, 1.0f);  // right doubled
    const double before = p->processSeconds();
    const auto out = processBlock(*p, 256, 0.5f);
    EXPECT_FLOAT_EQ(out[0][255], 0.25f);
    EXPECT_FLOAT_EQ(out[1][0], 0.5f);
    EXPECT_GT(p->processSeconds(), before);
}

TEST(HostCallback, CloseIsFinalAndLaterCallsAreHarmless)
{
    auto p = startedMock();
    p->close();
    EXPECT_TRUE(p->isClosed());
    // The mock freed itself on effClose; none of these may reach it.
    EXPECT_EQ(p->numParams(), 0);
    EXPECT_EQ(p->parameterName(0), "");
    EXPECT_TRUE(p->chunk(true).empty());
    EXPECT_EQ(p->dispatch(effGetVendorVersion), 0);
    EXPECT_FALSE(p->editorRect().has_value());
    // A second close must also be harmless.
    p->close();
}
