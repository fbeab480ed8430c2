// The LFO and Frequencer columns and the live indicators: rate knob
// swapping, the offset entry, Randomize, markers, step lamps and LEDs.

#include "EditorTestAccess.h"
#include "UiTestSupport.h"
#include "shell/MainAudioProcessor.h"
#include "ui/MainAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using uitest::click;
using uitest::HostRun;
using uitest::openEditor;
using uitest::valueOf;


// Takes the bounding box of the drawable's parallelogram, so that markers and lamps can be
// compared with plain rectangles.
juce::Rectangle<float> boundsOf (const juce::DrawableRectangle& r)
{
    return r.getRectangle().getBoundingBox();
}

// Uses the column of LFO 3 (index 2). The sync knob's value is the choice index divided by 9, so 3
// / 9 selects index 3, which the test treats as tempo sync.
TEST (LfoColumnTest, TheSyncKnobSwapsTheRateKnobsAndRestartsItsLfo)
{
    MainAudioProcessor processor;
    HostRun host (processor);
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    auto& column = ui.lfo (2);
    auto& speed = column.knob (LfoColumn::speed);
    auto& noteValue = column.knob (LfoColumn::noteValue);
    auto& sync = column.knob (LfoColumn::sync);

    EXPECT_TRUE (speed.isVisible());
    EXPECT_FALSE (noteValue.isVisible());
    // Both rate knobs share one set of bounds, so a swap shows one knob exactly where the other
    // was.
    EXPECT_EQ (speed.getBounds(), noteValue.getBounds());
    // Settling first means that any restart bit or busy flag seen later comes from the sync change
    // alone.
    ASSERT_TRUE (host.settle());
    ASSERT_EQ (processor.pendingLfoRestarts(), 0u);

    sync.setValue (3.0 / 9.0, juce::sendNotificationSync); // "Tempo"
    EXPECT_EQ (processor.lfoSync[2]->getChoiceIndex(), 3);
    EXPECT_FALSE (speed.isVisible());
    EXPECT_TRUE (noteValue.isVisible());
    // The pending restarts form a bit mask with bit k for LFO k. For the column at index 2 this is
    // 1 << 2 = 4.
    EXPECT_EQ (processor.pendingLfoRestarts(), 1u << 2) << "only the knob's own LFO restarts";
    EXPECT_TRUE (processor.getDisplay().busy) << "the engine is asked to refresh";
    // One processed block takes the pending mask and clears it.
    host.blocks (1);
    EXPECT_EQ (processor.pendingLfoRestarts(), 0u) << "served by the next block";

    // A change report that leaves the index where it was still restarts the LFO.
    editor->sliderValueChanged (&sync);
    EXPECT_EQ (processor.lfoSync[2]->getChoiceIndex(), 3);
    EXPECT_EQ (processor.pendingLfoRestarts(), 1u << 2);

    sync.setValue (0.0, juce::sendNotificationSync); // "Time"
    EXPECT_TRUE (speed.isVisible());
    EXPECT_FALSE (noteValue.isVisible());
    // This block clears the restart that the switch back to Time queued.
    host.blocks (1);

    // Host automation (or a loaded state) swaps them at the next tick, without restarting the LFO.
    processor.lfoSync[4]->setValueNotifyingHost (3.0f / 9.0f);
    editor->timerCallback();
    EXPECT_FALSE (ui.lfo (4).knob (LfoColumn::speed).isVisible());
    EXPECT_TRUE (ui.lfo (4).knob (LfoColumn::noteValue).isVisible());
    EXPECT_EQ (processor.pendingLfoRestarts(), 0u);
    // A new editor builds its columns from the current parameter values, so the swap holds there
    // without any timer tick.
    auto reopened = openEditor (processor);
    EditorTestAccess reopenedUi (*reopened);
    EXPECT_TRUE (reopenedUi.lfo (4).knob (LfoColumn::noteValue).isVisible());
    EXPECT_FALSE (reopenedUi.lfo (4).knob (LfoColumn::speed).isVisible());
}

