#pragma once

#include "engine/EngineDisplay.h"
#include "ui/BrantixLookAndFeel.h"
#include "ui/FilterColumn.h"
#include "ui/FrequencerColumn.h"
#include "ui/LfoColumn.h"
#include "ui/PresetBar.h"
#include "ui/StepsColumn.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <random>

class MainAudioProcessor;

// The plug-in window: a fixed 572 pixels high (the 546 of the columns and
// their toggles, then the preset strip), 266 wide with the two filter columns
// alone, 520 with the Frequencer columns and 1028 with the LFO columns, all
// times the zoom the user picks from a right-click in the background.
// It places the columns, switches the views and is the one that writes the
// parameters; the columns lay out and show their own controls.
class MainAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::Slider::Listener,
                                 public juce::Button::Listener,
                                 public juce::TextEditor::Listener,
                                 public juce::Timer
{
public:
    explicit MainAudioProcessorEditor (MainAudioProcessor& p);
    ~MainAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    // The host's scale; the zoom multiplies it.
    void setScaleFactor (float newScale) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void timerCallback() override;

    // Makes the Randomize button reproducible (tests).
    void seedRandomSource (std::uint32_t seed) { randomSource.seed (seed); }

    // The columns and the toggle row below them; the preset strip below that.
    static constexpr int layoutHeight = 546;
    static constexpr int presetBarHeight = 26;
    static constexpr int windowHeight = layoutHeight + presetBarHeight;
    static constexpr int oversamplingBoxWidth = 58;
    static constexpr int columnPitch = ColumnPanel::width + ColumnPanel::gap;
    static constexpr int narrowWidth = 266;
    static constexpr int frequencerWidth = narrowWidth + 2 * columnPitch;
    static constexpr int lfoWidth = narrowWidth + brantix::numLfos * columnPitch;
    static constexpr int timerIntervalMs = 33;

    // Zoom in percent; the pick is kept in the settings document.
    static constexpr int zoomPercents[] { 100, 125, 150, 175, 200 };
    static constexpr const char* zoomAttribute = "editorZoom";
    int getZoomPercent() const noexcept { return zoomPercent; }
    // Scales the window and keeps the pick; other values are ignored.
    void setZoomPercent (int percent);
    // The background's menu: one ticked entry per zoom, its result the percent.
    juce::PopupMenu createZoomMenu() const;

    // The product's own address in the version line (a reserved example domain).
    static constexpr const char* webAddress = "www.brantix.example";

private:
    friend struct EditorTestAccess;

    // Shows or hides the side columns for the current view and sizes the window.
    void updateLayout();
    // Keeps the two view flags exclusive; the first call picks the view from
    // the parameters (LFO modulation in use, else sequencer steps in use).
    void normaliseViewState();
    // Copies every parameter into its control without notifications.
    void refreshControls();
    void updateIndicators (const brantix::EngineDisplay& display);
    void repaintChangedLeds (const brantix::EngineDisplay& display);

    // Sets every sequencer step to its middle plus a random offset of up to
    // half the random amount either way.
    void randomizeSteps();
    float randomDraw();

    // The status LED whose top-left corner is at (x, y) of the editor.
    void paintLed (juce::Graphics& g, int x, int y) const;
    juce::Point<int> ledPosition (const juce::Component& column) const;

    // A write from a button: one complete gesture for the host.
    void writeParameter (juce::AudioProcessorParameter& parameter, float value);
    void endGestures();
    bool isLadderSelected() const;
    void applyScale();
    void updateToggleTooltips();
    void refreshOversampling();

    static constexpr int headerHeight = 17;

    MainAudioProcessor& mainProcessor;

    // View state.
    bool showLfos = false;
    bool showFrequencer = false;
    bool firstLayout = true;
    bool linkGuard = false;
    int tickCount = 0;
    int zoomPercent = 100;
    float hostScale = 1.0f;

    // Declared before every component so that it outlives them all.
    BrantixLookAndFeel lookAndFeel;

    // Parents are declared before their children.
    juce::Component mainPanel;
    FilterColumn highpass, lowpass;
    juce::OwnedArray<LfoColumn> lfoColumns;
    StepsColumn steps;
    FrequencerColumn frequencer;

    juce::Label linkCaption;
    juce::ToggleButton linkToggle;
    juce::Label showLfosCaption, frequencerCaption, ladderCaption;
    juce::ToggleButton showLfosToggle, frequencerToggle, ladderToggle;

    PresetBar presetBar;
    // The oversampling factor, at the right end of the preset strip; item IDs are the factors.
    juce::ComboBox oversamplingBox;

    // Knob and toggle names and values on hover; scales with the window.
    juce::TooltipWindow tooltipWindow { this, 700 };

    // Parameters whose change gesture a knob drag has opened.
    juce::Array<juce::AudioProcessorParameter*> gestureParameters;

    // Which LEDs the last tick saw lit: highpass, lowpass, the LFO columns.
    std::array<bool, 3> ledsShown {};

    // The Randomize button's source: 0..32767, as the runtime library's rand.
    std::mt19937 randomSource { std::random_device {}() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAudioProcessorEditor)
};
