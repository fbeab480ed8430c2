#include "ui/MainAudioProcessorEditor.h"

#include "shell/MainAudioProcessor.h"
#include "shell/ProductInfo.h"

#include <cmath>
#include <tuple>
#include <vector>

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

    // The LFO and Frequencer columns.
    for (int k = 0; k < numLfoColumns; ++k)
        buildLfoColumn (k);

    buildFrequencerColumns();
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

void MainAudioProcessorEditor::buildLfoColumn (int k)
{
    auto& panel = lfoPanels[(size_t) k];
    auto& c = lfoColumns[(size_t) k];
    const auto& p = mainProcessor;
    const size_t i = (size_t) k;
    const int n = k + 1;
    const int next = (n % numLfoColumns) + 1;
    const int width = (int) columnWidth;
    const int half = (int) (columnWidth * 0.5f);
    const auto centred = juce::Justification::centred;

    panel.setBounds ((panelGap + width) * (k + 2), 0, width, panelHeight);
    addBackground (panel, sideBackgrounds[i]);

    setCaption (c.title, "LFO " + juce::String (n), { 0, panelGap / 2, width, headerHeight }, centred);
    setCaption (c.speedCaption, "Speed", { 0, 30, half, headerHeight }, centred);
    setCaption (c.phaseCaption, "Phase", { half, 30, half, headerHeight }, centred);
    setCaption (c.shapeCaption, "Shape", { 0, 101, half, headerHeight }, centred);
    setCaption (c.curveCaption, "Curve", { half, 101, half, headerHeight }, centred);
    setCaption (c.syncCaption, "Tempo mode", { 0, 189 - headerHeight, width, headerHeight }, centred);
    for (auto* caption : { &c.title, &c.speedCaption, &c.phaseCaption, &c.shapeCaption, &c.curveCaption,
                           &c.syncCaption })
        panel.addAndMakeVisible (*caption);

    const std::tuple<ParameterSlider*, Param*, juce::Rectangle<int>> knobs[] {
        { &c.speedKnob, p.lfoSpeed[i], { 0, 40, half, half } },
        { &c.noteValueKnob, p.lfoMode[i], { 0, 40, half, half } },
        { &c.phaseKnob, p.lfoPhase[i], { half, 40, half, half } },
        { &c.shapeKnob, p.lfoShape[i], { 0, 110, half, half } },
        { &c.curveKnob, p.lfoCurve[i], { half, 110, half, half } },
        { &c.syncKnob, p.lfoSync[i], { 0, 180, width, half } },
        { &c.hpFreqDepthKnob, p.lfoToHpFreq[i], { 0, 250, half, half } },
        { &c.lpFreqDepthKnob, p.lfoToLpFreq[i], { half, 250, half, half } },
        { &c.hpResoDepthKnob, p.lfoToHpReso[i], { 0, 320, half, half } },
        { &c.lpResoDepthKnob, p.lfoToLpReso[i], { half, 320, half, half } },
        // This LFO's depth on the next one's rate.
        { &c.nextLfoDepthKnob, p.lfoToNextLfo[i], { 0, 390, half, half } },
    };
    for (auto& [knob, parameter, bounds] : knobs)
    {
        knob->setBounds (bounds);
        knob->setParameter (parameter);
        knob->addListener (this);
        panel.addAndMakeVisible (*knob);
    }

    setCaption (c.hpFreqDepthCaption, "HP freq", { 0, 259 - headerHeight, half, headerHeight }, centred);
    setCaption (c.lpFreqDepthCaption, "LP freq", { half, 259 - headerHeight, half, headerHeight }, centred);
    setCaption (c.hpResoDepthCaption, "HP reso", { 0, 329 - headerHeight, half, headerHeight }, centred);
    setCaption (c.lpResoDepthCaption, "LP reso", { half, 329 - headerHeight, half, headerHeight }, centred);
    setCaption (c.nextLfoCaption, "LFO " + juce::String (next) + " spd", { 0, 399 - headerHeight, half, headerHeight },
                centred);
    for (auto* caption : { &c.hpFreqDepthCaption, &c.lpFreqDepthCaption, &c.hpResoDepthCaption,
                           &c.lpResoDepthCaption, &c.nextLfoCaption })
        panel.addAndMakeVisible (*caption);

    const float trackY = (float) (panelHeight - panelGap - 15);
    c.markerTrack.setRectangle (juce::Rectangle<float> (2.0f, trackY, columnWidth - 4.0f, 15.0f));
    c.markerTrack.setCornerSize ({ 0.0f, 0.0f });
    c.markerTrack.setStrokeFill (juce::Colour (0xffd0d0d0));
    c.markerTrack.setStrokeThickness (0.0f);
    c.markerTrack.setFill (juce::Colour (0xff202020));
    panel.addAndMakeVisible (c.markerTrack);

    c.marker.setRectangle (juce::Rectangle<float> (4.0f, (float) (panelHeight - panelGap - 13), 11.0f, 11.0f));
    c.marker.setCornerSize ({ 3.0f, 3.0f });
    c.marker.setFill (juce::Colour (0xff505050));
    c.marker.setStrokeThickness (0.0f);
    panel.addAndMakeVisible (c.marker);

    mainPanel.addAndMakeVisible (panel);

    for (auto* knob : { &c.curveKnob, &c.shapeKnob, &c.speedKnob, &c.noteValueKnob })
        lookAndFeel.setSliderColours (knob, cyanStops);

    updateRateKnobs (k);
}

