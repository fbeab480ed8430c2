#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

class MainAudioProcessor;

// The plug-in window: fixed size, 546 pixels high.
class MainAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit MainAudioProcessorEditor (MainAudioProcessor& p);
    ~MainAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    static constexpr int windowHeight = 546;
    static constexpr int narrowWidth = 266;

private:
    MainAudioProcessor& mainProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAudioProcessorEditor)
};
