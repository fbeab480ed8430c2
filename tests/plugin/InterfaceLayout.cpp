// The binary layout of our VST 2.4 interface layer, as hosts and plug-ins on
// 64-bit targets lay it out. A mismatch breaks the build of the tests.

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cstddef>

// Every offset and size below assumes 8-byte pointers; on another target the build stops here with
// a clear message, not at a confusing offset further down.
static_assert (sizeof (void*) == 8, "the layout below is that of 64-bit targets");

static_assert (sizeof (AEffect) == 192);
// The dispatcher pointer starts at 8, so everything before it fits in the first pointer-aligned 8
// bytes.
static_assert (offsetof (AEffect, dispatcher) == 8);
static_assert (offsetof (AEffect, numPrograms) == 40);
static_assert (offsetof (AEffect, flags) == 56);
static_assert (offsetof (AEffect, resvd1) == 64);
static_assert (offsetof (AEffect, initialDelay) == 80);
static_assert (offsetof (AEffect, ioRatio) == 92);
// object must stay 8-aligned at 96 even though the int fields before it end at an odd multiple of
// 4.
static_assert (offsetof (AEffect, object) == 96);
static_assert (offsetof (AEffect, uniqueID) == 112);
static_assert (offsetof (AEffect, version) == 116);
static_assert (offsetof (AEffect, processReplacing) == 120);
static_assert (offsetof (AEffect, processDoubleReplacing) == 128);

// The time record's size and its three offsets, on which the host and the plug-in both read the
// position, time signature and validity flags.
static_assert (sizeof (VstTimeInfo) == 88);
static_assert (offsetof (VstTimeInfo, ppqPos) == 24);
static_assert (offsetof (VstTimeInfo, timeSigNumerator) == 64);
static_assert (offsetof (VstTimeInfo, flags) == 84);

static_assert (sizeof (VstEvent) == 32);
static_assert (sizeof (VstEvents) == 32);
static_assert (sizeof (VstMidiEvent) == 32);
static_assert (sizeof (VstMidiSysexEvent) == 48);
static_assert (sizeof (ERect) == 8);
static_assert (sizeof (VstPinProperties) == 128);

// Eight speakers inline: the plug-in wrapper sizes its buffers on that.
static_assert (sizeof (VstSpeakerProperties) == 112);
static_assert (offsetof (VstSpeakerProperties, type) == 80);
static_assert (offsetof (VstSpeakerArrangement, speakers) == 8);
// The arrangement is an 8-byte header followed by eight inline speaker records of 112 bytes each:
// 8 + 896 = 904 bytes.
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112);

// Opcode values that the two sides must agree on.
static_assert (effGetChunk == 23 && effProcessEvents == 25 && effGetPlugCategory == 35);
static_assert (effSetSpeakerArrangement == 42 && effSetBypass == 44 && effGetEffectName == 45);
static_assert (effCanDo == 51 && effGetTailSize == 52 && effGetVstVersion == 58);
static_assert (effGetSpeakerArrangement == 69 && effGetNumMidiOutputChannels == 79);
static_assert (audioMasterWantMidi == 6 && audioMasterGetTime == 7 && audioMasterIOChanged == 13);
static_assert (audioMasterSizeWindow == 15 && audioMasterGetCurrentProcessLevel == 23);
static_assert (audioMasterCanDo == 37 && audioMasterUpdateDisplay == 42 && audioMasterEndEdit == 44);
// 2400 is also the value the module identity test expects from vstVersion().
static_assert (kVstVersion == 2400);
static_assert (kPlugCategEffect == 1 && kPlugCategShell == 10);
static_assert (kSpeakerArrStereo == 1 && kSpeakerArr51 == 15 && kSpeakerArr102 == 28);
// These two bits say whether the time record's musical position and time signature may be read.
static_assert (kVstPpqPosValid == 512 && kVstTimeSigValid == 8192);
