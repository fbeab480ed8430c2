#pragma once

#include "ui/BrantixLookAndFeel.h"
#include "ui/ParameterSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <random>

class MainAudioProcessor;

// The plug-in window: a fixed 546 pixels high, 266 wide with the two filter
// columns alone, 520 with the Frequencer columns and 1028 with the LFO columns.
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
    void resized() override {}
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void paintOverChildren (juce::Graphics& g) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    // Shows or hides the side columns for the current view and sizes the window.
    void updateLayout();
    // Keeps the two view flags exclusive; the first call picks the view from
    // the parameters (LFO modulation in use, else sequencer steps in use).
    void normaliseViewState();
    // Copies every parameter into its control without notifications.
    void refreshControls();

    // Shows the speed knob or, for a tempo-synced LFO, the note-value knob of LFO column k.
    void updateRateKnobs (int k);
    bool isTempoSynced (int k) const;
    // Sets every sequencer step to its middle plus a random offset of up to
    // half the random amount either way.
    void randomizeSteps();
    // Makes the Randomize button reproducible (tests).
    void seedRandomSource (std::uint32_t seed) { randomSource.seed (seed); }

    static constexpr int windowHeight = 546;
    static constexpr int narrowWidth = 266;
    static constexpr int frequencerWidth = 520;
    static constexpr int lfoWidth = 1028;
    static constexpr int timerIntervalMs = 33;

    // The product's own address in the version line (a reserved example domain).
    static constexpr const char* webAddress = "www.brantix.example";

    // Geometry, fixed at construction.
    const int headerHeight = 17;
    const int panelGap = 10;
    const float cornerRadius = 6.0f;
    const float columnWidth = 117.0f;
    const int panelHeight = 485 - panelGap;

    static constexpr int numLfoColumns = 6;
    static constexpr int numStepRows = 10;

    // View state.
    bool showLfos = false;
    bool showFrequencer = false;
    bool firstLayout = true;
    bool linkGuard = false;
    int tickCount = 0;

    // The children of one filter column; both columns are built alike.
    struct FilterControls
    {
        juce::DrawableRectangle background;
        juce::Label title, frequencyCaption, resonanceCaption, modeCaption;
        ParameterSlider frequencyKnob, resonanceKnob, modeKnob;
    };

    // Declared before every component so that it outlives them all.
    BrantixLookAndFeel lookAndFeel;

    // Parents are declared before their children.
    juce::Component mainPanel;
    juce::Component highpassPanel, lowpassPanel;
    std::array<juce::Component, 6> lfoPanels;
    juce::Component stepsPanel, frequencerPanel;

    FilterControls highpass, lowpass;
    juce::Label linkCaption;
    juce::ToggleButton linkToggle;
    // The backgrounds of the six LFO columns, then of the two Frequencer columns.
    std::array<juce::DrawableRectangle, 8> sideBackgrounds;
    juce::Label showLfosCaption, frequencerCaption, ladderCaption;
    juce::ToggleButton showLfosToggle, frequencerToggle, ladderToggle;

    // The children of one LFO column.
    struct LfoControls
    {
        juce::Label title, speedCaption, phaseCaption, shapeCaption, curveCaption, syncCaption;
        ParameterSlider speedKnob, noteValueKnob, phaseKnob, shapeKnob, curveKnob, syncKnob;
        ParameterSlider hpFreqDepthKnob, lpFreqDepthKnob, hpResoDepthKnob, lpResoDepthKnob, nextLfoDepthKnob;
        juce::Label hpFreqDepthCaption, lpFreqDepthCaption, hpResoDepthCaption, lpResoDepthCaption,
            nextLfoCaption;
        juce::DrawableRectangle markerTrack, marker;
    };
    std::array<LfoControls, numLfoColumns> lfoColumns;

    // One sequencer step: its two knobs and the lamp between them.
    struct StepControls
    {
        ParameterSlider hpKnob, lpKnob;
        juce::DrawableRectangle lamp;
    };
    std::array<StepControls, numStepRows> steps;

    juce::Label frequencerTitle, offsetCaption;
    juce::TextEditor offsetEditor;
    juce::TextButton randomizeButton;
    juce::Label randomHpCaption, randomLpCaption;
    ParameterSlider randomHpKnob, randomLpKnob;

private:
    void buildFilterColumn (juce::Component& panel, FilterControls& controls, int x, const juce::String& title);
    void addBackground (juce::Component& panel, juce::DrawableRectangle& background);
    void buildLfoColumn (int k);
    void buildFrequencerColumns();
    void updateIndicators();
    // The status LED whose top-left corner is at (x, y) of the editor.
    void paintLed (juce::Graphics& g, int x, int y) const;
    juce::Point<int> ledPosition (const juce::Component& column) const;
    float randomDraw();
    void repaintChangedLeds();
    // A write from a button: one complete gesture for the host.
    void writeParameter (juce::AudioProcessorParameter& parameter, float value);
    void endGestures();

    // Parameters whose change gesture a knob drag has opened.
    juce::Array<juce::AudioProcessorParameter*> gestureParameters;

    MainAudioProcessor& mainProcessor;

    // Which LEDs the last tick saw lit: highpass, lowpass, the LFO columns.
    std::array<bool, 3> ledsShown {};

    // The Randomize button's source: 0..32767, as the runtime library's rand.
    std::mt19937 randomSource { std::random_device {}() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAudioProcessorEditor)
};