// For each of the six columns, checks that every knob is bound to its own parameter and follows
// host writes to it.
TEST (LfoColumnTest, EveryKnobFollowsItsOwnParameter)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);

    for (size_t k = 0; k < 6; ++k)
    {
        auto& c = ui.lfo ((int) k);
        using L = LfoColumn;
        // Knob and parameter pairs for column k. The noteValue knob pairs with lfoMode.
        const std::pair<ParameterSlider*, juce::AudioProcessorParameter*> pairs[] {
            { &c.knob (L::speed), processor.lfoSpeed[k] },           { &c.knob (L::noteValue), processor.lfoMode[k] },
            { &c.knob (L::phase), processor.lfoPhase[k] },           { &c.knob (L::shape), processor.lfoShape[k] },
            { &c.knob (L::curve), processor.lfoCurve[k] },           { &c.knob (L::sync), processor.lfoSync[k] },
            { &c.knob (L::hpFreqDepth), processor.lfoToHpFreq[k] },  { &c.knob (L::lpFreqDepth), processor.lfoToLpFreq[k] },
            { &c.knob (L::hpResoDepth), processor.lfoToHpReso[k] },  { &c.knob (L::lpResoDepth), processor.lfoToLpReso[k] },
            { &c.knob (L::nextLfoDepth), processor.lfoToNextLfo[k] },
        };
        // Two writes near the bottom, so that stepped knobs with short lists follow too.
        for (auto& [knob, parameter] : pairs)
        {
            ASSERT_EQ (knob->getParameter(), parameter);
            // 0.0 must land exactly on the knob's bottom. 0.3 must read above 0.1, which a knob
            // that never moved from 0 would fail.
            parameter->setValueNotifyingHost (0.0f);
            editor->timerCallback();
            // Failure messages carry the parameter's name, cut to 40 characters.
            EXPECT_EQ (knob->getValue(), 0.0) << parameter->getName (40);
            parameter->setValueNotifyingHost (0.3f);
            editor->timerCallback();
            EXPECT_GT (knob->getValue(), 0.1) << parameter->getName (40);
        }
    }

    // The caption for depth into the next LFO names the LFO that follows. The last column wraps
    // around, so LFO 6 drives LFO 1.
    EXPECT_EQ (ui.lfo (0).caption (LfoColumn::nextLfoDepth).getText(), "LFO 2 spd");
    EXPECT_EQ (ui.lfo (5).caption (LfoColumn::nextLfoDepth).getText(), "LFO 1 spd");
    EXPECT_EQ (ui.lfo (5).title().getText(), "LFO 6");
}

TEST (OffsetEntryTest, ReturnWritesTheOffsetInBarsAndTheEntryFollowsTheParameter)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    auto& entry = ui.frequencer().offsetEntry();
    auto* offset = processor.seqOffset;

    editor->timerCallback();
    // The entry shows the parameter's current text with white space trimmed.
    EXPECT_EQ (entry.getText(), juce::String (offset->getCurrentValueAsText()).trim());

    // Clearing the entry and then inserting at the caret goes through the entry's input filter, as
    // typing would.
    entry.setText ({}, false);
    entry.insertTextAtCaret ("12.5");
    // The framework reports Return to the listeners through a posted message,
    // which no loop delivers here; the key itself must not make a line break.
    EXPECT_TRUE (entry.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Since no message loop runs, the test calls the Return handler by hand.
    editor->textEditorReturnKeyPressed (entry);
    // Converts the normalised value back to bars with rangeStart + value × (rangeEnd −
    // rangeStart). The result must be 12.5.
    EXPECT_NEAR (offset->rangeStart + valueOf (offset) * (offset->rangeEnd - offset->rangeStart), 12.5f, 1e-3f);
    // Return takes keyboard focus away from the entry.
    EXPECT_FALSE (entry.hasKeyboardFocus (true));
    EXPECT_EQ (entry.getText(), "12.5") << "no line break is inserted";

    editor->timerCallback();
    // After a tick the entry shows the parameter's text for the stored value, trimmed. The next
    // check shows that the untrimmed text has white space.
    EXPECT_EQ (entry.getText(), juce::String (offset->getTextForValue (valueOf (offset))).trim());
    EXPECT_NE (entry.getText(), juce::String (offset->getCurrentValueAsText())) << "white space is trimmed";

    struct Case
    {
        const char* typed;
        const char* kept;
    };
    // Each case is what gets typed and what the input filter lets through.
    const Case cases[] {
        { "1a2b.c5", "12.5" },      // letters are refused
        { "-3 +4", "-3+4" },        // so is a space
        { "12345678", "1234567" },  // seven characters at most
    };
    for (const auto& c : cases)
    {
        entry.setText ({}, false);
        entry.insertTextAtCaret (c.typed);
        EXPECT_EQ (entry.getText(), c.kept) << c.typed;
    }

    // Text without a leading number writes the middle; beyond the range the parameter limits it.
    for (auto [typed, expected] : { std::pair { "+", 0.5f }, std::pair { ".", 0.5f }, std::pair { "9999", 1.0f },
                                    std::pair { "-9999", 0.0f } })
    {
        // Each case starts from 0.3, so the expected value must have been written by Return and
        // cannot be left over from an earlier case.
        offset->setValueNotifyingHost (0.3f);
        entry.setText (typed, false);
        editor->textEditorReturnKeyPressed (entry);
        EXPECT_FLOAT_EQ (valueOf (offset), expected) << typed;
    }
}

