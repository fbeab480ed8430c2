// Pins and speaker arrangements: what the host builds and what it asks the
// plug-in for.

#include <algorithm>
#include <cstring>

#include "VstString.h"
#include "bzf/host/Plugin.h"

namespace bzf::host
{

VstSpeakerArrangement makeSpeakerArrangement (int channels)
{
    // Zeroing first leaves every unused speaker and field at zero.
    VstSpeakerArrangement a;
    std::memset (&a, 0, sizeof (a));
    // Zero or negative counts become mono, and anything above 2 becomes stereo.
    channels = std::clamp (channels, 1, 2);
    a.type = channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    a.numChannels = channels;
    if (channels == 1)
    {
        a.speakers[0].type = kSpeakerM;
        copyString (a.speakers[0].name, "M", kVstMaxNameLen);
    }
    else
    {
        a.speakers[0].type = kSpeakerL;
        a.speakers[0].azimuth = -0.5235988f; // -30 degrees
        copyString (a.speakers[0].name, "L", kVstMaxNameLen);
        a.speakers[1].type = kSpeakerR;
        // Azimuths are in radians, with the right speaker mirroring the left.
        a.speakers[1].azimuth = 0.5235988f;
        copyString (a.speakers[1].name, "R", kVstMaxNameLen);
    }
    return a;
}

std::optional<VstPinProperties> Plugin::inputProperties (int index)
{
    VstPinProperties p;
    std::memset (&p, 0, sizeof (p));
    // The zeroed record is handed over, and a zero return means the plug-in has no data for that
    // pin.
    if (dispatch (effGetInputProperties, index, 0, &p) == 0)
        return std::nullopt;
    // Forcing the last byte to zero keeps later string reads inside the label arrays.
    p.label[sizeof (p.label) - 1] = '\0';
    p.shortLabel[sizeof (p.shortLabel) - 1] = '\0';
    return p;
}

std::optional<VstPinProperties> Plugin::outputProperties (int index)
{
    VstPinProperties p;
    std::memset (&p, 0, sizeof (p));
    if (dispatch (effGetOutputProperties, index, 0, &p) == 0)
        return std::nullopt;
    p.label[sizeof (p.label) - 1] = '\0';
    p.shortLabel[sizeof (p.shortLabel) - 1] = '\0';
    return p;
}

bool Plugin::speakerArrangement (VstSpeakerArrangement& in, VstSpeakerArrangement& out)
{
    VstSpeakerArrangement* pluginIn = nullptr;
    VstSpeakerArrangement* pluginOut = nullptr;
    // The plug-in reports through two pointer-to-pointer arguments, the input one passed in the
    // value slot, and the records stay owned by the plug-in.
    dispatch (effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (&pluginIn), &pluginOut);
    // The return value is not reliable across plug-ins; the pointers are.
    if (pluginIn == nullptr || pluginOut == nullptr)
        return false;
    auto copy = [] (VstSpeakerArrangement& dest, const VstSpeakerArrangement& src) {
        std::memset (&dest, 0, sizeof (dest));
        dest.type = src.type;
        dest.numChannels = src.numChannels;
        // Only 8 speaker entries fit, so a source with 10 channels copies 8 speakers while
        // numChannels still reads 10.
        const int n = std::clamp (src.numChannels, 0, 8);
        for (int i = 0; i < n; ++i)
            dest.speakers[i] = src.speakers[i];
    };
    copy (in, *pluginIn);
    copy (out, *pluginOut);
    return true;
}

bool Plugin::setSpeakerArrangement (const VstSpeakerArrangement& in, const VstSpeakerArrangement& out)
{
    // Copies give the plug-in writable records without touching the caller's; a nonzero return
    // counts as accepted.
    VstSpeakerArrangement inCopy = in;
    VstSpeakerArrangement outCopy = out;
    return dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (&inCopy), &outCopy) != 0;
}

} // namespace bzf::host
