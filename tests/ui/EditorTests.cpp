// The editor on a processor: the view it opens in, its toggles, link
// following, refreshes and what it draws.

#include "EditorTestAccess.h"
#include "UiTestSupport.h"
#include "shell/MainAudioProcessor.h"
#include "ui/MainAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace
{
using uitest::click;
using uitest::HostRun;
using uitest::openEditor;
using uitest::valueOf;

// Sets a value the way the host or a user would, so the processor's listeners are told of it.
void write (juce::AudioProcessorParameter* p, float value)
{
    p->setValueNotifyingHost (value);
}


// Counts every parameter change the processor sees after it is attached.
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    // Registers with every parameter the processor lists, and the destructor removes the same set.
    // The counter must therefore be destroyed before the processor.
    explicit ChangeCounter (MainAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~ChangeCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    // Counts value changes only; gestures are ignored.
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}

    MainAudioProcessor& processor;
    int changes = 0;
};

// Each case opens an editor on a fresh processor and checks which view the parameter values alone
// select: the width, both view toggles and which columns are visible.
TEST (EditorViewTest, TheParametersChooseTheFirstView)
{
    struct Case
    {
        const char* what;
        std::function<void (MainAudioProcessor&)> prepare;
        int width;
        bool lfos, frequencer;
    };
    // An LFO depth 0.02 away from 0.5 opens the 1028-wide LFO view, while 0.005 away keeps the
    // 266-wide narrow view. A sequencer depth opens the 520-wide frequencer view, and when both
    // kinds are in use the LFO view wins with the frequencer off. Other parameters moved away from
    // their defaults do not change the view.
    const Case cases[] {
        { "defaults", [] (MainAudioProcessor&) {}, 266, false, false },
        { "an LFO depth 0.02 away", [] (MainAudioProcessor& p) { write (p.lfoToLpReso[3], 0.52f); }, 1028, true, false },
        { "the last LFO's next-LFO depth", [] (MainAudioProcessor& p) { write (p.lfoToNextLfo[5], 0.1f); }, 1028, true,
          false },
        { "an LFO depth only 0.005 away", [] (MainAudioProcessor& p) { write (p.lfoToHpFreq[0], 0.505f); }, 266, false,
          false },
        { "a step away", [] (MainAudioProcessor& p) { write (p.seqToLpFreq[9], 0.3f); }, 520, false, true },
        { "both in use", [] (MainAudioProcessor& p) {
              write (p.seqToHpFreq[0], 0.3f);
              write (p.lfoToHpFreq[2], 0.9f);
          }, 1028, true, false },
        { "other knobs away from their defaults", [] (MainAudioProcessor& p) {
              write (p.hpFreq, 0.6f);
              write (p.lfoSpeed[0], 0.9f);
              write (p.seqRandomHp, 1.0f);
          }, 266, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MainAudioProcessor processor;
        c.prepare (processor);
        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        EditorTestAccess ui (*editor);

        // The height is 572 in every view; only the width depends on the case.
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), 572);
        EXPECT_EQ (ui.showLfosToggle().getToggleState(), c.lfos);
        EXPECT_EQ (ui.frequencerToggle().getToggleState(), c.frequencer);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (ui.lfo (k).isVisible(), c.lfos);
        EXPECT_EQ (ui.steps().isVisible(), c.frequencer);
        EXPECT_EQ (ui.frequencer().isVisible(), c.frequencer);
    }
}