TEST (RandomizeTest, AmountsAndLinkShapeTheRandomSteps)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    auto& randomize = ui.frequencer().randomizeButton();
    // A fixed seed makes the random steps the same on every run, so the counts below are stable.
    editor->seedRandomSource (1234);

    // Collects the normalised HP and LP values of all ten sequencer steps as pairs.
    const auto steps = [&]
    {
        std::vector<std::pair<float, float>> values;
        for (size_t r = 0; r < 10; ++r)
            values.emplace_back (valueOf (processor.seqToHpFreq[r]), valueOf (processor.seqToLpFreq[r]));
        return values;
    };

    // Amounts at 0 %: every step back to neutral.
    for (size_t r = 0; r < 10; ++r)
    {
        // Steps start far from 0.5, so a reset to neutral shows.
        processor.seqToHpFreq[r]->setValueNotifyingHost (0.9f);
        processor.seqToLpFreq[r]->setValueNotifyingHost (0.1f);
    }
    processor.seqRandomHp->setValueNotifyingHost (0.0f);
    processor.seqRandomLp->setValueNotifyingHost (0.0f);
    click (randomize);
    for (auto [hp, lp] : steps())
    {
        EXPECT_FLOAT_EQ (hp, 0.5f);
        EXPECT_FLOAT_EQ (lp, 0.5f);
    }

    // Link on, equal amounts: both values of a step move together.
    processor.link->setValueNotifyingHost (1.0f);
    // At an amount of 0.6, each value stays within 0.3 of 0.5, that is, between 0.2 and 0.8. So an
    // amount a spreads values over 0.5 ± a / 2.
    processor.seqRandomHp->setValueNotifyingHost (0.6f);
    processor.seqRandomLp->setValueNotifyingHost (0.6f);
    click (randomize);
    int moved = 0;
    for (auto [hp, lp] : steps())
    {
        EXPECT_FLOAT_EQ (hp, lp);
        EXPECT_LE (std::abs (hp - 0.5f), 0.3f + 1e-6f);
        // A step counts as moved when it lies more than 0.001 from neutral. At least 8 of the 10
        // steps must move.
        moved += std::abs (hp - 0.5f) > 1e-3f ? 1 : 0;
    }
    EXPECT_GE (moved, 8);

    // Link off, full amounts: independent values over the whole range.
    processor.link->setValueNotifyingHost (0.0f);
    processor.seqRandomHp->setValueNotifyingHost (1.0f);
    processor.seqRandomLp->setValueNotifyingHost (1.0f);
    std::vector<float> all;
    int differing = 0;
    // 100 rounds × 10 steps × 2 values = 2000 values. The 1000 HP/LP pairs must differ in more
    // than 990 of them.
    for (int round = 0; round < 100; ++round)
    {
        click (randomize);
        for (auto [hp, lp] : steps())
        {
            all.push_back (hp);
            all.push_back (lp);
            differing += hp != lp ? 1 : 0;
        }
    }
    EXPECT_GT (differing, 990);

    int bins[10] {};
    double sum = 0.0;
    for (float v : all)
    {
        ASSERT_GE (v, 0.0f);
        ASSERT_LE (v, 1.0f);
        // v × 10 gives bins 0 to 9. A value of exactly 1.0 would give 10, so it is capped into bin
        // 9.
        ++bins[std::min (9, (int) (v * 10.0f))];
        sum += v;
    }
    // For values uniform over 0..1 the mean must lie within 0.02 of 0.5.
    EXPECT_NEAR (sum / (double) all.size(), 0.5, 0.02);
    for (int b : bins)
        EXPECT_NEAR (b, 200, 60) << "each tenth of the range gets its share of 2000 values";
}

