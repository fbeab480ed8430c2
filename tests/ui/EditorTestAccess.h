// The editor's columns and its own controls by role, for tests that work
// them as a user would.
#pragma once

#include "ui/MainAudioProcessorEditor.h"

// Holds a reference to the editor and hands out its members by role. It must not outlive the
// editor it was built on.
struct EditorTestAccess
{
    explicit EditorTestAccess (MainAudioProcessorEditor& e) : editor (e) {}

    juce::Component& mainPanel() { return editor.mainPanel; }
    FilterColumn& highpass() { return editor.highpass; }
    FilterColumn& lowpass() { return editor.lowpass; }
    // Dereferences the k-th LFO column pointer without a range check, so callers must pass 0 to 5.
    LfoColumn& lfo (int k) { return *editor.lfoColumns[k]; }
    StepsColumn& steps() { return editor.steps; }
    FrequencerColumn& frequencer() { return editor.frequencer; }

    juce::Label& linkCaption() { return editor.linkCaption; }
    juce::ToggleButton& linkToggle() { return editor.linkToggle; }
    juce::Label& showLfosCaption() { return editor.showLfosCaption; }
    juce::ToggleButton& showLfosToggle() { return editor.showLfosToggle; }
    juce::Label& frequencerCaption() { return editor.frequencerCaption; }
    juce::ToggleButton& frequencerToggle() { return editor.frequencerToggle; }
    juce::Label& ladderCaption() { return editor.ladderCaption; }
    juce::ToggleButton& ladderToggle() { return editor.ladderToggle; }
    PresetBar& presetBar() { return editor.presetBar; }
    juce::ComboBox& oversamplingBox() { return editor.oversamplingBox; }

    MainAudioProcessorEditor& editor;
};
