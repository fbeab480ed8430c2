// The LFO and Frequencer columns and the live indicators: rate knob
// swapping, the offset entry, Randomize, markers, step lamps and LEDs.

#include "UiTestSupport.h"
#include "shell/MainAudioProcessor.h"
#include "ui/MainAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using uitest::click;

float valueOf (juce::AudioProcessorParameter* p)
{
    return p->getValue();
}

std::unique_ptr<MainAudioProcessorEditor> openEditor (MainAudioProcessor& processor)
{
    return std::unique_ptr<MainAudioProcessorEditor> (
        dynamic_cast<MainAudioProcessorEditor*> (processor.createEditor()));
}

juce::Rectangle<float> boundsOf (const juce::DrawableRectangle& r)
{
    return r.getRectangle().getBoundingBox();
}

TEST (LfoColumnTest, TheSyncKnobSwapsTheRateKnobsAndRestartsItsLfo)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    auto& column = editor->lfoColumns[2];
    auto& lfo = processor.lfos[2];

    EXPECT_TRUE (column.speedKnob.isVisible());
    EXPECT_FALSE (column.noteValueKnob.isVisible());
    EXPECT_EQ (column.speedKnob.getBounds(), column.noteValueKnob.getBounds());

    const auto runLfo = [&]
    {
        lfo.phase = 0.3f;
        lfo.phase2 = 0.4f;
        lfo.lockPhase = 0.2f;
        processor.lfos[3].phase = 0.6f;
        processor.refreshRequested = false;
        processor.samplesSinceReset = 5000;
    };

    runLfo();
    column.syncKnob.setValue (3.0 / 9.0, juce::sendNotificationSync); // "Tempo"
    EXPECT_EQ (processor.lfoSync[2]->getChoiceIndex(), 3);
    EXPECT_FALSE (column.speedKnob.isVisible());
    EXPECT_TRUE (column.noteValueKnob.isVisible());
    EXPECT_EQ (lfo.phase.load(), 0.0f);
    EXPECT_EQ (lfo.phase2.load(), 0.0f);
    EXPECT_EQ (lfo.lockPhase.load(), 0.0f);
    EXPECT_EQ (processor.lfos[3].phase.load(), 0.6f) << "only the knob's own LFO restarts";
    EXPECT_TRUE (processor.refreshRequested.load());
    EXPECT_EQ (processor.samplesSinceReset.load(), 0);

    // A change report that leaves the index where it was still restarts the LFO.
    runLfo();
    editor->sliderValueChanged (&column.syncKnob);
    EXPECT_EQ (processor.lfoSync[2]->getChoiceIndex(), 3);
    EXPECT_EQ (lfo.phase.load(), 0.0f);
    EXPECT_TRUE (processor.refreshRequested.load());

    column.syncKnob.setValue (0.0, juce::sendNotificationSync); // "Time"
    EXPECT_TRUE (column.speedKnob.isVisible());
    EXPECT_FALSE (column.noteValueKnob.isVisible());

    // Host automation (or a loaded state) swaps them at the next tick, without restarting the LFO.
    processor.lfos[4].phase = 0.5f;
    processor.lfoSync[4]->setValueNotifyingHost (3.0f / 9.0f);
    editor->timerCallback();
    EXPECT_FALSE (editor->lfoColumns[4].speedKnob.isVisible());
    EXPECT_TRUE (editor->lfoColumns[4].noteValueKnob.isVisible());
    EXPECT_EQ (processor.lfos[4].phase.load(), 0.5f);
    auto reopened = openEditor (processor);
    EXPECT_TRUE (reopened->lfoColumns[4].noteValueKnob.isVisible());
    EXPECT_FALSE (reopened->lfoColumns[4].speedKnob.isVisible());
}

