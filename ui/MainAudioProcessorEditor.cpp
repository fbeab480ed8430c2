#include "ui/MainAudioProcessorEditor.h"

#include "shell/MainAudioProcessor.h"

MainAudioProcessorEditor::MainAudioProcessorEditor (MainAudioProcessor& p)
    : AudioProcessorEditor (p), mainProcessor (p)
{
    setResizable (false, false);
    setSize (narrowWidth, windowHeight);
}

MainAudioProcessorEditor::~MainAudioProcessorEditor() = default;

void MainAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2b2b2b));
}