TEST (EditorViewTest, TheViewTogglesSwitchEachOtherOff)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    // A known position lets the final check see that changing the width leaves the top-left corner
    // in place.
    editor->setTopLeftPosition (30, 40);

    click (ui.showLfosToggle());
    EXPECT_EQ (editor->getWidth(), 1028);

    // Turning the frequencer view on switches the LFO toggle off, and the tick that follows must
    // not bring the LFO columns back.
    click (ui.frequencerToggle());
    editor->timerCallback();
    EXPECT_EQ (editor->getWidth(), 520);
    EXPECT_FALSE (ui.showLfosToggle().getToggleState());
    EXPECT_TRUE (ui.frequencerToggle().getToggleState());
    EXPECT_TRUE (ui.steps().isVisible());
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE (ui.lfo (k).isVisible()) << "the tick keeps the LFO view off";

    click (ui.frequencerToggle());
    EXPECT_EQ (editor->getWidth(), 266);
    EXPECT_EQ (editor->getHeight(), 572);
    // The window keeps its place while it changes width.
    EXPECT_EQ (editor->getPosition(), juce::Point<int> (30, 40));
}

TEST (EditorLayoutTest, ComponentsSitWhereTheLayoutPutsThem)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    using R = juce::Rectangle<int>;

    // The panel spans the full 1028-wide layout less 10 on each side, even while the window is
    // only 266 wide.
    EXPECT_EQ (ui.mainPanel().getBounds(), R (10, 37, 1008, 477));
    EXPECT_EQ (ui.highpass().getBounds(), R (0, 0, 117, 475));
    EXPECT_EQ (ui.lowpass().getBounds(), R (127, 0, 117, 475));
    EXPECT_EQ (ui.linkCaption().getBounds(), R (96, 79, 50, 17));
    EXPECT_EQ (ui.linkToggle().getBounds(), R (109, 95, 21, 21));
    // Columns are 117 wide with a 10-pixel gap, a pitch of 127: highpass at 0, lowpass at 127,
    // then LFO k at 127 × (k + 2), so LFO 0 sits at 254 and LFO 5 at 889. The steps and frequencer
    // columns reuse x 254 and 381, the places of LFOs 0 and 1.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (ui.lfo (k).getBounds(), R (127 * (k + 2), 0, 117, 475));
    EXPECT_EQ (ui.steps().getBounds(), R (254, 0, 117, 475));
    EXPECT_EQ (ui.frequencer().getBounds(), R (381, 0, 117, 475));

    // Each bottom-row toggle is 21 square with its caption 4 pixels after it (7 + 21 + 4 = 32),
    // and the next pair starts at 134.
    EXPECT_EQ (ui.showLfosToggle().getBounds(), R (7, 519, 21, 21));
    EXPECT_EQ (ui.showLfosCaption().getBounds(), R (32, 519, 90, 21));
    EXPECT_EQ (ui.frequencerToggle().getBounds(), R (134, 519, 21, 21));
    EXPECT_EQ (ui.frequencerCaption().getBounds(), R (159, 519, 90, 21));
    // The narrow view has no room for Ladder in the bottom row: it sits
    // between the resonance knobs; the wider views keep it in the row.
    EXPECT_EQ (ui.ladderToggle().getBounds(), R (109, 276, 21, 21));
    EXPECT_EQ (ui.ladderCaption().getBounds(), R (96, 258, 50, 17));
    // The preset strip runs under the bottom row, over the window's width,
    // with the oversampling choice at its right end.
    EXPECT_EQ (ui.presetBar().getBounds(), R (10, 546, 184, 22));
    // The box starts 4 pixels after the strip and ends 10 pixels from the edge: 10 + 184 + 4 =
    // 198, and 198 + 58 = 256, which is 266 − 10.
    EXPECT_EQ (ui.oversamplingBox().getBounds(), R (198, 546, 58, 22));
    click (ui.frequencerToggle());
    EXPECT_EQ (ui.ladderToggle().getBounds(), R (261, 519, 21, 21));
    EXPECT_EQ (ui.ladderCaption().getBounds(), R (286, 519, 90, 21));
    // At 520 wide the strip grows to 438, so the box again ends 10 from the edge: 452 + 58 = 510.
    EXPECT_EQ (ui.presetBar().getBounds(), R (10, 546, 438, 22));
    EXPECT_EQ (ui.oversamplingBox().getBounds(), R (452, 546, 58, 22));
    // With the LFO view on, Ladder keeps its frequencer-view place; the second click returns to
    // the narrow view for the checks below.
    click (ui.showLfosToggle());
    EXPECT_EQ (ui.ladderToggle().getBounds(), R (261, 519, 21, 21));
    EXPECT_EQ (ui.ladderCaption().getBounds(), R (286, 519, 90, 21));
    click (ui.showLfosToggle());

    for (auto* column : { &ui.highpass(), &ui.lowpass() })
    {
        // Captions and knobs repeat every 150 pixels down a column, and each knob is 117 square
        // and starts 10 pixels below its caption.
        EXPECT_EQ (column->title().getBounds(), R (0, 5, 117, 17));
        EXPECT_EQ (column->caption (FilterColumn::frequency).getBounds(), R (0, 32, 117, 17));
        EXPECT_EQ (column->caption (FilterColumn::resonance).getBounds(), R (0, 182, 117, 17));
        EXPECT_EQ (column->caption (FilterColumn::mode).getBounds(), R (0, 332, 117, 17));
        EXPECT_EQ (column->knob (FilterColumn::frequency).getBounds(), R (0, 42, 117, 117));
        EXPECT_EQ (column->knob (FilterColumn::resonance).getBounds(), R (0, 192, 117, 117));
        EXPECT_EQ (column->knob (FilterColumn::mode).getBounds(), R (0, 342, 117, 117));
    }
    EXPECT_EQ (ui.highpass().title().getText(), "HIGHPASS");
    EXPECT_EQ (ui.lowpass().title().getText(), "LOWPASS");

    // Each knob is bound to its own parameter, in its own column.
    EXPECT_EQ (ui.highpass().knob (FilterColumn::frequency).getParameter(), processor.hpFreq);
    EXPECT_EQ (ui.lowpass().knob (FilterColumn::resonance).getParameter(), processor.lpReso);
    EXPECT_EQ (ui.lowpass().knob (FilterColumn::mode).getParameter(), processor.lpMode);
    EXPECT_EQ (ui.lowpass().knob (FilterColumn::mode).getParentComponent(), &ui.lowpass());
    // Knobs use the editor's own look-and-feel object, not a default one.
    auto& look = ui.highpass().knob (FilterColumn::frequency).getLookAndFeel();
    EXPECT_EQ (&look, &editor->getLookAndFeel());
    EXPECT_NE (dynamic_cast<BrantixLookAndFeel*> (&look), nullptr);
}