TEST (LfoColumnTest, EveryKnobFollowsItsOwnParameter)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);

    for (size_t k = 0; k < 6; ++k)
    {
        auto& c = editor->lfoColumns[k];
        const std::pair<ParameterSlider*, juce::AudioProcessorParameter*> pairs[] {
            { &c.speedKnob, processor.lfoSpeed[k] },         { &c.noteValueKnob, processor.lfoMode[k] },
            { &c.phaseKnob, processor.lfoPhase[k] },         { &c.shapeKnob, processor.lfoShape[k] },
            { &c.curveKnob, processor.lfoCurve[k] },         { &c.syncKnob, processor.lfoSync[k] },
            { &c.hpFreqDepthKnob, processor.lfoToHpFreq[k] }, { &c.lpFreqDepthKnob, processor.lfoToLpFreq[k] },
            { &c.hpResoDepthKnob, processor.lfoToHpReso[k] }, { &c.lpResoDepthKnob, processor.lfoToLpReso[k] },
            { &c.nextLfoDepthKnob, processor.lfoToNextLfo[k] },
        };
        // Two writes near the bottom, so that stepped knobs with short lists follow too.
        for (auto& [knob, parameter] : pairs)
        {
            ASSERT_EQ (knob->getParameter(), parameter);
            parameter->setValueNotifyingHost (0.0f);
            editor->timerCallback();
            EXPECT_EQ (knob->getValue(), 0.0) << parameter->getName (40);
            parameter->setValueNotifyingHost (0.3f);
            editor->timerCallback();
            EXPECT_GT (knob->getValue(), 0.1) << parameter->getName (40);
        }
    }

    EXPECT_EQ (editor->lfoColumns[0].nextLfoCaption.getText(), "LFO 2 spd");
    EXPECT_EQ (editor->lfoColumns[5].nextLfoCaption.getText(), "LFO 1 spd");
    EXPECT_EQ (editor->lfoColumns[5].title.getText(), "LFO 6");
}

TEST (OffsetEntryTest, ReturnWritesTheOffsetInBarsAndTheEntryFollowsTheParameter)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    auto& entry = editor->offsetEditor;
    auto* offset = processor.seqOffset;

    editor->timerCallback();
    EXPECT_EQ (entry.getText(), juce::String (offset->getCurrentValueAsText()).trim());

    entry.setText ({}, false);
    entry.insertTextAtCaret ("12.5");
    // The framework reports Return to the listeners through a posted message,
    // which no loop delivers here; the key itself must not make a line break.
    EXPECT_TRUE (entry.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    editor->textEditorReturnKeyPressed (entry);
    EXPECT_NEAR (offset->rangeStart + valueOf (offset) * (offset->rangeEnd - offset->rangeStart), 12.5f, 1e-3f);
    EXPECT_FALSE (entry.hasKeyboardFocus (true));
    EXPECT_EQ (entry.getText(), "12.5") << "no line break is inserted";

    editor->timerCallback();
    EXPECT_EQ (entry.getText(), juce::String (offset->getTextForValue (valueOf (offset))).trim());
    EXPECT_NE (entry.getText(), juce::String (offset->getCurrentValueAsText())) << "white space is trimmed";

    struct Case
    {
        const char* typed;
        const char* kept;
    };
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
    editor->seedRandomSource (1234);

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
        processor.seqToHpFreq[r]->setValueNotifyingHost (0.9f);
        processor.seqToLpFreq[r]->setValueNotifyingHost (0.1f);
    }
    processor.seqRandomHp->setValueNotifyingHost (0.0f);
    processor.seqRandomLp->setValueNotifyingHost (0.0f);
    click (editor->randomizeButton);
    for (auto [hp, lp] : steps())
    {
        EXPECT_FLOAT_EQ (hp, 0.5f);
        EXPECT_FLOAT_EQ (lp, 0.5f);
    }

    // Link on, equal amounts: both values of a step move together.
    processor.link->setValueNotifyingHost (1.0f);
    processor.seqRandomHp->setValueNotifyingHost (0.6f);
    processor.seqRandomLp->setValueNotifyingHost (0.6f);
    click (editor->randomizeButton);
    int moved = 0;
    for (auto [hp, lp] : steps())
    {
        EXPECT_FLOAT_EQ (hp, lp);
        EXPECT_LE (std::abs (hp - 0.5f), 0.3f + 1e-6f);
        moved += std::abs (hp - 0.5f) > 1e-3f ? 1 : 0;
    }
    EXPECT_GE (moved, 8);

    // Link off, full amounts: independent values over the whole range.
    processor.link->setValueNotifyingHost (0.0f);
    processor.seqRandomHp->setValueNotifyingHost (1.0f);
    processor.seqRandomLp->setValueNotifyingHost (1.0f);
    std::vector<float> all;
    int differing = 0;
    for (int round = 0; round < 100; ++round)
    {
        click (editor->randomizeButton);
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
        ++bins[std::min (9, (int) (v * 10.0f))];
        sum += v;
    }
    EXPECT_NEAR (sum / (double) all.size(), 0.5, 0.02);
    for (int b : bins)
        EXPECT_NEAR (b, 200, 60) << "each tenth of the range gets its share of 2000 values";
}