// Checks that Randomize makes the engine busy, so that the new step values get processed.
TEST (RandomizeTest, TheNewStepsReachTheEngineByTheNextFrame)
{
    MainAudioProcessor processor;
    HostRun host (processor);
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    processor.seqRandomHp->setValueNotifyingHost (1.0f);
    // Settling succeeds right after the random amount changes, so that change alone leaves the
    // engine at rest.
    ASSERT_TRUE (host.settle()) << "the random amount alone is nothing the engine reads";

    click (ui.frequencer().randomizeButton());
    // The click alone must set the busy flag.
    EXPECT_TRUE (processor.getDisplay().busy) << "the engine is asked to refresh";
}

TEST (IndicatorTest, MarkersFollowTheLfoOutput)
{
    struct Case
    {
        const char* what;
        int shape;
        float left;
    };
    // Every LFO just started at its slowest rate: a sine near 0, a saw near
    // its top and a square at its bottom.
    const Case cases[] { { "sine", 0, 53.0f }, { "saw", 2, 102.0f }, { "square", 3, 4.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MainAudioProcessor processor;
        for (size_t k = 0; k < 6; ++k)
        {
            // The shape's normalised value is its index divided by 29.
            processor.lfoShape[k]->setValueNotifyingHost ((float) c.shape / 29.0f);
            processor.lfoSpeed[k]->setValueNotifyingHost (0.0f);
            // Routes each LFO to the HP frequency at full depth.
            processor.lfoToHpFreq[k]->setValueNotifyingHost (1.0f);
        }
        HostRun host (processor);
        // Four blocks run before the editor opens, so the display already holds outputs from LFOs
        // that have started.
        host.blocks (4);
        auto editor = openEditor (processor);
        EditorTestAccess ui (*editor);
        editor->timerCallback();

        const auto display = processor.getDisplay();
        for (int k = 0; k < 6; ++k)
        {
            const auto marker = boundsOf (ui.lfo (k).marker());
            EXPECT_NEAR (marker.getX(), c.left, 1.0f) << "LFO " << k + 1 << " output " << display.lfoOutputs[(size_t) k];
            // Moving x to 0 compares everything except the position: every marker is 11 × 11 at y
            // 452.
            EXPECT_EQ (marker.withX (0.0f), juce::Rectangle<float> (0.0f, 452.0f, 11.0f, 11.0f));
        }
    }
}

TEST (IndicatorTest, MarkersShowWhileTheEngineIsBusy)
{
    MainAudioProcessor processor;
    HostRun host (processor);
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    // Ticks the editor once, then counts how many of the six LFO markers are visible.
    const auto markersShown = [&]
    {
        editor->timerCallback();
        int shown = 0;
        for (int k = 0; k < 6; ++k)
            shown += ui.lfo (k).marker().isVisible() ? 1 : 0;
        return shown;
    };

    // The first tick comes before any settling, while a new processor still glides toward its
    // settings.
    EXPECT_EQ (markersShown(), 6) << "a new processor glides to its settings";
    ASSERT_TRUE (host.settle());
    EXPECT_EQ (markersShown(), 0);

    // Any knob change shows them again.
    ui.lfo (1).knob (LfoColumn::phase).setValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ (markersShown(), 6);
}

TEST (IndicatorTest, AnOpenEditorLeavesTheSoundAlone)
{
    // The smoothed host-locked shape: looking at its output must not move
    // its smoother. Two processors play the same; one has a ticking editor.
    const auto play = [] (bool withEditor)
    {
        MainAudioProcessor processor;
        // Shape index 7.
        processor.lfoShape[0]->setValueNotifyingHost (7.0f / 29.0f);
        processor.lfoToHpFreq[0]->setValueNotifyingHost (1.0f);
        processor.lfoToLpReso[0]->setValueNotifyingHost (0.9f);
        HostRun host (processor);
        // The transport must play for the host-locked shape to advance.
        host.playing = true;
        std::unique_ptr<MainAudioProcessorEditor> editor;
        if (withEditor)
            editor = openEditor (processor);

        // Both processors get the same noise, because each run seeds its own generator with 11.
        juce::AudioBuffer<float> buffer (2, HostRun::blockSize);
        juce::MidiBuffer midi;
        juce::Random noise (11);
        std::vector<float> out;
        for (int b = 0; b < 100; ++b)
        {
            for (int i = 0; i < HostRun::blockSize; ++i)
            {
                // The same sample goes to both channels. Only channel 0 is recorded.
                const float x = noise.nextFloat() - 0.5f;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
            // Advances the song position by blockSize / rate seconds × bpm / 60 quarter notes per
            // second.
            host.ppq += HostRun::blockSize / HostRun::rate * host.bpm / 60.0;
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + HostRun::blockSize);
            // Three editor ticks per block, so the editor reads the display often.
            if (editor != nullptr)
                for (int t = 0; t < 3; ++t)
                    editor->timerCallback();
        }
        return out;
    };

    // The whole output is compared exactly, so any change in one sample fails.
    EXPECT_EQ (play (true), play (false));
}

TEST (IndicatorTest, StepLampsLightOnlyInTheFrequencerViewWhileTheEngineIsFresh)
{
    MainAudioProcessor processor;
    HostRun host (processor);
    // Step j is active while bit j of twice the position (in quarter notes) is
    // clear: at 341 the even steps are. The transport crawls, so that settling
    // leaves the pattern as it is.
    host.playing = true;
    // At 1 bpm a block moves the position by only a tiny fraction of a quarter note, so the active
    // steps stay the same.
    host.bpm = 1.0;
    // Twice 341 is 682, which is 1010101010 in binary. Bits 1, 3, 5, 7 and 9 are set and bits 0,
    // 2, 4, 6 and 8 are clear, so the even steps are active.
    host.ppq = 341.0;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);

    // Ticks the editor, then reads which of the ten step lamps are visible.
    const auto lamps = [&]
    {
        editor->timerCallback();
        std::vector<bool> lit;
        for (int r = 0; r < 10; ++r)
            lit.push_back (ui.steps().lamp (r).isVisible());
        return lit;
    };
    const std::vector<bool> none (10, false);
    const std::vector<bool> even { true, false, true, false, true, false, true, false, true, false };

    // One block gives the display a fresh position while the editor is still in its narrow view.
    host.blocks (1);
    EXPECT_EQ (lamps(), none) << "narrow view";

    click (ui.frequencerToggle());
    EXPECT_EQ (lamps(), even);

    // The lamps stay lit for 0.2 s of audio after the engine's last refresh:
    // 9600 frames at 48 kHz.
    ASSERT_TRUE (host.settle());
    EXPECT_EQ (lamps(), none) << "the engine rests";
    processor.request ({});
    // 18 blocks of 512 frames make 9216, which is under the 9600-frame limit. The 19th block makes
    // 9728, which is past it.
    host.blocks (18);
    EXPECT_EQ (lamps(), even) << "9216 frames";
    host.blocks (1);
    EXPECT_EQ (lamps(), none) << "9728 frames";

    // The engine is fresh again, so the only reason the lamps go out is the switch to the LFO
    // view.
    processor.request ({});
    host.blocks (1);
    click (ui.showLfosToggle());
    EXPECT_EQ (lamps(), none) << "LFO view";

    EXPECT_EQ (boundsOf (ui.steps().lamp (3)), juce::Rectangle<float> (53.5f, 162.0f, 9.0f, 9.0f));
}