void MainAudioProcessorEditor::buildFrequencerColumns()
{
    const int pitch = panelGap + (int) columnWidth;
    const int width = (int) columnWidth;
    const int half = (int) (columnWidth * 0.5f);

    stepsPanel.setBounds (pitch * 2, 0, width, panelHeight);
    frequencerPanel.setBounds (pitch * 3, 0, width, panelHeight);
    addBackground (stepsPanel, sideBackgrounds[6]);
    addBackground (frequencerPanel, sideBackgrounds[7]);

    setCaption (frequencerTitle, "FREQUENCER", { 0, panelGap / 2, width, headerHeight }, juce::Justification::centred);
    frequencerPanel.addAndMakeVisible (frequencerTitle);
    setCaption (offsetCaption, "Offset (bars)", { 0, 30, width, headerHeight }, juce::Justification::centred);
    frequencerPanel.addAndMakeVisible (offsetCaption);

    offsetEditor.setBounds (10, 50, width - 20, headerHeight + 5);
    offsetEditor.setText ({}, false);
    offsetEditor.setMultiLine (false, false);
    offsetEditor.setReturnKeyStartsNewLine (false);
    offsetEditor.setInputRestrictions (7, "1234567890.+-");
    offsetEditor.setJustification (juce::Justification::topLeft);
    offsetEditor.addListener (this);
    frequencerPanel.addAndMakeVisible (offsetEditor);

    randomizeButton.setButtonText ("Randomize");
    randomizeButton.setBounds (10, 100, width - 20, 28);
    randomizeButton.addListener (this);
    frequencerPanel.addAndMakeVisible (randomizeButton);

    setCaption (randomHpCaption, "Highpass", { 8, 147, width - 8, headerHeight }, juce::Justification::centredLeft);
    setCaption (randomLpCaption, "Lowpass", { 8, 192, width - 8, headerHeight }, juce::Justification::centredLeft);
    frequencerPanel.addAndMakeVisible (randomHpCaption);
    frequencerPanel.addAndMakeVisible (randomLpCaption);

    for (auto& [knob, parameter, y] : { std::tuple { &randomHpKnob, mainProcessor.seqRandomHp, 130 },
                                        std::tuple { &randomLpKnob, mainProcessor.seqRandomLp, 175 } })
    {
        knob->setBounds (half, y, half, half);
        knob->setParameter (parameter);
        knob->addListener (this);
        frequencerPanel.addAndMakeVisible (*knob);
    }

    for (int r = 0; r < numStepRows; ++r)
    {
        auto& step = steps[(size_t) r];
        step.hpKnob.setBounds (0, 45 * r, half, half);
        step.lpKnob.setBounds (half, 45 * r, half, half);
        step.hpKnob.setParameter (mainProcessor.seqToHpFreq[(size_t) r]);
        step.lpKnob.setParameter (mainProcessor.seqToLpFreq[(size_t) r]);

        for (auto* knob : { &step.hpKnob, &step.lpKnob })
        {
            knob->addListener (this);
            stepsPanel.addAndMakeVisible (*knob);
        }

        step.lamp.setRectangle (juce::Rectangle<float> (columnWidth * 0.5f - 5.0f, 45.0f * r + 27.0f, 9.0f, 9.0f));
        step.lamp.setCornerSize ({ 0.0f, 0.0f });
        step.lamp.setFill (juce::Colour (0xff98d800));
        step.lamp.setStrokeFill (juce::Colour (0xff4e6e00));
        step.lamp.setStrokeThickness (0.0f);
        stepsPanel.addAndMakeVisible (step.lamp);
    }

    mainPanel.addAndMakeVisible (stepsPanel);
    mainPanel.addAndMakeVisible (frequencerPanel);
}

