// The editor open with its timer ticking while audio with every LFO and the
// sequencer in full use is processed on another thread. Run under
// ThreadSanitizer, any unsynchronised access between the two fails the run.

#include "EditorTestAccess.h"
#include "shell/MainAudioProcessor.h"
#include "ui/MainAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// Play head that reports playing at 140 bpm, at the quarter-note position the audio thread
// advances after each block. The position is atomic so that reading it while it is being written
// is not a data race under ThreadSanitizer.
struct MovingHost : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (140.0);
        info.setPpqPosition (ppq.load());
        return info;
    }

    std::atomic<double> ppq { 0.0 };
};

TEST (EditorStress, TicksPaintsAndControlsWhileModulatedAudioRuns)
{
    MainAudioProcessor processor;

    // Each of the six LFOs gets its own shape and the same fast speed. Even-numbered LFOs put
    // every routing depth at the top of its range and odd-numbered ones at the bottom, so all
    // routes are driven hard.
    for (size_t k = 0; k < 6; ++k)
    {
        processor.lfoShape[k]->setValueNotifyingHost ((float) k / 29.0f);
        processor.lfoSpeed[k]->setValueNotifyingHost (0.8f);
        for (auto* depth : { processor.lfoToHpFreq[k], processor.lfoToLpFreq[k], processor.lfoToHpReso[k],
                             processor.lfoToLpReso[k], processor.lfoToNextLfo[k] })
            depth->setValueNotifyingHost (k % 2 == 0 ? 1.0f : 0.0f);
    }
    // The ten sequencer rows push the two cutoffs from opposite ends of their ranges, and the
    // direction alternates from row to row.
    for (size_t r = 0; r < 10; ++r)
    {
        processor.seqToHpFreq[r]->setValueNotifyingHost (r % 2 == 0 ? 1.0f : 0.0f);
        processor.seqToLpFreq[r]->setValueNotifyingHost (r % 2 == 0 ? 0.0f : 1.0f);
    }

    MovingHost host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (48000.0, 256);

    std::unique_ptr<MainAudioProcessorEditor> editor (
        dynamic_cast<MainAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    EditorTestAccess ui (*editor);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // Each block gets fresh noise so the filters always have input, and the fixed seed of 3 makes
    // every run feed the same samples.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random noise (3);
        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, noise.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
            // Advances by one block in quarter notes: 256 / 48000 s times 140 / 60 beats per
            // second is about 0.01244. Only this thread stores to ppq, so the separate load and
            // store never lose a step.
            host.ppq = host.ppq.load() + 256.0 / 48000.0 * 140.0 / 60.0;
            ++blocks;
        }
    });

    // The message thread: ticks, paints, the sync knobs, Randomize and view changes.
    // A fixed number of ticks, so that a slow sanitizer build does the same work.
    constexpr int tickTotal = 150;
    bool markersShown = false;

    for (int ticks = 1; ticks <= tickTotal; ++ticks)
    {
        editor->timerCallback();

        // A marker only has to be seen in one tick for the final check to pass.
        for (int k = 0; k < 6; ++k)
            markersShown = markersShown || ui.lfo (k).marker().isVisible();

        // Every fifth tick moves one LFO's sync knob, cycling through the six columns and
        // alternating between two values. Tick 5 sets LFO 1 to 1/9, and tick 10 sets LFO 2 to 0.
        if (ticks % 5 == 0)
            ui.lfo ((ticks / 5) % 6).knob (LfoColumn::sync).setValue ((ticks / 5) % 2 == 0 ? 0.0 : 1.0 / 9.0,
                                                                      juce::sendNotificationSync);
        if (ticks % 7 == 0)
            editor->buttonClicked (&ui.frequencer().randomizeButton());
        if (ticks % 11 == 0)
        {
            // Every eleventh tick turns a view on, the frequencer at tick 11 and the LFOs at tick
            // 22, and then paints the whole window while audio runs.
            auto& toggle = (ticks / 11) % 2 == 0 ? ui.showLfosToggle() : ui.frequencerToggle();
            toggle.setToggleState (true, juce::sendNotificationSync);
            editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (4));
    }

    // The audio thread must be stopped and joined before the stack objects it uses go away.
    stop = true;
    audio.join();
    // The host is declared after the processor, so it is destroyed first. Detaching it here means
    // the processor never holds a dangling play head.
    processor.setPlayHead (nullptr);

    EXPECT_GT (blocks.load(), 20) << "audio ran alongside the ticks";
    EXPECT_TRUE (markersShown) << "modulation keeps the engine busy, so the markers show";
}
} // namespace