TEST (EditorLinkTest, LinkKeepsTheDifferenceCapturedAtTheFirstChange)
{
    MainAudioProcessor processor;
    write (processor.hpFreq, 0.2f);
    write (processor.lpFreq, 0.7f);
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    auto& hp = ui.highpass().knob (FilterColumn::frequency);
    auto& lp = ui.lowpass().knob (FilterColumn::frequency);

    // Link is on, but no difference has been captured yet, which the offset shows as a value at or
    // below −90.
    click (ui.linkToggle());
    EXPECT_EQ (valueOf (processor.link), 1.0f);
    EXPECT_LE (processor.linkOffset, -90.0f);

    // Both directions, with the difference from before the first movement.
    hp.setValue (0.3, juce::sendNotificationSync);
    // The first movement captures 0.7 − 0.2 = 0.5, measured from the values before the move, and
    // the lowpass follows to 0.3 + 0.5 = 0.8. The knob only shows it after a tick.
    EXPECT_NEAR (processor.linkOffset, 0.5f, 1e-6f);
    EXPECT_NEAR (valueOf (processor.hpFreq), 0.3f, 1e-6f);
    EXPECT_NEAR (valueOf (processor.lpFreq), 0.8f, 1e-6f);
    editor->timerCallback();
    EXPECT_NEAR (lp.getValue(), 0.8, 1e-4);

    // Following works the other way too: 0.6 − 0.5 = 0.1.
    lp.setValue (0.6, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor.hpFreq), 0.1f, 1e-6f);

    // The parameter limits what following pushes past the end.
    hp.setValue (0.7, juce::sendNotificationSync);
    // 0.7 + 0.5 = 1.2 is clipped to 1.0, but the offset stays 0.5, so moving the highpass back to
    // 0.1 brings the lowpass to 0.6.
    EXPECT_EQ (valueOf (processor.lpFreq), 1.0f);
    hp.setValue (0.1, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor.lpFreq), 0.6f, 1e-6f);

    // Other knobs are not followed, but still capture.
    click (ui.linkToggle());
    EXPECT_EQ (valueOf (processor.link), 0.0f);
    // With link off, the highpass moves alone.
    hp.setValue (0.15, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor.lpFreq), 0.6f, 1e-6f);

    write (processor.lpFreq, 0.95f);
    editor->timerCallback();
    click (ui.linkToggle());
    // Changing the resonance with link on captures 0.95 − 0.15 = 0.8 without moving the lowpass.
    // The next cutoff move then uses it: 0.1 + 0.8 = 0.9.
    ui.highpass().knob (FilterColumn::resonance).setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (processor.linkOffset, 0.8f, 1e-6f);
    EXPECT_NEAR (valueOf (processor.lpFreq), 0.95f, 1e-6f);
    hp.setValue (0.1, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor.lpFreq), 0.9f, 1e-6f);
}