bool MainAudioProcessorEditor::isTempoSynced (int k) const
{
    const auto* sync = mainProcessor.lfoSync[(size_t) k];
    if (sync->displayMode != Param::Choice || sync->numSteps <= 1)
        return false;
    return (unsigned) (sync->getChoiceIndex() - 3) < 2u;
}

void MainAudioProcessorEditor::updateRateKnobs (int k)
{
    auto& c = lfoColumns[(size_t) k];
    const bool synced = isTempoSynced (k);
    c.speedKnob.setVisible (! synced);
    c.noteValueKnob.setVisible (synced);
}

float MainAudioProcessorEditor::randomDraw()
{
    const int value = std::uniform_int_distribution<int> (0, 32767) (randomSource);
    return (float) value * 3.0518509e-05f - 0.5f;
}

void MainAudioProcessorEditor::randomizeSteps()
{
    randomDraw();

    const bool linked = base (mainProcessor.link).getValue() >= 0.5f;
    const float hpAmount = base (mainProcessor.seqRandomHp).getValue();
    const float lpAmount = base (mainProcessor.seqRandomLp).getValue();

    for (int r = 0; r < numStepRows; ++r)
    {
        const float a = randomDraw();
        const float b = linked ? a : randomDraw();
        writeParameter (*mainProcessor.seqToHpFreq[(size_t) r], hpAmount * a + 0.5f);
        writeParameter (*mainProcessor.seqToLpFreq[(size_t) r], lpAmount * b + 0.5f);
    }
}

void MainAudioProcessorEditor::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != &offsetEditor)
        return;

    // Without the focus the entry follows the parameter again.
    unfocusAllComponents();

    auto* offset = mainProcessor.seqOffset;
    const auto v = (float) editor.getText().getDoubleValue();
    writeParameter (*offset, (v - offset->rangeStart) / (offset->rangeEnd - offset->rangeStart));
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

    // A new sync type restarts its LFO from phase 0.
    for (int k = 0; k < numLfoColumns; ++k)
        if (knob == &lfoColumns[(size_t) k].syncKnob)
        {
            updateRateKnobs (k);
            mainProcessor.request (brantix::EditorRequest { k });
        }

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
    else if (button == &randomizeButton)
    {
        randomizeSteps();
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

    // Typing in the offset entry is never overwritten.
    if (! offsetEditor.hasKeyboardFocus (true))
        offsetEditor.setText (juce::String (mainProcessor.seqOffset->getCurrentValueAsText()).trim(), false);

    std::vector<ParameterSlider*> knobs { &randomHpKnob, &randomLpKnob };
    for (auto& c : lfoColumns)
        knobs.insert (knobs.end(), { &c.speedKnob, &c.noteValueKnob, &c.phaseKnob, &c.shapeKnob, &c.curveKnob,
                                     &c.syncKnob, &c.hpFreqDepthKnob, &c.lpFreqDepthKnob, &c.hpResoDepthKnob,
                                     &c.lpResoDepthKnob, &c.nextLfoDepthKnob });
    for (auto& step : steps)
        knobs.insert (knobs.end(), { &step.hpKnob, &step.lpKnob });

    for (auto* knob : knobs)
        knob->setValue (base (knob->getParameter()).getValue(), juce::dontSendNotification);

    // A sync type set by automation or a loaded state swaps the rate knobs too.
    for (int k = 0; k < numLfoColumns; ++k)
        updateRateKnobs (k);
}

