#include "shell/MainAudioProcessor.h"

#include "shell/ProductInfo.h"
#include "ui/MainAudioProcessorEditor.h"

MainAudioProcessor::MainAudioProcessor()
    : AudioProcessorBrantix (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    createParameters (*this);
}

MainAudioProcessor::~MainAudioProcessor() = default;

const juce::String MainAudioProcessor::getName() const
{
    return brantix::productName;
}

// The engine reads the rate itself at its next refresh; nothing else to prepare.
void MainAudioProcessor::prepareToPlay (double, int)
{
    requestRefresh();
}

void MainAudioProcessor::setCurrentProgram (int)
{
    requestRefresh();
}

const juce::String MainAudioProcessor::getProgramName (int)
{
    return {};
}

bool MainAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessorEditor* MainAudioProcessor::createEditor()
{
    return new MainAudioProcessorEditor (*this);
}

void MainAudioProcessor::updateEngine() {}

juce::StereoSample MainAudioProcessor::processStereoSample (juce::StereoSample input)
{
    return input;
}

// The framework's plug-in factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MainAudioProcessor();
}
