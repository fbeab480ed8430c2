/*
 * Implements the plug-in window, which owns the filter, LFO, steps and Frequencer columns inside
 * `mainPanel` and is the one place that writes parameters from knobs, toggles and the offset
 * entry. Slider callbacks open and close host gestures and keep the two filter frequencies a fixed
 * difference apart while Link is on. A 33 ms timer copies the parameters back into the controls
 * without notifications and passes one engine snapshot on to the lamps, LFO markers and LEDs. Two
 * flags choose the view and must never both be on; `normaliseViewState()` enforces this and also
 * picks the first view from the parameters. The zoom is multiplied by the host's scale.
 */
#include "ui/MainAudioProcessorEditor.h"

#include "shell/MainAudioProcessor.h"
#include "shell/ProductInfo.h"
#include "ui/EditorModes.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
using Param = juce::AudioParameterFloatBrantix;

// The framework hides the float parameter's own getValue().
float valueOf (juce::AudioProcessorParameter* p)
{
    return p->getValue();
}

bool isAwayFromDefault (Param* p)
{
    // Values within 0.01 of the default count as untouched, e.g. 0.505 against a default of 0.5.
    return std::abs (valueOf (p) - p->defaultValue) > 0.01f;
}

// The columns' area, below the header and the version line.
constexpr int mainPanelTop = 37;
// Link sits over the gap between the two filter columns.
const juce::Rectangle<int> linkCaptionBounds { 96, 79, 50, 17 };
const juce::Rectangle<int> linkToggleBounds { 109, 95, 21, 21 };
constexpr int toggleSize = 21;
// In the narrow view the Ladder switch sits between the resonance knobs, as
// Link sits between the frequency knobs: the bottom row has no room for it.
const juce::Rectangle<int> narrowLadderCaptionBounds { 96, 258, 50, 17 };
const juce::Rectangle<int> narrowLadderToggleBounds { 109, 276, 21, 21 };
constexpr int ledSize = 9;
constexpr int ledInset = 9;  // from a column's top-left corner
} // namespace

MainAudioProcessorEditor::MainAudioProcessorEditor (MainAudioProcessor& p)
    : AudioProcessorEditor (p),
      mainProcessor (p),
      highpass ("HIGHPASS", { p.hpFreq, p.hpReso, p.hpMode }, lookAndFeel),
      lowpass ("LOWPASS", { p.lpFreq, p.lpReso, p.lpMode }, lookAndFeel),
      steps (p),
      frequencer (p),
      presetBar (p)
{
    setResizable (false, false);

    // The LFO columns must exist before updateLayout, which shows or hides them.
    for (int k = 0; k < brantix::numLfos; ++k)
        lfoColumns.add (new LfoColumn (k, p, lookAndFeel));

    // Chooses the view from the parameters and makes the window its height.
    updateLayout();

    mainPanel.addAndMakeVisible (highpass);
    mainPanel.addAndMakeVisible (lowpass);

    linkCaption.setText ("Link", juce::dontSendNotification);
    linkCaption.setJustificationType (juce::Justification::centred);
    mainPanel.addAndMakeVisible (linkCaption);
    linkToggle.addListener (this);
    mainPanel.addAndMakeVisible (linkToggle);

    for (auto* column : lfoColumns)
        mainPanel.addAndMakeVisible (column);
    mainPanel.addAndMakeVisible (steps);
    mainPanel.addAndMakeVisible (frequencer);

    highpass.addKnobListener (this);
    lowpass.addKnobListener (this);
    for (auto* column : lfoColumns)
        column->addKnobListener (this);
    steps.addKnobListener (this);
    frequencer.addKnobListener (this);
    frequencer.offsetEntry().addListener (this);
    frequencer.randomizeButton().addListener (this);

    // The bottom row: text-less toggles with plain captions beside them.
    const std::tuple<juce::Label*, juce::ToggleButton*, const char*> bottomRow[] {
        { &showLfosCaption, &showLfosToggle, "Show LFOs" },
        { &frequencerCaption, &frequencerToggle, "Frequencer" },
        { &ladderCaption, &ladderToggle, "Ladder" },
    };
    for (auto& [caption, toggle, text] : bottomRow)
    {
        caption->setText (text, juce::dontSendNotification);
        caption->setJustificationType (juce::Justification::centredLeft);
        // Clicks on a caption go to the editor underneath, where a right-click opens the zoom
        // menu.
        caption->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*caption);
        toggle->addListener (this);
        addAndMakeVisible (*toggle);
    }

    addAndMakeVisible (presetBar);

    for (const int factor : juce::AudioProcessorBrantix::oversamplingFactors)
        oversamplingBox.addItem (juce::String (factor) + "x", factor);
    oversamplingBox.setTooltip ("Oversampling: the filters run at this times the host's rate. Less aliasing "
                                "from drive and resonance, more processor time and latency.");
    // Only a user pick reaches this handler, because refreshOversampling selects without
    // notification.
    oversamplingBox.onChange = [this] { mainProcessor.setOversampling (oversamplingBox.getSelectedId()); };
    refreshOversampling();
    addAndMakeVisible (oversamplingBox);
    addAndMakeVisible (mainPanel);
    // Above the columns, where the narrow view puts it.
    ladderCaption.toFront (false);
    ladderToggle.toFront (false);
    // A right-click between the columns is a right-click in the background.
    mainPanel.addMouseListener (this, false);

    setLookAndFeel (&lookAndFeel);

    const int savedZoom = p.getSetting (zoomAttribute).getIntValue();
    // A stored value that is missing or not in the list leaves the zoom at 100.
    if (std::find (std::begin (zoomPercents), std::end (zoomPercents), savedZoom) != std::end (zoomPercents))
        zoomPercent = savedZoom;
    applyScale();

    updateLayout();
    // The controls show the parameters from the first paint on, not only after the first tick.
    refreshControls();
    startTimer (timerIntervalMs);
}