TEST (EditorLinkTest, TheOffsetOutlivesTheEditorAndAHostSwitchOffClearsIt)
{
    MainAudioProcessor processor;
    write (processor.hpFreq, 0.2f);
    write (processor.lpFreq, 0.5f);
    {
        auto editor = openEditor (processor);
        EditorTestAccess ui (*editor);
        click (ui.linkToggle());
        ui.highpass().knob (FilterColumn::frequency).setValue (0.25, juce::sendNotificationSync);
    }
    // The first change captured 0.5 − 0.2 = 0.3. The processor holds that offset, so it survives
    // the editor closing.
    EXPECT_NEAR (processor.linkOffset, 0.3f, 1e-6f);

    write (processor.lpFreq, 0.9f); // the host moves the lowpass on its own
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    ui.highpass().knob (FilterColumn::frequency).setValue (0.3, juce::sendNotificationSync);
    // The new editor keeps the stored 0.3 rather than recapturing from the host's 0.9, so 0.3 +
    // 0.3 = 0.6.
    EXPECT_NEAR (valueOf (processor.lpFreq), 0.6f, 1e-6f);

    // Link switched off and on by the host: the next change captures anew.
    write (processor.link, 0.0f);
    // A tick after each host write lets the editor see link go off and then on. The next change
    // then captures anew: 0.9 − 0.3 = 0.6, so 0.35 + 0.6 = 0.95.
    editor->timerCallback();
    write (processor.link, 1.0f);
    editor->timerCallback();
    write (processor.lpFreq, 0.9f);
    ui.highpass().knob (FilterColumn::frequency).setValue (0.35, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor.lpFreq), 0.95f, 1e-6f);
}

TEST (EditorControlTest, LadderTogglesTheFilterTypeAndTheCaptionsFollowWithinATick)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    EXPECT_EQ (ui.highpass().caption (FilterColumn::resonance).getText(), "Resonance");

    // The click writes the filter type at once, but the resonance captions only change at the next
    // tick.
    click (ui.ladderToggle());
    EXPECT_EQ (processor.filtMode->getCurrentValueAsText(), "Grunge Ladder");
    editor->timerCallback();
    EXPECT_EQ (ui.highpass().caption (FilterColumn::resonance).getText(), "Grunge");
    EXPECT_EQ (ui.lowpass().caption (FilterColumn::resonance).getText(), "Grunge");
    EXPECT_TRUE (ui.ladderToggle().getToggleState());

    click (ui.ladderToggle());
    EXPECT_EQ (processor.filtMode->getChoiceIndex(), 0);
    editor->timerCallback();
    EXPECT_EQ (ui.lowpass().caption (FilterColumn::resonance).getText(), "Resonance");
    EXPECT_FALSE (ui.ladderToggle().getToggleState());

    // A filter type set by the host shows the same way.
    write (processor.filtMode, 1.0f / 9.0f);
    // The tick also shows a type written without the editor.
    editor->timerCallback();
    EXPECT_EQ (ui.highpass().caption (FilterColumn::resonance).getText(), "Grunge");
}