void MainAudioProcessorEditor::updateIndicators()
{
    const auto display = mainProcessor.getDisplay();
    const bool running = display.busy;
    const float x0 = 4.0f, y = (float) (panelHeight - panelGap - 13);

    for (int k = 0; k < numLfoColumns; ++k)
    {
        auto& marker = lfoColumns[(size_t) k].marker;
        // The display read: it never moves the engine's smoothing target.
        // Outputs can leave -1..1 (phases past 1 at extreme rates, the
        // smoothed shapes) or be NaN after a NaN setting: the marker stays
        // on its track.
        float v = display.lfoOutputs[(size_t) k];
        v = std::isnan (v) ? 0.0f : juce::jlimit (-1.0f, 1.0f, v);
        const float x = (columnWidth - 19.0f) * ((v + 1.0f) * 0.5f) + x0;
        const juce::Parallelogram<float> wanted (juce::Rectangle<float> (x, y, 11.0f, 11.0f));

        if (marker.getRectangle() != wanted)
            marker.setRectangle (wanted);

        marker.setVisible (running);
    }

    normaliseViewState();

    for (int r = 0; r < numStepRows; ++r)
    {
        bool lit = false;

        lit = showFrequencer && display.stepLamps[(size_t) r];
        steps[(size_t) r].lamp.setVisible (lit);
    }
}

void MainAudioProcessorEditor::timerCallback()
{
    refreshControls();
    updateIndicators();

    ++tickCount;
    if (tickCount % 4096 == 1)
        repaint();

    repaintChangedLeds();
}

void MainAudioProcessorEditor::repaintChangedLeds()
{
    // The LEDs are painted over the children; when one goes on or off, its
    // corner is repainted now rather than at the next full repaint.
    const bool lfosBusy = showLfos && mainProcessor.refreshRequested.load (std::memory_order_relaxed);
    const std::array<bool, 3> now { mainProcessor.hpMode->getChoiceIndex() > 0,
                                    mainProcessor.lpMode->getChoiceIndex() > 0, lfosBusy };
    const auto around = [this] (const juce::Component& column)
    { return juce::Rectangle<int> (ledPosition (column), ledPosition (column) + juce::Point<int> (9, 9)).expanded (6); };

    if (now[0] != ledsShown[0])
        repaint (around (highpassPanel));
    if (now[1] != ledsShown[1])
        repaint (around (lowpassPanel));
    if (now[2] != ledsShown[2])
        for (const auto& panel : lfoPanels)
            repaint (around (panel));

    ledsShown = now;
}

juce::Point<int> MainAudioProcessorEditor::ledPosition (const juce::Component& column) const
{
    return mainPanel.getPosition() + column.getPosition() + juce::Point<int> (9, 9);
}

void MainAudioProcessorEditor::paintLed (juce::Graphics& g, int x, int y) const
{
    juce::Path square;
    square.addRectangle ((float) x, (float) y, 9.0f, 9.0f);
    juce::DropShadow (juce::Colour (0xffb3ff00), 4, { 0, 0 }).drawForPath (g, square);
    g.setColour (juce::Colour (0xff98d800));
    g.fillRect (x, y, 9, 9);
}

void MainAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    for (auto [panel, mode] : { std::pair { &highpassPanel, mainProcessor.hpMode },
                                std::pair { &lowpassPanel, mainProcessor.lpMode } })
        if (mode->getChoiceIndex() > 0)
        {
            const auto at = ledPosition (*panel);
            paintLed (g, at.x, at.y);
        }

    if (! mainProcessor.refreshRequested.load (std::memory_order_relaxed))
        return;

    normaliseViewState();
    if (! showLfos)
        return;

    for (const auto& panel : lfoPanels)
    {
        const auto at = ledPosition (panel);
        paintLed (g, at.x, at.y);
    }
}
