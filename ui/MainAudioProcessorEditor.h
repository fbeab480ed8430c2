#pragma once

#include "ui/BrantixLookAndFeel.h"
#include "ui/ParameterSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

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

    // Shows or hides the side columns for the current view and sizes the window.
    void updateLayout();
    // Keeps the two view flags exclusive; the first call picks the view from
    // the parameters (LFO modulation in use, else sequencer steps in use).
    void normaliseViewState();
    // Copies every parameter into its control without notifications.
    void refreshControls();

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

private:
    void buildFilterColumn (juce::Component& panel, FilterControls& controls, int x, const juce::String& title);
    void addBackground (juce::Component& panel, juce::DrawableRectangle& background);
    // A write from a button: one complete gesture for the host.
    void writeParameter (juce::AudioProcessorParameter& parameter, float value);
    void endGestures();

    // Parameters whose change gesture a knob drag has opened.
    juce::Array<juce::AudioProcessorParameter*> gestureParameters;

    MainAudioProcessor& mainProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAudioProcessorEditor)
};