TEST (RandomizeTest, TheNewStepsReachTheEngineByTheNextFrame)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    processor.refreshRequested = false;
    processor.samplesSinceReset = 40000;
    processor.seqRandomHp->setValueNotifyingHost (1.0f);
    processor.refreshRequested = false;
    click (editor->randomizeButton);
    EXPECT_TRUE (processor.refreshRequested.load());
    EXPECT_EQ (processor.samplesSinceReset.load(), 0);
}

TEST (IndicatorTest, MarkersFollowTheLfoOutputAndShowWhileTheEngineIsBusy)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);

    struct Case
    {
        int shape;
        float phase, depth, left;
    };
    // Square wave: -1 before half a cycle, +1 after; depth 0 gives 0.
    const Case cases[] { { 3, 0.0f, 0.0f, 53.0f }, { 3, 0.1f, 1.0f, 4.0f }, { 3, 0.7f, 1.0f, 102.0f } };

    for (const auto& c : cases)
        for (size_t k = 0; k < 6; ++k)
        {
            auto& lfo = processor.lfos[k];
            lfo.shape = c.shape;
            lfo.phase = c.phase;
            lfo.depth = c.depth;
            lfo.curvePower = 1.0f;
            editor->timerCallback();
            EXPECT_EQ (boundsOf (editor->lfoColumns[k].marker), juce::Rectangle<float> (c.left, 452.0f, 11.0f, 11.0f))
                << "LFO " << k + 1 << " output " << lfo.peekOutput();
        }

    processor.refreshRequested = true;
    editor->timerCallback();
    for (auto& column : editor->lfoColumns)
        EXPECT_TRUE (column.marker.isVisible());

    processor.refreshRequested = false;
    editor->timerCallback();
    for (auto& column : editor->lfoColumns)
        EXPECT_FALSE (column.marker.isVisible());

    // Any knob change shows them again.
    editor->lfoColumns[1].phaseKnob.setValue (0.25, juce::sendNotificationSync);
    editor->timerCallback();
    for (auto& column : editor->lfoColumns)
        EXPECT_TRUE (column.marker.isVisible());
}

TEST (IndicatorTest, LookingAtASmoothedLfoLeavesItsSmootherAlone)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    auto& lfo = processor.lfos[0];
    lfo.shape = 5; // Brownian walk, smoothed
    lfo.walkValue = 0.8f;
    lfo.outputSmoother.target = -0.25f;

    for (int i = 0; i < 5; ++i)
        editor->timerCallback();

    EXPECT_EQ (lfo.outputSmoother.target.load(), -0.25f);
}