TEST (IndicatorTest, LedsShowTheSlopesInUseAndTheBusyEngine)
{
    MainAudioProcessor processor;
    HostRun host (processor);
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);

    // Reads the pixel 4 px in from the LED's top-left corner. It counts as lit when its colour is
    // strongly green, with some red and almost no blue.
    const auto isLit = [] (const juce::Image& image, int x, int y)
    {
        const auto c = image.getPixelAt (x + 4, y + 4);
        return c.getGreen() > 200 && c.getRed() > 120 && c.getRed() < 190 && c.getBlue() < 40;
    };
    // The snapshot is taken at scale 1, so pixel coordinates match the editor's own coordinates.
    const auto picture = [&] { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); };

    processor.hpMode->setValueNotifyingHost (0.0f); // "bypass"
    // With lpMode at 0.5, the LP LED must be lit.
    processor.lpMode->setValueNotifyingHost (0.5f);
    auto image = picture();
    EXPECT_FALSE (isLit (image, 19, 46));
    EXPECT_TRUE (isLit (image, 146, 46));

    processor.hpMode->setValueNotifyingHost (0.25f);
    processor.lpMode->setValueNotifyingHost (0.0f);
    image = picture();
    EXPECT_TRUE (isLit (image, 19, 46));
    EXPECT_FALSE (isLit (image, 146, 46));

    // Switching to the LFO view makes the engine busy.
    click (ui.showLfosToggle());
    ASSERT_TRUE (processor.getDisplay().busy);
    image = picture();
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE (isLit (image, 273 + 127 * k, 46)) << "LFO " << k + 1;

    // Once the engine rests, every LFO LED goes dark.
    ASSERT_TRUE (host.settle());
    image = picture();
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE (isLit (image, 273 + 127 * k, 46)) << "LFO " << k + 1;
}
// Records what the editor asks to have repainted.
struct RepaintRecorder : juce::CachedComponentImage
{
    // Does nothing: the recorder only collects invalidations and never draws.
    void paint (juce::Graphics&) override {}
    // A full invalidation is kept as a flag, since no single area covers it.
    bool invalidateAll() override
    {
        everything = true;
        return true;
    }
    // Each partial repaint area is added to the list, so that covers() can test single points.
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    // A point counts as repainted if the whole editor was invalidated or if any recorded area
    // contains it.
    bool covers (juce::Point<int> p) const { return everything || areas.containsPoint (p); }
    void clear()
    {
        everything = false;
        areas.clear();
    }