TEST (EditorControlTest, HostAutomationMovesTheKnobsWithoutWritingBack)
{
    MainAudioProcessor processor;
    HostRun host (processor);
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);

    ChangeCounter counter (processor);
    ASSERT_TRUE (host.settle());
    // setValue changes a value without telling listeners. Any change the counter sees must
    // therefore come from the editor writing back during the tick.
    static_cast<juce::AudioProcessorParameter*> (processor.hpFreq)->setValue (0.42f);
    static_cast<juce::AudioProcessorParameter*> (processor.lpMode)->setValue (4.0f / 9.0f);
    static_cast<juce::AudioProcessorParameter*> (processor.link)->setValue (1.0f);

    editor->timerCallback();
    EXPECT_NEAR (ui.highpass().knob (FilterColumn::frequency).getValue(), 0.42, 1e-4);
    EXPECT_NEAR (ui.lowpass().knob (FilterColumn::mode).getValue(), 4.0 / 9.0, 1e-9);
    EXPECT_TRUE (ui.linkToggle().getToggleState());
    EXPECT_EQ (counter.changes, 0);
    // The tick must not mark the display busy either.
    EXPECT_FALSE (processor.getDisplay().busy) << "the tick asks the engine for nothing";
}

TEST (EditorControlTest, KnobChangesRaiseTheRefreshAndButtonWritesReachTheEngine)
{
    MainAudioProcessor processor;
    HostRun host (processor);
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);

    // The resonance is a glide target, watched per frame without a refresh:
    // the request comes from the editor.
    ASSERT_TRUE (host.settle());
    ui.highpass().knob (FilterColumn::resonance).setValue (0.3, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor.hpReso), 0.3f, 1e-6f);
    EXPECT_TRUE (processor.getDisplay().busy);

    // The filter type is read by the engine: the write alone asks for a refresh.
    ASSERT_TRUE (host.settle());
    click (ui.ladderToggle());
    EXPECT_TRUE (processor.getDisplay().busy);

    // A knob without a parameter does nothing at all.
    ParameterSlider unbound;
    ASSERT_TRUE (host.settle());
    // A slider with no parameter, handed to the editor's handler, writes nothing and requests no
    // refresh.
    editor->sliderValueChanged (&unbound);
    EXPECT_FALSE (processor.getDisplay().busy);
}

TEST (EditorControlTest, KnobDragsAndButtonsAreGesturesForTheHost)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);

    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override { events.push_back ({ index, starting }); }
        std::vector<std::pair<int, bool>> events;
    } log;
    for (auto* p : processor.getParameters())
        p->addListener (&log);

    auto& knob = ui.highpass().knob (FilterColumn::frequency);
    // Fixed bounds make the mouse coordinates below fall inside the knob, starting near its
    // centre.
    knob.setBounds (0, 0, 117, 117);
    const juce::Point<float> start (58.0f, 60.0f);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (uitest::mouseEvent (knob, start, start, left));
    // A drag 25 pixels upward. The drag and then the button click must each bracket their write in
    // exactly one begin and end pair, in that order.
    knob.mouseDrag (uitest::mouseEvent (knob, start.translated (0, -25), start, left));
    knob.mouseUp (uitest::mouseEvent (knob, start.translated (0, -25), start, {}));
    click (ui.ladderToggle());

    for (auto* p : processor.getParameters())
        p->removeListener (&log);

    const int hp = processor.hpFreq->getParameterIndex();
    const int type = processor.filtMode->getParameterIndex();
    const std::vector<std::pair<int, bool>> expected { { hp, true }, { hp, false }, { type, true }, { type, false } };
    EXPECT_EQ (log.events, expected);
    EXPECT_NEAR (valueOf (processor.hpFreq), 0.1f, 1e-4f);
}

