// The song position a plug-in sees: the host's transport, moved on as blocks
// are processed and reported through audioMasterGetTime.

#include <chrono>
#include <cmath>
#include <cstring>

#include "bzf/host/Plugin.h"

namespace bzf::host
{

double Transport::barStartPpq() const
{
    if (timeSigNumerator <= 0 || timeSigDenominator <= 0)
        return 0.0;
    // A bar is numerator * 4 / denominator quarter notes. For 6/8 a bar is 3.0, so ppqPos 7.5
    // gives floor(2.5) * 3 = 6.0. A zero or negative signature part returns 0 above, so there is
    // no division by zero.
    const double barLength = timeSigNumerator * 4.0 / timeSigDenominator;
    // The epsilon keeps a position exactly on a bar line in that bar.
    return std::floor (ppqPos / barLength + 1e-9) * barLength;
}

Transport HostContext::transport() const
{
    std::lock_guard<std::mutex> lock (mutex_);
    return transport_;
}

void HostContext::setTransport (const Transport& t)
{
    std::lock_guard<std::mutex> lock (mutex_);
    transport_ = t;
    transportChanged_ = true;
}

// Moves samplePos by frames and ppqPos by frames * tempo / (60 * rate) quarter notes. For example,
// 512 frames at 120 bpm and 48000 Hz add 0.02133. A stopped transport, or zero or negative frames,
// changes nothing.
void HostContext::advance (int frames)
{
    std::lock_guard<std::mutex> lock (mutex_);
    Transport& t = transport_;
    if (! t.playing || frames <= 0)
        return;
    t.samplePos += frames;
    if (sampleRate > 0.0)
        t.ppqPos += frames * t.tempo / (60.0 * sampleRate);
    const double loopLength = t.cycleEndPpq - t.cycleStartPpq;
    // Past the cycle end of a loop, the position wraps into the cycle with fmod and samplePos is
    // recomputed from the wrapped ppq. The changed flag makes the next timeInfo report the jump. A
    // loop of zero or negative length never wraps.
    if (t.looping && loopLength > 0.0 && t.ppqPos >= t.cycleEndPpq)
    {
        t.ppqPos = t.cycleStartPpq + std::fmod (t.ppqPos - t.cycleStartPpq, loopLength);
        if (t.tempo > 0.0)
            t.samplePos = std::round (t.ppqPos * 60.0 / t.tempo * sampleRate);
        transportChanged_ = true;
    }
}

// Returns nullptr while timeInfoAvailable is off. Otherwise it fills the calling thread's record,
// setting each optional field only together with its valid flag. The pointer stays valid until the
// same thread calls again.
VstTimeInfo* HostContext::timeInfo()
{
    // Per thread, so a plug-in's GUI and audio threads don't share one record.
    thread_local VstTimeInfo info;
    std::lock_guard<std::mutex> lock (mutex_);
    const Transport& t = transport_;
    if (! t.timeInfoAvailable)
        return nullptr;

    // Cleared on every call so that fields whose flags are now off don't keep values from an
    // earlier call.
    std::memset (&info, 0, sizeof (info));
    info.samplePos = t.samplePos;
    info.sampleRate = sampleRate;
    info.nanoSeconds = static_cast<double> (
        std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
            .count());
    info.flags = kVstNanosValid;
    if (t.ppqValid)
    {
        info.ppqPos = t.ppqPos;
        info.flags |= kVstPpqPosValid;
    }
    if (t.tempoValid)
    {
        info.tempo = t.tempo;
        info.flags |= kVstTempoValid;
    }
    if (t.barsValid)
    {
        info.barStartPos = t.barStartPpq();
        info.flags |= kVstBarsValid;
    }
    if (t.timeSigValid)
    {
        info.timeSigNumerator = t.timeSigNumerator;
        info.timeSigDenominator = t.timeSigDenominator;
        info.flags |= kVstTimeSigValid;
    }
    if (t.looping)
    {
        info.cycleStartPos = t.cycleStartPpq;
        info.cycleEndPos = t.cycleEndPpq;
        info.flags |= kVstTransportCycleActive | kVstCyclePosValid;
    }
    if (t.playing)
        info.flags |= kVstTransportPlaying;
    if (t.recording)
        info.flags |= kVstTransportRecording;
    // The changed flag is handed out once and then cleared, so only the first caller after a
    // setTransport or a loop wrap sees it.
    if (transportChanged_)
    {
        info.flags |= kVstTransportChanged;
        transportChanged_ = false;
    }
    return &info;
}

} // namespace bzf::host