MainAudioProcessorEditor::~MainAudioProcessorEditor()
{
    // The look-and-feel member is destroyed with the editor, so it is detached first; the timer
    // stops so that no tick runs during teardown.
    setLookAndFeel (nullptr);
    stopTimer();
    // Closes any gesture a drag left open, so the host is not left mid-gesture.
    endGestures();
}

void MainAudioProcessorEditor::resized()
{
    // The columns keep their places in every view; the narrower views hide
    // the side columns and cut the window.
    mainPanel.setBounds (ColumnPanel::gap, mainPanelTop, lfoWidth - 2 * ColumnPanel::gap, ColumnPanel::height + 2);

    // Slots overlap on purpose: the LFO columns occupy slots 2 and up, and steps and frequencer
    // reuse slots 2 and 3, because only one of the two sets is visible.
    const auto place = [] (juce::Component& column, int slot)
    { column.setBounds (slot * columnPitch, 0, ColumnPanel::width, ColumnPanel::height); };
    place (highpass, 0);
    place (lowpass, 1);
    for (int k = 0; k < lfoColumns.size(); ++k)
        place (*lfoColumns[k], k + 2);
    place (steps, 2);
    place (frequencer, 3);

    linkCaption.setBounds (linkCaptionBounds);
    linkToggle.setBounds (linkToggleBounds);

    // Each toggle sits 3 px left of its column's start and its caption 22 px right of it, one
    // columnPitch apart.
    const int bottomY = layoutHeight - ColumnPanel::gap - headerHeight;
    const std::pair<juce::Label*, juce::ToggleButton*> bottomRow[] {
        { &showLfosCaption, &showLfosToggle },
        { &frequencerCaption, &frequencerToggle },
        { &ladderCaption, &ladderToggle },
    };
    for (int i = 0; i < (int) std::size (bottomRow); ++i)
    {
        auto& [caption, toggle] = bottomRow[i];
        const int x = ColumnPanel::gap + i * columnPitch;
        toggle->setBounds (x - 3, bottomY, toggleSize, toggleSize);
        caption->setBounds (x + 22, bottomY, 90, toggleSize);
    }

    // The strip sits just below the layout, 22 px high; the oversampling box takes its right 58 px
    // and the preset bar the rest, less a 4 px gap.
    auto strip = juce::Rectangle<int> (ColumnPanel::gap, layoutHeight, getWidth() - 2 * ColumnPanel::gap,
                                       presetBarHeight - 4);
    oversamplingBox.setBounds (strip.removeFromRight (oversamplingBoxWidth));
    presetBar.setBounds (strip.withTrimmedRight (4));

    // The loop above has already put the Ladder switch in the bottom row, so the wide views only
    // need their justification restored.
    if (getWidth() <= narrowWidth)
    {
        ladderCaption.setJustificationType (juce::Justification::centred);
        ladderCaption.setBounds (narrowLadderCaptionBounds);
        ladderToggle.setBounds (narrowLadderToggleBounds);
    }
    else
    {
        ladderCaption.setJustificationType (juce::Justification::centredLeft);
    }
}

void MainAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // Only popup-menu clicks on the editor itself or on mainPanel's bare background open the menu;
    // mainPanel forwards only its own events, not those of its children.
    if (! e.mods.isPopupMenu() || (e.eventComponent != this && e.eventComponent != &mainPanel))
        return;

    createZoomMenu().showMenuAsync (juce::PopupMenu::Options(),
                                    [safe = juce::Component::SafePointer<MainAudioProcessorEditor> (this)] (int result)
                                    {
                                        // The menu is asynchronous, so the editor may be gone by
                                        // the time it returns; a result of 0 means the menu was
                                        // dismissed.
                                        if (safe != nullptr && result > 0)
                                            safe->setZoomPercent (result);
                                    });
}

juce::PopupMenu MainAudioProcessorEditor::createZoomMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Zoom");
    for (const int percent : zoomPercents)
        menu.addItem (percent, juce::String (percent) + " %", true, percent == zoomPercent);
    return menu;
}

void MainAudioProcessorEditor::setZoomPercent (int percent)
{
    if (std::find (std::begin (zoomPercents), std::end (zoomPercents), percent) == std::end (zoomPercents))
        return;

    zoomPercent = percent;
    mainProcessor.setSetting (zoomAttribute, juce::String (percent));
    applyScale();
}

void MainAudioProcessorEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    applyScale();
}

void MainAudioProcessorEditor::applyScale()
{
    // Through the framework's own scaling, so the host window follows as it
    // does for a host's scale; at 100 % the transform is the identity.
    AudioProcessorEditor::setScaleFactor (hostScale * (float) zoomPercent / 100.0f);
}

void MainAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int width = getWidth();

    g.fillAll (juce::Colour (0xff404040));
    g.setColour (juce::Colour (0xff000000));
    // The black header band is headerHeight + 5 = 22 px tall, holding the title and the version
    // line.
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
    // The LFO view wins when both flags are set.
    if (showLfos)
        showFrequencer = false;

    // The scan below runs only once, in whichever caller comes first; the constructor's
    // updateLayout is always first.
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

    // For example, any LFO depth away from its default gives the LFO view; failing that, any
    // sequencer step gives the Frequencer view; otherwise the narrow view.
    showLfos = lfosInUse;
    showFrequencer = ! lfosInUse && stepsInUse;
}

void MainAudioProcessorEditor::updateLayout()
{
    normaliseViewState();

    for (auto* column : lfoColumns)
        column->setVisible (showLfos);

    steps.setVisible (showFrequencer);
    frequencer.setVisible (showFrequencer);

    const int width = showLfos ? lfoWidth : showFrequencer ? frequencerWidth : narrowWidth;
    // Only the size changes; the position is kept, and the height is the same in every view.
    setBounds (getX(), getY(), width, windowHeight);
}

void MainAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* knob = dynamic_cast<ParameterSlider*> (slider);
    if (knob == nullptr || knob->getParameter() == nullptr)
        return;

    auto* parameter = knob->getParameter();
    const auto v = (float) knob->getValue();
    // linkGuard is set while the partner frequency is being written, so a change that arrives then
    // is not followed back.
    const bool following = ! linkGuard && linkToggle.getToggleState();

    // The difference to keep is the one the user saw before this change, so
    // the first movement after switching Link on is followed too.
    if (following && mainProcessor.linkOffset <= -90.0f)
        mainProcessor.linkOffset = (float) ((double) valueOf (mainProcessor.lpFreq)
                                            - (double) valueOf (mainProcessor.hpFreq));

    parameter->setValueNotifyingHost (v);

    // A new sync type restarts its LFO from phase 0.
    EditorRequest request;
    // Every change sends a request to the processor; only a change of an LFO's sync type fills
    // restartLfo, and a refresh alone would wait for the next tick to swap that LFO's rate knob.
    for (int k = 0; k < brantix::numLfos; ++k)
        if (parameter == mainProcessor.lfoSync[(size_t) k])
        {
            lfoColumns[k]->updateRateKnobs();
            request.restartLfo = k;
        }

    if (following)
    {
        linkGuard = true;

        if (parameter == mainProcessor.hpFreq)
            mainProcessor.lpFreq->setValueNotifyingHost (v + mainProcessor.linkOffset);
        else if (parameter == mainProcessor.lpFreq)
            mainProcessor.hpFreq->setValueNotifyingHost (v - mainProcessor.linkOffset);

        linkGuard = false;
    }

    mainProcessor.request (request);
}

void MainAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    auto* knob = dynamic_cast<ParameterSlider*> (slider);
    if (knob == nullptr || knob->getParameter() == nullptr)
        return;

    // The second slot is used only when Link ties the two frequencies together, so the host sees
    // both of them moving in one drag.
    juce::AudioProcessorParameter* touched[] { knob->getParameter(), nullptr };

    if (linkToggle.getToggleState())
    {
        if (touched[0] == mainProcessor.hpFreq)
            touched[1] = mainProcessor.lpFreq;
        else if (touched[0] == mainProcessor.lpFreq)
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
    // Any drag's end closes every open gesture, including the partner's.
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

bool MainAudioProcessorEditor::isLadderSelected() const
{
    const auto* type = mainProcessor.filtMode;
    return brantix::filterTypeFromIndex (type->getChoiceIndex()) == brantix::FilterType::grungeLadder;
}

void MainAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // The Ladder branch ignores this state: it flips the parameter, and the next tick sets the
    // toggle from it.
    const bool on = button->getToggleState();

    if (button == &linkToggle)
    {
        writeParameter (*mainProcessor.link, on ? 1.0f : 0.0f);
        if (! on)
            mainProcessor.linkOffset = MainAudioProcessor::noLinkOffset;
    }
    else if (button == &showLfosToggle)
    {
        // Clearing the other view's flag first keeps the two views exclusive.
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
    else if (button == &frequencer.randomizeButton())
    {
        randomizeSteps();
    }
    else if (button == &ladderToggle)
    {
        using brantix::FilterType;
        // The switch toggles between exactly two types; any other selected type becomes the
        // ladder.
        const auto type = isLadderSelected() ? FilterType::butterworth : FilterType::grungeLadder;
        writeParameter (*mainProcessor.filtMode, brantix::ladderSwitchValue (type));
    }
}

float MainAudioProcessorEditor::randomDraw()
{
    const int value = std::uniform_int_distribution<int> (0, 32767) (randomSource);
    // Scales 0..32767 to about -0.5..0.5: 0 gives -0.5 and 32767 gives 0.5.
    return (float) value * 3.0518509e-05f - 0.5f;
}

void MainAudioProcessorEditor::randomizeSteps()
{
    randomDraw();

    const bool linked = valueOf (mainProcessor.link) >= 0.5f;
    const float hpAmount = valueOf (mainProcessor.seqRandomHp);
    const float lpAmount = valueOf (mainProcessor.seqRandomLp);

    for (size_t r = 0; r < (size_t) brantix::numSteps; ++r)
    {
        const float a = randomDraw();
        // With Link on, an HP step and its LP step share one draw and move together.
        const float b = linked ? a : randomDraw();
        // Results stay within 0.5 ± amount/2; for example, an amount of 0.4 and a draw of 0.25
        // write 0.6.
        writeParameter (*mainProcessor.seqToHpFreq[r], hpAmount * a + 0.5f);
        writeParameter (*mainProcessor.seqToLpFreq[r], lpAmount * b + 0.5f);
    }
}

void MainAudioProcessorEditor::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != &frequencer.offsetEntry())
        return;

    // Without the focus the entry follows the parameter again.
    unfocusAllComponents();

    auto* offset = mainProcessor.seqOffset;
    // The text is read in the parameter's own units and normalised by its range; with a range of
    // 0..8, typing 2 writes 0.25.
    const auto v = (float) editor.getText().getDoubleValue();
    writeParameter (*offset, (v - offset->rangeStart) / (offset->rangeEnd - offset->rangeStart));
}

void MainAudioProcessorEditor::refreshControls()
{
    // Runs on every tick, so values set by the host, automation or a loaded state show up within
    // one timer interval.
    const bool grunge = isLadderSelected();
    highpass.refresh (grunge);
    lowpass.refresh (grunge);
    for (auto* column : lfoColumns)
        column->refresh();
    steps.refresh();
    frequencer.refresh();

    const bool linked = valueOf (mainProcessor.link) >= 0.5f;
    linkToggle.setToggleState (linked, juce::dontSendNotification);

    // However Link was switched off (here, by the host or by a loaded state),
    // the next switch-on captures a new difference.
    if (! linked)
        mainProcessor.linkOffset = MainAudioProcessor::noLinkOffset;

    showLfosToggle.setToggleState (showLfos, juce::dontSendNotification);
    frequencerToggle.setToggleState (showFrequencer, juce::dontSendNotification);
    ladderToggle.setToggleState (grunge, juce::dontSendNotification);
    updateToggleTooltips();
}

