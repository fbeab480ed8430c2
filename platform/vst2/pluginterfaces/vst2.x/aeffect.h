// Brantix Zephrin Filter - VST 2.4 plug-in interface, core declarations.
// Copyright (C) 2026 Brantix. Licensed under the GNU GPL v3 or later.
//
// Our own description of the VST 2.4 binary interface: the effect record, the
// dispatcher opcodes and the flags, with the layout that hosts and plug-ins
// agree on. Only what our plug-in wrapper and our host use is declared.
//
// The framework includes this file inside a namespace, so it must stay
// self-contained: no system headers, plain enums, and kVstVersion /
// VSTCALLBACK as macros.

#ifndef BRANTIX_VST2_AEFFECT_H
#define BRANTIX_VST2_AEFFECT_H

#if defined(_WIN32) && !defined(__GNUC__)
 #define VSTCALLBACK __cdecl
#elif defined(_WIN32) && !defined(_WIN64)
 #define VSTCALLBACK __attribute__((cdecl))
#else
 // x86-64 has a single calling convention per platform.
 #define VSTCALLBACK
#endif

#define kVstVersion 2400

// Fixed-size integer types without <cstdint>.
typedef short VstInt16;
typedef int VstInt32;
typedef long long VstInt64;
#if defined(__INTPTR_TYPE__)
typedef __INTPTR_TYPE__ VstIntPtr;
#elif defined(_WIN64)
typedef long long VstIntPtr;
#else
typedef long VstIntPtr;
#endif

// The records below use the platform's natural alignment on 64-bit targets.
#if defined(_WIN32) && !defined(_WIN64)
 #pragma pack(push, 8)
#endif

struct AEffect;

typedef VstIntPtr (VSTCALLBACK* audioMasterCallback) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr (VSTCALLBACK* AEffectDispatcherProc) (AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                        VstIntPtr value, void* ptr, float opt);
typedef void (VSTCALLBACK* AEffectProcessProc) (AEffect* effect, float** inputs, float** outputs,
                                                VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectProcessDoubleProc) (AEffect* effect, double** inputs, double** outputs,
                                                      VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectSetParameterProc) (AEffect* effect, VstInt32 index, float parameter);
typedef float (VSTCALLBACK* AEffectGetParameterProc) (AEffect* effect, VstInt32 index);

// 'VstP'
#define kEffectMagic 0x56737450

// The record a plug-in hands to its host (192 bytes on 64-bit targets).
struct AEffect
{
    VstInt32 magic;                                  // kEffectMagic
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;                      // accumulating process, long obsolete
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;                                  // VstAEffectFlags
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;                           // latency in samples
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;                                    // the plug-in's own object
    void* user;                                      // free for the host
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum VstAEffectFlags
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsHasClip            = 1 << 1,
    effFlagsHasVu              = 1 << 2,
    effFlagsCanMono            = 1 << 3,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsExtIsAsync         = 1 << 10,
    effFlagsExtHasBuffer       = 1 << 11,
    effFlagsCanDoubleReplacing = 1 << 12
};

// Host-to-plug-in opcodes of the 1.0 interface.
enum AEffectOpcodes
{
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effNumOpcodes
};

// Plug-in-to-host opcodes of the 1.0 interface.
enum AudioMasterOpcodes
{
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected
};

enum VstStringConstants
{
    kVstMaxProgNameLen   = 24,
    kVstMaxParamStrLen   = 8,
    kVstMaxVendorStrLen  = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

#if defined(_WIN32) && !defined(_WIN64)
 #pragma pack(pop)
#endif

#endif
