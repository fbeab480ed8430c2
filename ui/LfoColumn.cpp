/*
 * Builds and lays out one LFO's column of knobs, captions and output marker. The constructor binds
 * each knob to its parameter in the order of the Knob enum and adds the captions. `resized()`
 * places every knob from the fixed `places` table. Only one of the two rate knobs is visible at a
 * time: `updateRateKnobs()` shows either the speed knob or the note-value knob, following the sync
 * parameter, and both `refresh()` and the editor call it. `showOutput()` stores a clamped level
 * that `markerBounds()` turns into the marker's x position on the track.
 */
#include "ui/LfoColumn.h"

#include "ui/EditorModes.h"

#include <cmath>

namespace
{
// Maps a knob to its caption slot: speed (0) and noteValue (1) both give 0, and every later knob
// is shifted down by one, so phase (2) gives 1 and nextLfoDepth (10) gives 9, the last of the ten
// captions.
size_t captionIndex (LfoColumn::Knob role)
{
    return role <= LfoColumn::noteValue ? 0 : (size_t) role - 1;
}

// Where each knob sits: its row and its half of the column (or all of it).
enum class Span
{
    left,
    right,
    whole
};

// Speed and noteValue share row 0 left because only one of them is visible at a time; sync takes
// the whole of row 2.
struct Place
{
    int row;
    Span span;
};

// Indexed by Knob, so the entries must stay in enum order.
constexpr Place places[LfoColumn::numKnobs] {
    { 0, Span::left },  { 0, Span::left },  { 0, Span::right }, { 1, Span::left },
    { 1, Span::right }, { 2, Span::whole }, { 3, Span::left },  { 3, Span::right },
    { 4, Span::left },  { 4, Span::right }, { 5, Span::left },
};

// Knob k's top is firstRowTop + rowPitch * row: row 0 at 40, row 3 at 250.
constexpr int firstRowTop = 40;
constexpr int rowPitch = 70;
// Captions sit a little closer to their knobs further down.
constexpr int captionTops[] { 30, 101, 172, 242, 312, 382 };

// The marker is 2 px shorter than the track on each side: it sits 13 px above the gap and the
// track 15 px, so the marker keeps a 2 px margin top and bottom.
constexpr int markerSize = 11;
constexpr int trackHeight = 15;
} // namespace

LfoColumn::LfoColumn (int index, const brantix::ParameterSet& p, BrantixLookAndFeel& look)
    : syncParameter (p.lfoSync[(size_t) index])
{
    const auto i = (size_t) index;
    // The last LFO's depth wraps around to the first LFO's rate.
    const int next = (index + 1) % brantix::numLfos;

    addCaption (titleLabel, "LFO " + juce::String (index + 1));
    addCaption (captions[captionIndex (speed)], "Speed");
    addCaption (captions[captionIndex (phase)], "Phase");
    addCaption (captions[captionIndex (shape)], "Shape");
    addCaption (captions[captionIndex (curve)], "Curve");
    addCaption (captions[captionIndex (sync)], "Tempo mode");

    // This list is in Knob order, so the note-value knob edits lfoMode and the speed knob edits
    // lfoSpeed.
    juce::AudioParameterFloatBrantix* const parameters[numKnobs] {
        p.lfoSpeed[i],    p.lfoMode[i],     p.lfoPhase[i],    p.lfoShape[i],    p.lfoCurve[i],    p.lfoSync[i],
        p.lfoToHpFreq[i], p.lfoToLpFreq[i], p.lfoToHpReso[i], p.lfoToLpReso[i], p.lfoToNextLfo[i],
    };
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        knobs[k].setParameter (parameters[k]);
        addAndMakeVisible (knobs[k]);
    }

    // The depth captions are drawn over the knobs' tops.
    addCaption (captions[captionIndex (hpFreqDepth)], "HP freq");
    addCaption (captions[captionIndex (lpFreqDepth)], "LP freq");
    addCaption (captions[captionIndex (hpResoDepth)], "HP reso");
    addCaption (captions[captionIndex (lpResoDepth)], "LP reso");
    addCaption (captions[captionIndex (nextLfoDepth)], "LFO " + juce::String (next + 1) + " spd");

    markerTrack.setCornerSize ({ 0.0f, 0.0f });
    markerTrack.setStrokeFill (juce::Colour (0xffd0d0d0));
    markerTrack.setStrokeThickness (0.0f);
    markerTrack.setFill (juce::Colour (0xff202020));
    addAndMakeVisible (markerTrack);

    outputMarker.setCornerSize ({ 3.0f, 3.0f });
    outputMarker.setFill (juce::Colour (0xff505050));
    outputMarker.setStrokeThickness (0.0f);
    addAndMakeVisible (outputMarker);

    for (auto role : { curve, shape, speed, noteValue })
        look.setSliderColours (&knobs[(size_t) role], cyanArc);

    // Until this call both rate knobs would be visible at once.
    updateRateKnobs();
}

