#include "ui/MainAudioProcessorEditor.h"

#include "shell/MainAudioProcessor.h"
#include "shell/ProductInfo.h"

#include <cmath>

namespace
{
using Param = juce::AudioParameterFloatBrantix;

// The value-arc colours of the frequency, mode and LFO rate knobs, and of the resonance knobs.
const BrantixLookAndFeel::ColourStops cyanStops { { 1.0f, juce::Colour (0xff30c0c0) } };
const BrantixLookAndFeel::ColourStops resonanceStops { { 0.5f, juce::Colour (0xff60b030) },
                                                       { 0.8f, juce::Colour (0xffffd820) },
                                                       { 1.0f, juce::Colour (0xffff4000) } };

juce::AudioProcessorParameter& base (juce::AudioProcessorParameter* p)
{
    return *p;
}

bool isAwayFromDefault (Param* p)
{
    return std::abs (base (p).getValue() - p->defaultValue) > 0.01f;
}

void setCaption (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds,
                 juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setBounds (bounds);
    label.setJustificationType (justification);
}
} // namespace

MainAudioProcessorEditor::MainAudioProcessorEditor (MainAudioProcessor& p)
    : AudioProcessorEditor (p), mainProcessor (p)
{
    setResizable (false, false);

    // Chooses the view from the parameters and makes the window its height.
    updateLayout();

    const int pitch = panelGap + (int) columnWidth;
    mainPanel.setBounds (panelGap, 37, (int) ((panelGap + columnWidth) * 6 + 246), panelHeight + 2);

    buildFilterColumn (highpassPanel, highpass, 0, "HIGHPASS");
    buildFilterColumn (lowpassPanel, lowpass, pitch, "LOWPASS");

    const std::pair<ParameterSlider*, juce::Component*> knobs[] {
        { &highpass.frequencyKnob, &highpassPanel }, { &lowpass.frequencyKnob, &lowpassPanel },
        { &highpass.resonanceKnob, &highpassPanel }, { &lowpass.resonanceKnob, &lowpassPanel },
        { &highpass.modeKnob, &highpassPanel },      { &lowpass.modeKnob, &lowpassPanel },
    };
    Param* const knobParameters[] { p.hpFreq, p.lpFreq, p.hpReso, p.lpReso, p.hpMode, p.lpMode };
    const int halfColumn = (int) (columnWidth * 0.5f);

    for (size_t i = 0; i < std::size (knobs); ++i)
    {
        auto& [knob, column] = knobs[i];
        const int row = (int) (i / 2);
        knob->setBounds ((int) (columnWidth * 0.5 - halfColumn), (int) (100.0 + 150.0 * row - halfColumn),
                         (int) columnWidth, (int) columnWidth);
        knob->setParameter (knobParameters[i]);
        knob->addListener (this);
        column->addAndMakeVisible (*knob);
    }

    setCaption (linkCaption, "Link", { 96, 79, 50, headerHeight }, juce::Justification::centred);
    mainPanel.addAndMakeVisible (linkCaption);
    linkToggle.setBounds (109, 95, 21, 21);
    linkToggle.addListener (this);
    mainPanel.addAndMakeVisible (linkToggle);

    // The bottom row: text-less toggles with plain captions beside them.
    const int bottomY = getHeight() - panelGap - headerHeight;
    const std::pair<juce::Label*, juce::ToggleButton*> bottomRow[] {
        { &showLfosCaption, &showLfosToggle },
        { &frequencerCaption, &frequencerToggle },
        { &ladderCaption, &ladderToggle },
    };
    const char* const bottomTexts[] { "Show LFOs", "Frequencer", "Ladder" };

    for (int i = 0; i < 3; ++i)
    {
        auto& [caption, toggle] = bottomRow[i];
        const int x = (int) (i * (columnWidth + panelGap));
        setCaption (*caption, bottomTexts[i], { panelGap + 22 + x, bottomY, 90, 21 },
                    juce::Justification::centredLeft);
        addAndMakeVisible (*caption);
        toggle->setBounds (panelGap - 3 + x, bottomY, 21, 21);
        toggle->addListener (this);
        addAndMakeVisible (*toggle);
    }

    for (auto* knob : { &highpass.frequencyKnob, &lowpass.frequencyKnob, &highpass.modeKnob, &lowpass.modeKnob })
        lookAndFeel.setSliderColours (knob, cyanStops);
    for (auto* knob : { &highpass.resonanceKnob, &lowpass.resonanceKnob })
        lookAndFeel.setSliderColours (knob, resonanceStops);

    // The LFO and Frequencer columns: their places and backgrounds.
    for (size_t k = 0; k < lfoPanels.size(); ++k)
    {
        lfoPanels[k].setBounds (pitch * (int) (k + 2), 0, (int) columnWidth, panelHeight);
        addBackground (lfoPanels[k], sideBackgrounds[k]);
        mainPanel.addAndMakeVisible (lfoPanels[k]);
    }

    stepsPanel.setBounds (pitch * 2, 0, (int) columnWidth, panelHeight);
    frequencerPanel.setBounds (pitch * 3, 0, (int) columnWidth, panelHeight);
    addBackground (stepsPanel, sideBackgrounds[6]);
    addBackground (frequencerPanel, sideBackgrounds[7]);
    mainPanel.addAndMakeVisible (stepsPanel);
    mainPanel.addAndMakeVisible (frequencerPanel);
    addAndMakeVisible (mainPanel);

    setLookAndFeel (&lookAndFeel);

    updateLayout();
    // The controls show the parameters from the first paint on, not only after the first tick.
    refreshControls();
    startTimer (timerIntervalMs);
}