void MainAudioProcessorEditor::updateToggleTooltips()
{
    const auto describe = [] (juce::AudioProcessorParameter& p) { return p.getName (100) + ": " + p.getCurrentValueAsText(); };
    const auto view = [] (const char* name, bool on) { return juce::String (name) + (on ? ": On" : ": Off"); };

    const std::pair<juce::ToggleButton*, juce::String> tips[] {
        { &linkToggle, describe (*mainProcessor.link) },
        { &ladderToggle, describe (*mainProcessor.filtMode) },
        { &showLfosToggle, view ("Show LFOs", showLfos) },
        { &frequencerToggle, view ("Frequencer", showFrequencer) },
    };
    for (const auto& [toggle, tip] : tips)
        if (toggle->getTooltip() != tip)
            toggle->setTooltip (tip);
}

void MainAudioProcessorEditor::updateIndicators (const brantix::EngineDisplay& display)
{
    for (int k = 0; k < lfoColumns.size(); ++k)
        lfoColumns[k]->showOutput (display.lfoOutputs[(size_t) k], display.busy);

    // Keeps the view flags exclusive before they decide which lamps may light.
    normaliseViewState();

    std::array<bool, brantix::numSteps> lit {};
    for (size_t r = 0; r < lit.size(); ++r)
        lit[r] = showFrequencer && display.stepLamps[r];
    steps.showLamps (lit);
}

void MainAudioProcessorEditor::timerCallback()
{
    // One snapshot feeds both the indicators and the LEDs, so they agree within a tick.
    const auto display = mainProcessor.getDisplay();
    refreshControls();
    presetBar.refresh();
    refreshOversampling();
    updateIndicators (display);

    ++tickCount;
    // Ticks 1, 4097 and so on, so the first tick and then roughly every 135 s at 33 ms.
    if (tickCount % 4096 == 1)
        repaint();

    repaintChangedLeds (display);
}

// Follows state loads; a pick of the same factor sends nothing.
void MainAudioProcessorEditor::refreshOversampling()
{
    const int factor = mainProcessor.getOversampling();
    if (oversamplingBox.getSelectedId() != factor)
        oversamplingBox.setSelectedId (factor, juce::dontSendNotification);
}

void MainAudioProcessorEditor::repaintChangedLeds (const brantix::EngineDisplay& display)
{
    // The LEDs are painted over the children; when one goes on or off, its
    // corner is repainted now rather than at the next full repaint.
    const std::array<bool, 3> now { mainProcessor.hpMode->getChoiceIndex() > 0,
                                    mainProcessor.lpMode->getChoiceIndex() > 0, showLfos && display.busy };
    const auto around = [this] (const juce::Component& column)
    {
        const auto at = ledPosition (column);
        // The 9 px LED is expanded 6 px on each side to cover its 4 px drop shadow: a 21 px
        // square.
        return juce::Rectangle<int> (at, at + juce::Point<int> (ledSize, ledSize)).expanded (6);
    };

    if (now[0] != ledsShown[0])
        repaint (around (highpass));
    if (now[1] != ledsShown[1])
        repaint (around (lowpass));
    if (now[2] != ledsShown[2])
        for (const auto* column : lfoColumns)
            repaint (around (*column));

    ledsShown = now;
}

juce::Point<int> MainAudioProcessorEditor::ledPosition (const juce::Component& column) const
{
    // Adds up to editor coordinates: mainPanel's position, then the column's position inside it,
    // then the 9 px inset.
    return mainPanel.getPosition() + column.getPosition() + juce::Point<int> (ledInset, ledInset);
}

void MainAudioProcessorEditor::paintLed (juce::Graphics& g, int x, int y) const
{
    juce::Path square;
    square.addRectangle ((float) x, (float) y, (float) ledSize, (float) ledSize);
    // The shadow is drawn first so the fill covers its centre.
    juce::DropShadow (juce::Colour (0xffb3ff00), 4, { 0, 0 }).drawForPath (g, square);
    g.setColour (juce::Colour (0xff98d800));
    g.fillRect (x, y, ledSize, ledSize);
}

void MainAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // A filter's LED shows that its slope is in use.
    for (auto [column, mode] : { std::pair { &highpass, mainProcessor.hpMode },
                                 std::pair { &lowpass, mainProcessor.lpMode } })
        if (mode->getChoiceIndex() > 0)
        {
            const auto at = ledPosition (*column);
            paintLed (g, at.x, at.y);
        }

    // The LFO LEDs show that the engine is running every frame.
    if (! mainProcessor.getDisplay().busy)
        return;

    // The LFO columns exist even when hidden, so the view flag decides whether their LEDs are
    // drawn.
    normaliseViewState();
    if (! showLfos)
        return;

    for (const auto* column : lfoColumns)
    {
        const auto at = ledPosition (*column);
        paintLed (g, at.x, at.y);
    }
}