TEST (IndicatorTest, StepLampsLightOnlyInTheFrequencerViewWhileTheEngineIsFresh)
{
    MainAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    auto editor = openEditor (processor);
    for (size_t r = 0; r < 10; r += 2)
        processor.stepActive[r] = true;

    const auto lamps = [&]
    {
        editor->timerCallback();
        std::vector<bool> lit;
        for (auto& step : editor->steps)
            lit.push_back (step.lamp.isVisible());
        return lit;
    };
    const std::vector<bool> none (10, false);
    const std::vector<bool> even { true, false, true, false, true, false, true, false, true, false };

    processor.samplesSinceReset = 0;
    EXPECT_EQ (lamps(), none) << "narrow view";

    click (editor->frequencerToggle);
    EXPECT_EQ (lamps(), even);
    EXPECT_EQ (processor.engineSampleRate.load(), 48000.0);

    // 0.2 s of audio at 48 kHz is 9600 frames.
    processor.samplesSinceReset = 9500;
    EXPECT_EQ (lamps(), even);
    processor.samplesSinceReset = 9700;
    EXPECT_EQ (lamps(), none);

    processor.samplesSinceReset = 0;
    click (editor->showLfosToggle);
    EXPECT_EQ (lamps(), none) << "LFO view";

    EXPECT_EQ (boundsOf (editor->steps[3].lamp), juce::Rectangle<float> (53.5f, 162.0f, 9.0f, 9.0f));
}

TEST (IndicatorTest, LedsShowTheSlopesInUseAndTheBusyEngine)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);

    const auto isLit = [] (const juce::Image& image, int x, int y)
    {
        const auto c = image.getPixelAt (x + 4, y + 4);
        return c.getGreen() > 200 && c.getRed() > 120 && c.getRed() < 190 && c.getBlue() < 40;
    };
    const auto picture = [&] { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); };

    processor.hpMode->setValueNotifyingHost (0.0f); // "bypass"
    processor.lpMode->setValueNotifyingHost (0.5f);
    auto image = picture();
    EXPECT_FALSE (isLit (image, 19, 46));
    EXPECT_TRUE (isLit (image, 146, 46));

    processor.hpMode->setValueNotifyingHost (0.25f);
    processor.lpMode->setValueNotifyingHost (0.0f);
    image = picture();
    EXPECT_TRUE (isLit (image, 19, 46));
    EXPECT_FALSE (isLit (image, 146, 46));

    click (editor->showLfosToggle);
    processor.refreshRequested = true;
    image = picture();
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE (isLit (image, 273 + 127 * k, 46)) << "LFO " << k + 1;

    processor.refreshRequested = false;
    image = picture();
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE (isLit (image, 273 + 127 * k, 46)) << "LFO " << k + 1;
}
// Records what the editor asks to have repainted.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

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
    auto editor = openEditor (processor);
    editor->setVisible (true); // as the host shows it
    click (editor->showLfosToggle);
    auto* recorder = new RepaintRecorder;
    editor->setCachedComponentImage (recorder);

    editor->timerCallback();
    EXPECT_TRUE (recorder->everything) << "the first tick repaints the whole editor";
    editor->timerCallback();

    recorder->clear();
    for (int i = 0; i < 5; ++i)
        editor->timerCallback();
    EXPECT_FALSE (recorder->everything);
    EXPECT_TRUE (recorder->areas.isEmpty()) << "nothing changed, nothing to repaint";

    const juce::Point<int> highpassLed { 23, 50 }, lowpassLed { 150, 50 }, lfo4Led { 273 + 127 * 3 + 4, 50 };

    processor.hpMode->setValueNotifyingHost (0.0f);
    recorder->clear();
    editor->timerCallback();
    EXPECT_TRUE (recorder->covers (highpassLed));
    EXPECT_FALSE (recorder->covers (lowpassLed));

    processor.refreshRequested = false;
    recorder->clear();
    editor->timerCallback();
    EXPECT_TRUE (recorder->covers (lfo4Led)) << "the LFO LEDs go out when the engine rests";

    editor->setCachedComponentImage (nullptr);
}
} // namespace
