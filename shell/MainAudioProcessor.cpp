#include "shell/MainAudioProcessor.h"

#include "shell/ProductInfo.h"
#include "ui/MainAudioProcessorEditor.h"

MainAudioProcessor::MainAudioProcessor()
    : AudioProcessorBrantix (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    createParameters (*this);

    // The four glide targets are watched per frame; the engine ignores the
    // link switch, the inertia, the offset unit and the random amounts.
    const juce::AudioProcessorParameter* notRead[] { hpFreq, lpFreq, hpReso, lpReso, link,
                                                     inertia, seqUnit, seqRandomHp, seqRandomLp };
    for (auto* parameter : getParameters())
        if (std::find (std::begin (notRead), std::end (notRead), parameter) == std::end (notRead))
            parameter->addListener (&refreshOnChange);

    requestRefresh();
}

MainAudioProcessor::~MainAudioProcessor()
{
    for (auto* parameter : getParameters())
        parameter->removeListener (&refreshOnChange);
}

const juce::String MainAudioProcessor::getName() const
{
    return brantix::productName;
}

// The engine reads the rate itself at its next refresh; nothing else to prepare.
void MainAudioProcessor::prepareToPlay (double, int)
{
    requestRefresh();
}

// A loaded document writes the parameters without notifying anyone.
void MainAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    AudioProcessorBrantix::setStateInformation (data, sizeInBytes);
    modulationSettingsChanged.store (true, std::memory_order_release);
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

brantix::EngineDisplay MainAudioProcessor::getDisplay() const noexcept
{
    brantix::EngineDisplay display;
    for (size_t k = 0; k < (size_t) numLfos; ++k)
        display.lfoOutputs[k] = lfos[k].peekOutput();

    double rate = getSampleRate();
    if (! brantix::isPlausibleRate (rate))
        rate = engineSampleRate.load (std::memory_order_relaxed);
    const bool recent = (double) samplesSinceReset.load (std::memory_order_relaxed)
                        < oversamplingFactor * rate * (double) 0.2f;
    for (size_t r = 0; r < (size_t) numSteps; ++r)
        display.stepLamps[r] = recent && stepActive[r];

    display.busy = refreshRequested.load (std::memory_order_relaxed);
    return display;
}

void MainAudioProcessor::request (const brantix::EditorRequest& editorRequest) noexcept
{
    if (editorRequest.restartLfo >= 0 && editorRequest.restartLfo < numLfos)
        lfoRestarts.fetch_or (1u << editorRequest.restartLfo, std::memory_order_relaxed);
    requestRefresh();
}

juce::AudioProcessorEditor* MainAudioProcessor::createEditor()
{
    return new MainAudioProcessorEditor (*this);
}


// The framework's plug-in factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MainAudioProcessor();
}