TEST (EditorPictureTest, HeaderColumnsAndKnobsAreDrawnWhereTheyBelong)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_EQ (image.getWidth(), 266);

    // Header bar, background, column background, the gap between columns.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (263, 20), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (2, 300), juce::Colour (0xff404040));
    EXPECT_EQ (image.getPixelAt (12, 97), juce::Colour (0xff303030));
    EXPECT_EQ (image.getPixelAt (131, 300), juce::Colour (0xff404040));

    // The title in grey inside the bar, the version line in black below it.
    int titleInk = 0, versionInk = 0;
    // Grey pixels in the top 22 rows count as title ink, and near-black pixels in rows 23 to 36
    // count as version ink.
    for (int x = 0; x < 266; ++x)
    {
        for (int y = 0; y < 22; ++y)
            titleInk += uitest::isGreyAround (image.getPixelAt (x, y), 0xa0, 0x10) ? 1 : 0;
        for (int y = 23; y < 37; ++y)
            versionInk += image.getPixelAt (x, y).getBrightness() < 0.05f ? 1 : 0;
    }
    EXPECT_GT (titleInk, 50);
    EXPECT_GT (versionInk, 30);

    // The highpass frequency knob (centre 68.5, 133.5; radius 38.8) at its
    // minimum: grey cap, pointer down to the left, no arc. The lowpass one at
    // its maximum shows its cyan arc at the top.
    const auto cap = image.getPixelAt (68, 133);
    // On failure the colour is printed with its alpha.
    EXPECT_TRUE (uitest::isGreyAround (cap, 0x8e, 0x0c)) << cap.toDisplayString (true);
    EXPECT_GE (uitest::brightest (image.getPixelAt (56, 150)), 0xe0);
    const auto hpTop = image.getPixelAt (68, 98);
    const auto lpTop = image.getPixelAt (195, 98);
    // Blue no more than 0x10 above red means no cyan arc on the highpass knob. Blue and green both
    // over twice the red means cyan on the lowpass knob.
    EXPECT_LT (hpTop.getBlue(), hpTop.getRed() + 0x10) << hpTop.toDisplayString (true);
    EXPECT_GT (lpTop.getBlue(), 2 * lpTop.getRed()) << lpTop.toDisplayString (true);
    EXPECT_GT (lpTop.getGreen(), 2 * lpTop.getRed()) << lpTop.toDisplayString (true);
}

TEST (EditorPictureTest, TitleAndVersionStayCentredOverTheWindow)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);

    // Returns the leftmost and rightmost columns with ink in rows y0 to y1 − 1. With no ink it
    // returns (width, −1), so the ASSERT_LT below fails instead of measuring nothing.
    const auto inkSpan = [] (const juce::Image& image, int y0, int y1, std::function<bool (juce::Colour)> isInk)
    {
        int first = image.getWidth(), last = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isInk (image.getPixelAt (x, y)))
                {
                    first = std::min (first, x);
                    last = std::max (last, x);
                }
        return std::make_pair (first, last);
    };
    const auto titleInk = [] (juce::Colour c) { return c.getBrightness() > 0.3f; };

    // Each pass clicks at most one toggle: narrow, then frequencer at 520, then LFOs at 1028,
    // which switches the frequencer off.
    for (int width : { 266, 520, 1028 })
    {
        if (width == 520)
            click (ui.frequencerToggle());
        if (width == 1028)
            click (ui.showLfosToggle());
        ASSERT_EQ (editor->getWidth(), width);

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        const auto [first, last] = inkSpan (image, 0, 22, titleInk);
        // At 266 wide the expected centre is (266 + 7) / 2 = 136.5, allowing 3 pixels either way.
        ASSERT_LT (first, last);
        // Centred in the box from x = 7 to the right edge.
        EXPECT_NEAR ((first + last) / 2.0, (width + 7) / 2.0, 3.0) << width;
    }
}
} // namespace
