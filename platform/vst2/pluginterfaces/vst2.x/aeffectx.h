// Brantix Zephrin Filter - VST 2.4 plug-in interface, 2.x extensions.
// Copyright (C) 2026 Brantix. Licensed under the GNU GPL v3 or later.
//
// Extended opcodes, events, time information, pins and speaker arrangements.
// Self-contained like aeffect.h, which it needs first.

#ifndef BRANTIX_VST2_AEFFECTX_H
#define BRANTIX_VST2_AEFFECTX_H

#ifndef BRANTIX_VST2_AEFFECT_H
 #include "aeffect.h"
#endif

#if defined(_WIN32) && !defined(_WIN64)
 #pragma pack(push, 8)
#endif

//------------------------------------------------------------------------------ events
enum VstEventTypes
{
    kVstMidiType  = 1,
    kVstSysExType = 6
};

// Common head of every event record: type, byteSize, deltaFrames and flags sit at the same offsets
// in each, so a reader checks type before reading an entry as the fuller record.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;      // size of the event after this field and the next
    VstInt32 deltaFrames;   // position in the block
    VstInt32 flags;
    char data[16];
};

// The list runs past its declared end: a sender allocates room for numEvents pointers. On a 64-bit
// target events starts at offset 16 (4 bytes of count, 4 of padding, 8 reserved), so 10 events
// need 16 + 10 * 8 = 96 bytes.
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];    // really numEvents entries
};

struct VstMidiEvent
{
    // Six 32-bit fields and eight single bytes make 32 bytes, the same size as VstEvent.
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// On a 64-bit target this is larger than VstEvent: 20 bytes of integers, 4 of padding and three
// 8-byte fields, 48 bytes in all; the dump itself lives outside the record.
struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

//------------------------------------------------------------------------------ time
struct VstTimeInfo
{
    // Eight doubles then six 32-bit integers, 88 bytes with no padding, so both sides agree on
    // every offset.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;           // position in quarter notes
    double tempo;            // beats per minute
    double barStartPos;      // quarter-note position of the last bar start
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate; // VstSmpteFrameRate
    VstInt32 samplesToNextClock;
    // A host need not fill every field; the Valid bits in flags mark which optional ones it did,
    // so a reader tests the matching bit first.
    VstInt32 flags;          // VstTimeInfoFlags
};

enum VstTimeInfoFlags
{
    // Bits 4 and 5 are unassigned, and flags combines several bits, so it is tested with a mask,
    // never compared for equality.
    kVstTransportChanged     = 1,
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    kVstAutomationWriting    = 1 << 6,
    kVstAutomationReading    = 1 << 7,
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15
};

enum VstSmpteFrameRate
{
    // Codes 8 and 9 have no name here, so a switch over smpteFrameRate needs a default case.
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

//------------------------------------------------------------------------------ opcodes
// Plug-in-to-host opcodes added by 2.x; they continue the 1.0 list.
enum AudioMasterOpcodesX
{
    // audioMasterPinConnected is 4, so this list starts at 6 and leaves 5 unused;
    // audioMasterGetTime is 7 and audioMasterCanDo 37. The values cross the binary interface, so
    // inserting or moving a member would shift every later opcode.
    audioMasterWantMidi = audioMasterPinConnected + 2,
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt,
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,
    audioMasterGetOutputSpeakerArrangement,
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow,
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,
    audioMasterEndEdit,
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,
    audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement
};

// Host-to-plug-in opcodes added by 2.x; they continue the 1.0 list.
enum AEffectXOpcodes
{
    // effSetChunk is 24, so this list starts at 25, the same value as effNumOpcodes: that constant
    // counts only the 1.0 opcodes and bounds nothing a dispatcher receives. Later values follow by
    // one, e.g. effCanDo 51 and effGetNumMidiOutputChannels 79.
    effProcessEvents = effSetChunk + 1,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels
};

enum VstProcessPrecision
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64
};

enum VstPlugCategory
{
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    kPlugCategMaxCount
};

//------------------------------------------------------------------------------ editor
struct ERect
{
    // Edges, not origin and size: a 400 by 300 editor at the origin is top 0, left 0, bottom 300,
    // right 400, and width is right - left. The 16-bit fields hold at most 32767.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

//------------------------------------------------------------------------------ pins and speakers
enum Vst2StringConstants
{
    // Array lengths for the records below; a string written into one must fit its count, e.g. at
    // most 8 bytes into a shortLabel.
    kVstMaxNameLen       = 64,
    kVstMaxLabelLen      = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen   = 100
};

enum VstPinPropertiesFlags
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

struct VstPinProperties
{
    // Only chars and 32-bit integers, so the record is 128 bytes (64 + 4 + 4 + 8 + 48) with no
    // padding.
    char label[kVstMaxLabelLen];
    VstInt32 flags;                 // VstPinPropertiesFlags
    VstInt32 arrangementType;       // VstSpeakerArrangementType
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// What effGetParameterProperties tells a host about a parameter (ptr points
// to one, index is the parameter); the plug-in answers 1 when it filled it.
enum VstParameterFlags
{
    // Each flag marks a group of VstParameterProperties fields as filled in, e.g.
    // kVstParameterUsesIntegerMinMax for minInteger and maxInteger.
    kVstParameterIsSwitch                = 1 << 0,
    kVstParameterUsesIntegerMinMax       = 1 << 1,
    kVstParameterUsesFloatStep           = 1 << 2,
    kVstParameterUsesIntStep             = 1 << 3,
    kVstParameterSupportsDisplayIndex    = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp                 = 1 << 6
};

struct VstParameterProperties
{
    // 152 bytes with no padding: 12 of floats, 64 of label, 20 of integers, 8 of shortLabel, 8 of
    // 16-bit fields, 24 of categoryLabel and 16 spare.
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;                 // VstParameterFlags
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

enum VstSpeakerType
{
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerM = 0,
    kSpeakerL,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    // kSpeakerCs repeats kSpeakerS (9), so a switch cannot list both; kSpeakerSl continues at 10
    // and kSpeakerLfe2 ends at 19.
    kSpeakerCs = kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2
};

enum VstSpeakerArrangementType
{
    // The two negative types lie outside the count: kNumSpeakerArr (29) covers only
    // kSpeakerArrMono to kSpeakerArr102, so a table indexed by type handles -1 and -2 apart.
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    kNumSpeakerArr
};

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;                  // VstSpeakerType
    char future[28];
};

// Eight speakers are held inline; arrangements with more channels are
// allocated larger and run past the end of this record.
struct VstSpeakerArrangement
{
    // Each speaker record is 112 bytes, so this one is 8 + 8 * 112 = 904; N channels above eight
    // need 8 + N * 112, e.g. 1128 bytes for 10.
    VstInt32 type;                  // VstSpeakerArrangementType
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

#if defined(_WIN32) && !defined(_WIN64)
 #pragma pack(pop)
#endif

#endif