LfoColumn::~LfoColumn() = default;

const juce::Label& LfoColumn::caption (Knob role) const
{
    return captions[captionIndex (role)];
}

void LfoColumn::addKnobListener (juce::Slider::Listener* listener)
{
    for (auto& k : knobs)
        k.addListener (listener);
}

void LfoColumn::refresh()
{
    for (auto& k : knobs)
        k.showParameterValue();

    // A sync type set by automation or a loaded state swaps the rate knobs too.
    updateRateKnobs();
}

bool LfoColumn::isTempoSynced() const
{
    // Anything but a choice parameter with at least two steps counts as free-running.
    if (syncParameter->displayMode != juce::AudioParameterFloatBrantix::Choice || syncParameter->numSteps <= 1)
        return false;
    return brantix::showsNoteValue (syncParameter->getChoiceIndex());
}

void LfoColumn::updateRateKnobs()
{
    const bool synced = isTempoSynced();
    knobs[speed].setVisible (! synced);
    knobs[noteValue].setVisible (synced);
}

juce::Rectangle<float> LfoColumn::markerBounds() const
{
    constexpr float trackInset = 4.0f;
    // The marker's left edge runs from x = 4 at level -1 to width - 15 at level +1, so its right
    // edge stays 2 px inside the track, which spans 2..width-2; level 0 puts it halfway.
    const float travel = (float) (getWidth() - 19);
    const float x = travel * ((markerLevel + 1.0f) * 0.5f) + trackInset;
    const float y = (float) (getHeight() - gap - 13);
    return { x, y, (float) markerSize, (float) markerSize };
}

void LfoColumn::showOutput (float output, bool running)
{
    // Outputs can leave -1..1 (phases past 1 at extreme rates, the smoothed
    // shapes) or be NaN after a NaN setting: the marker stays on its track.
    markerLevel = std::isnan (output) ? 0.0f : juce::jlimit (-1.0f, 1.0f, output);

    const juce::Parallelogram<float> wanted (markerBounds());
    // An unmoved marker is left alone.
    if (outputMarker.getRectangle() != wanted)
        outputMarker.setRectangle (wanted);

    // The position is still updated while the marker is hidden, so it reappears in the right
    // place.
    outputMarker.setVisible (running);
}

void LfoColumn::resized()
{
    ColumnPanel::resized();

    const int w = getWidth();
    const int half = w / 2;
    titleLabel.setBounds (0, titleTop, w, captionHeight);

    for (int k = 0; k < numKnobs; ++k)
    {
        const auto [row, span] = places[k];
        const int x = span == Span::right ? half : 0;
        const int spanWidth = span == Span::whole ? w : half;
        // Knobs are square: their height is half the column width, even for the whole-width sync
        // knob.
        knobs[(size_t) k].setBounds (x, firstRowTop + rowPitch * row, spanWidth, half);
        captions[captionIndex ((Knob) k)].setBounds (x, captionTops[row], spanWidth, captionHeight);
    }

    const float trackTop = (float) (getHeight() - gap - trackHeight);
    markerTrack.setRectangle (juce::Rectangle<float> (2.0f, trackTop, (float) w - 4.0f, (float) trackHeight));
    outputMarker.setRectangle (markerBounds());
}