MainAudioProcessorEditor::~MainAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
    stopTimer();
    endGestures();
}

void MainAudioProcessorEditor::addBackground (juce::Component& panel, juce::DrawableRectangle& background)
{
    background.setRectangle (juce::Rectangle<float> (0.0f, 0.0f, columnWidth, (float) panelHeight));
    background.setCornerSize ({ cornerRadius, cornerRadius });
    background.setFill (juce::Colour (0xff303030));
    background.setStrokeThickness (0.0f);
    panel.addAndMakeVisible (background);
}

void MainAudioProcessorEditor::buildFilterColumn (juce::Component& panel, FilterControls& controls, int x,
                                                  const juce::String& title)
{
    panel.setBounds (x, 0, (int) columnWidth, panelHeight);
    addBackground (panel, controls.background);

    const int width = (int) columnWidth;
    const auto centred = juce::Justification::centred;
    setCaption (controls.title, title, { 0, panelGap / 2, width, headerHeight }, centred);
    setCaption (controls.frequencyCaption, "Frequency", { 0, panelGap + 5 + headerHeight, width, headerHeight },
                centred);
    setCaption (controls.resonanceCaption, "Resonance", { 0, panelGap + 172, width, headerHeight }, centred);
    setCaption (controls.modeCaption, "Mode", { 0, panelGap + 322, width, headerHeight }, centred);

    for (auto* caption : { &controls.title, &controls.frequencyCaption, &controls.resonanceCaption,
                           &controls.modeCaption })
        panel.addAndMakeVisible (*caption);

    mainPanel.addAndMakeVisible (panel);
}

void MainAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int width = getWidth();

    g.fillAll (juce::Colour (0xff404040));
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (0, 0, width, headerHeight + 5);

    g.setFont (13.5f);
    g.drawFittedText (juce::String::formatted ("version %d - ", brantix::productVersion) + webAddress, 7, 21,
                      width - 7, headerHeight, juce::Justification::centred, 1, 0.0f);

    g.setColour (juce::Colour (0xffa0a0a0));
    g.setFont ((float) (headerHeight + 4));
    g.drawFittedText ("Brantix's Zephrin Filter", 7, 2, width - 7, headerHeight, juce::Justification::centred, 1,
                      0.0f);
}

void MainAudioProcessorEditor::normaliseViewState()
{
    if (showLfos)
        showFrequencer = false;

    if (! firstLayout)
        return;

    firstLayout = false;

    bool lfosInUse = false;
    for (const auto* family : { &mainProcessor.lfoToHpFreq, &mainProcessor.lfoToLpFreq, &mainProcessor.lfoToHpReso,
                                &mainProcessor.lfoToLpReso, &mainProcessor.lfoToNextLfo })
        for (auto* p : *family)
            lfosInUse = lfosInUse || isAwayFromDefault (p);

    bool stepsInUse = false;
    for (const auto* family : { &mainProcessor.seqToHpFreq, &mainProcessor.seqToLpFreq })
        for (auto* p : *family)
            stepsInUse = stepsInUse || isAwayFromDefault (p);

    showLfos = lfosInUse;
    showFrequencer = ! lfosInUse && stepsInUse;
}

void MainAudioProcessorEditor::updateLayout()
{
    normaliseViewState();

    for (auto& panel : lfoPanels)
        panel.setVisible (showLfos);

    stepsPanel.setVisible (showFrequencer);
    frequencerPanel.setVisible (showFrequencer);

    const int width = showLfos         ? (int) ((panelGap + columnWidth) * 6 + 266)
                      : showFrequencer ? (int) (columnWidth + 266 + columnWidth + 2 * panelGap)
                                       : 266;
    setBounds (getX(), getY(), width, windowHeight);
}

void MainAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* knob = dynamic_cast<ParameterSlider*> (slider);
    if (knob == nullptr || knob->getParameter() == nullptr)
        return;

    const auto v = (float) knob->getValue();
    const bool following = ! linkGuard && linkToggle.getToggleState();

    // The difference to keep is the one the user saw before this change, so
    // the first movement after switching Link on is followed too.
    if (following && mainProcessor.linkOffset <= -90.0f)
        mainProcessor.linkOffset = (float) ((double) base (mainProcessor.lpFreq).getValue()
                                            - (double) base (mainProcessor.hpFreq).getValue());

    knob->getParameter()->setValueNotifyingHost (v);

    if (following)
    {
        linkGuard = true;

        if (knob == &highpass.frequencyKnob)
            mainProcessor.lpFreq->setValueNotifyingHost (v + mainProcessor.linkOffset);
        else if (knob == &lowpass.frequencyKnob)
            mainProcessor.hpFreq->setValueNotifyingHost (v - mainProcessor.linkOffset);

        linkGuard = false;
    }

    mainProcessor.requestRefresh();
}

void MainAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    auto* knob = dynamic_cast<ParameterSlider*> (slider);
    if (knob == nullptr || knob->getParameter() == nullptr)
        return;

    juce::AudioProcessorParameter* touched[] { knob->getParameter(), nullptr };

    if (linkToggle.getToggleState())
    {
        if (knob == &highpass.frequencyKnob)
            touched[1] = mainProcessor.lpFreq;
        else if (knob == &lowpass.frequencyKnob)
            touched[1] = mainProcessor.hpFreq;
    }

    for (auto* p : touched)
        if (p != nullptr && ! gestureParameters.contains (p))
        {
            gestureParameters.add (p);
            p->beginChangeGesture();
        }
}

void MainAudioProcessorEditor::sliderDragEnded (juce::Slider*)
{
    endGestures();
}

void MainAudioProcessorEditor::endGestures()
{
    for (auto* p : gestureParameters)
        p->endChangeGesture();

    gestureParameters.clear();
}

void MainAudioProcessorEditor::writeParameter (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

void MainAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    const bool on = button->getToggleState();

    if (button == &linkToggle)
    {
        writeParameter (*mainProcessor.link, on ? 1.0f : 0.0f);
        if (! on)
            mainProcessor.linkOffset = MainAudioProcessor::noLinkOffset;
    }
    else if (button == &showLfosToggle)
    {
        showFrequencer = false;
        showLfos = on;
        updateLayout();
    }
    else if (button == &frequencerToggle)
    {
        showLfos = false;
        showFrequencer = on;
        updateLayout();
    }
    else if (button == &ladderToggle)
    {
        // Index 1 of the filter type sits at 1/9; 0.1 rounds to it.
        writeParameter (*mainProcessor.filtMode, mainProcessor.filtMode->getChoiceIndex() == 1 ? 0.0f : 0.1f);
    }
}

void MainAudioProcessorEditor::refreshControls()
{
    for (auto* knob : { &highpass.frequencyKnob, &lowpass.frequencyKnob, &highpass.resonanceKnob,
                        &lowpass.resonanceKnob, &highpass.modeKnob, &lowpass.modeKnob })
        knob->setValue (base (knob->getParameter()).getValue(), juce::dontSendNotification);

    const bool linked = base (mainProcessor.link).getValue() >= 0.5f;
    linkToggle.setToggleState (linked, juce::dontSendNotification);

    // However Link was switched off (here, by the host or by a loaded state),
    // the next switch-on captures a new difference.
    if (! linked)
        mainProcessor.linkOffset = MainAudioProcessor::noLinkOffset;

    const bool grunge = mainProcessor.filtMode->getChoiceIndex() == 1;
    showLfosToggle.setToggleState (showLfos, juce::dontSendNotification);
    frequencerToggle.setToggleState (showFrequencer, juce::dontSendNotification);
    ladderToggle.setToggleState (grunge, juce::dontSendNotification);

    for (auto* caption : { &highpass.resonanceCaption, &lowpass.resonanceCaption })
        caption->setText (grunge ? "Grunge" : "Resonance", juce::dontSendNotification);
}

void MainAudioProcessorEditor::timerCallback()
{
    refreshControls();
    ++tickCount;
}
