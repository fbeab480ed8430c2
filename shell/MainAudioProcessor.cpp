#include "shell/MainAudioProcessor.h"

#include "engine/TailLength.h"
#include "shell/ProductInfo.h"
#include "ui/MainAudioProcessorEditor.h"

namespace
{
// Builds the parameters before the feed that listens to them.
brantix::ParameterSet& created (brantix::ParameterSet& set, juce::AudioProcessor& processor)
{
    set.createParameters (processor);
    return set;
}
} // namespace

MainAudioProcessor::MainAudioProcessor()
    : AudioProcessorBrantix (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      feed (created (*this, *this), *this, engine)
{
}

MainAudioProcessor::~MainAudioProcessor() = default;

const juce::String MainAudioProcessor::getName() const
{
    return brantix::productName;
}

// The engine reads the rate itself at its next update; the base prepares the
// oversamplers and takes the host's bypass state at once. Playback starts
// afresh: the glides start at their settings instead of sweeping there.
void MainAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    AudioProcessorBrantix::prepareToPlay (sampleRate, maximumBlockSize);
    engine.startGlidesAtTargets();
}

// A loaded document writes the parameters without notifying anyone.
void MainAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    AudioProcessorBrantix::setStateInformation (data, sizeInBytes);
    feed.reloadAll();
    requestRefresh();
}

void MainAudioProcessor::beginBlock (juce::AudioBuffer<float>&, int framesToProcess)
{
    brantix::BlockContext context;
    context.hostRate = getSampleRate();
    context.oversampling = oversamplingFactor;
    auto& report = context.transport;
    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            report.answered = true;
            report.playing = position->getIsPlaying();
            report.bpm = position->getBpm().orFallback (120.0);
            report.ppq = position->getPpqPosition().orFallback (0.0);
            if (const auto signature = position->getTimeSignature())
            {
                report.numerator = signature->numerator;
                report.denominator = signature->denominator;
            }
        }
    }
    engine.beginBlock (context, framesToProcess);
}

void MainAudioProcessor::processFrames (float* const* channels, int numFrames, int ins, int outs)
{
    if (outs >= 2 && ins >= 2)
    {
        engine.run (channels[0], channels[1], numFrames);
        return;
    }

    // Mono input: both lanes carry the left channel, so both outputs are the left one.
    engine.run (channels[0], nullptr, numFrames);
    if (outs >= 2)
        std::copy (channels[0], channels[0] + numFrames, channels[1]);
}

void MainAudioProcessor::setCurrentProgram (int)
{
    requestRefresh();
}

const juce::String MainAudioProcessor::getProgramName (int)
{
    // The one program is the current settings: named after the preset they
    // came from, so that no host lists a nameless program.
    const auto preset = currentPresetName();
    return preset.isNotEmpty() ? preset : juce::String ("Default");
}

void MainAudioProcessor::loadPreset (const juce::String& name, const juce::MemoryBlock& state)
{
    // The editor's zoom and the oversampling are the user's, not the preset's.
    const char* const viewAttributes[] { MainAudioProcessorEditor::zoomAttribute };
    std::vector<std::pair<juce::String, juce::String>> view;
    for (const auto* key : viewAttributes)
        view.emplace_back (key, getSetting (key));
    const int oversampling = getOversampling();

    const auto& parameters = getParameters();
    for (auto* parameter : parameters)
        parameter->beginChangeGesture();

    setStateInformation (state.getData(), (int) state.getSize());
    setSetting (presetAttribute, name);
    for (const auto& [key, value] : view)
        if (value.isNotEmpty())
            setSetting (key, value);
    if (getOversampling() != oversampling)
        setOversampling (oversampling);

    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getValue());
    for (auto* parameter : parameters)
        parameter->endChangeGesture();
}

juce::MemoryBlock MainAudioProcessor::stateAsPreset (const juce::String& name)
{
    setSetting (presetAttribute, name);
    juce::MemoryBlock state;
    getStateInformation (state);
    return state;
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
    return engine.display();
}

void MainAudioProcessor::request (const EditorRequest& editorRequest) noexcept
{
    engine.requestLfoRestart (editorRequest.restartLfo);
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

double MainAudioProcessor::getTailLengthSeconds() const
{
    // Before the host gives a rate, the common one: the bound hardly depends on it.
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    return brantix::tailSeconds (feed.snapshot(), rate);
}