    bool everything = false;
    juce::RectangleList<int> areas;
};

TEST (IndicatorTest, AnLedThatChangesIsRepaintedAtTheNextTickAndAnIdleEditorRepaintsNothing)
{
    MainAudioProcessor processor;
    HostRun host (processor);
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    editor->setVisible (true); // as the host shows it
    click (ui.showLfosToggle());
    // Once set, the editor owns the recorder. The raw pointer stays usable until the image is
    // replaced with nullptr at the end.
    auto* recorder = new RepaintRecorder;
    editor->setCachedComponentImage (recorder);

    editor->timerCallback();
    EXPECT_TRUE (recorder->everything) << "the first tick repaints the whole editor";
    // A second tick runs before the recorder is cleared, so the five ticks below are all idle
    // ones.
    editor->timerCallback();

    recorder->clear();
    for (int i = 0; i < 5; ++i)
        editor->timerCallback();
    EXPECT_FALSE (recorder->everything);
    EXPECT_TRUE (recorder->areas.isEmpty()) << "nothing changed, nothing to repaint";

    // Points inside the HP LED, the LP LED and LFO 4's LED (x = 273 + 127 × 3 + 4 = 658).
    const juce::Point<int> highpassLed { 23, 50 }, lowpassLed { 150, 50 }, lfo4Led { 273 + 127 * 3 + 4, 50 };

    processor.hpMode->setValueNotifyingHost (0.0f);
    recorder->clear();
    editor->timerCallback();
    EXPECT_TRUE (recorder->covers (highpassLed));
    EXPECT_FALSE (recorder->covers (lowpassLed));

    ASSERT_TRUE (host.settle());
    recorder->clear();
    editor->timerCallback();
    // LFO 4's LED was lit while the engine was busy. Going dark must repaint its area.
    EXPECT_TRUE (recorder->covers (lfo4Led)) << "the LFO LEDs go out when the engine rests";

    editor->setCachedComponentImage (nullptr);
}
} // namespace
