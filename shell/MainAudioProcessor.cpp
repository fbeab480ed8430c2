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
      feed (created (*this, *this), *this, [this] { requestRefresh(); })
{
    requestRefresh();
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

// A loaded document writes the parameters without notifying anyone.
void MainAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    AudioProcessorBrantix::setStateInformation (data, sizeInBytes);
    feed.reloadAll();
    requestRefresh();
}

void MainAudioProcessor::beginBlock (juce::AudioBuffer<float>&, int framesToProcess)
{
    brantix::TransportReport report;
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

    double rate = getSampleRate();
    if (! brantix::isPlausibleRate (rate))
        rate = engineSampleRate.load (std::memory_order_relaxed);

    engine.beginBlock (framesToProcess, report, (double) oversamplingFactor * rate);
}

void MainAudioProcessor::updateEngine()
{
    // Implausible host rates keep the last good one.
    const double hostRate = getSampleRate();
    if (brantix::isPlausibleRate (hostRate))
        engineSampleRate.store (hostRate, std::memory_order_relaxed);
    engine.prepare ((double) oversamplingFactor * engineSampleRate.load (std::memory_order_relaxed));

    // Every setting is read again after a change and at every periodic
    // refresh, which also catches writes nobody announced.
    const bool periodic = samplesSinceRefresh == 0;
    if (periodic)
        feed.reloadAll();
    const bool all = periodic || feed.takeSettingsChange();

    if (engine.update (feed.valuesForUpdate (all), all))
        requestRefresh();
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
    // The editor's zoom is the user's, not the preset's.
    const char* const viewAttributes[] { MainAudioProcessorEditor::zoomAttribute };
    std::vector<std::pair<juce::String, juce::String>> view;
    for (const auto* key : viewAttributes)
        view.emplace_back (key, getSetting (key));

    const auto& parameters = getParameters();
    for (auto* parameter : parameters)
        parameter->beginChangeGesture();

    setStateInformation (state.getData(), (int) state.getSize());
    setSetting (presetAttribute, name);
    for (const auto& [key, value] : view)
        if (value.isNotEmpty())
            setSetting (key, value);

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
    auto display = engine.display();

    double rate = getSampleRate();
    if (! brantix::isPlausibleRate (rate))
        rate = engineSampleRate.load (std::memory_order_relaxed);
    const bool recent = (double) samplesSinceReset.load (std::memory_order_relaxed)
                        < oversamplingFactor * rate * (double) 0.2f;
    for (size_t r = 0; r < (size_t) brantix::numSteps; ++r)
        display.stepLamps[r] = recent && display.stepLamps[r];

    display.busy = refreshRequested.load (std::memory_order_relaxed);
    return display;
}

void MainAudioProcessor::request (const brantix::EditorRequest& editorRequest) noexcept
{
    engine.requestLfoRestart (editorRequest.restartLfo);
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

double MainAudioProcessor::getTailLengthSeconds() const
{
    // Before the host gives a rate, the common one: the bound hardly depends on it.
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    return brantix::tailSeconds (feed.snapshot(), rate);
}
