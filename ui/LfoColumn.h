#pragma once

#include "parameters/ParameterSet.h"
#include "ui/ColumnPanel.h"
#include "ui/ParameterSlider.h"

#include <array>

// The column of one LFO: rate (speed, or note value when tempo synced),
// phase, shape, curve and sync knobs, its depths on the four filter targets
// and on the next LFO's rate, and a marker that shows its output.
class LfoColumn : public ColumnPanel
{
public:
    enum Knob
    {
        speed,
        noteValue,
        phase,
        shape,
        curve,
        sync,
        hpFreqDepth,
        lpFreqDepth,
        hpResoDepth,
        lpResoDepth,
        nextLfoDepth,
        numKnobs
    };

    // LFO `index` (0..5) of the parameter set.
    LfoColumn (int index, const brantix::ParameterSet& parameters, BrantixLookAndFeel& look);
    ~LfoColumn() override;

    ParameterSlider& knob (Knob role) { return knobs[(size_t) role]; }
    const juce::Label& title() const { return titleLabel; }
    // The speed and note-value knobs share one caption.
    const juce::Label& caption (Knob role) const;
    const juce::DrawableRectangle& marker() const { return outputMarker; }

    void addKnobListener (juce::Slider::Listener* listener);

    // Shows the parameters, and the rate knob that the sync type asks for.
    void refresh();
    // Shows the speed knob or, when tempo synced, the note-value knob.
    void updateRateKnobs();
    // Moves the marker to an output (-1..1; beyond or NaN stays on the track)
    // and shows it while the engine runs.
    void showOutput (float output, bool running);

    void resized() override;

private:
    bool isTempoSynced() const;
    juce::Rectangle<float> markerBounds() const;

    juce::AudioParameterFloatBrantix* syncParameter;

    juce::Label titleLabel;
    std::array<juce::Label, numKnobs - 1> captions;  // in knob order, one for both rate knobs
    std::array<ParameterSlider, numKnobs> knobs;
    juce::DrawableRectangle markerTrack, outputMarker;

    float markerLevel = -1.0f;  // the left end until the first output arrives

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoColumn)
};
