// bzf-editor-snapshot: draws the editor of fresh processors to PNG files with
// the framework's software renderer. Needs no display.
//
//   bzf-editor-snapshot <output directory>
//
// Writes editor-default.png (a fresh instance), editor-filters.png,
// editor-lfos.png and editor-frequencer.png (one instance in each view,
// chosen as a user would, with the view toggles), and each again at 200 %
// zoom as editor-*-200.png. The LFO and Frequencer
// pictures are taken after two seconds of audio at 120 bpm, so that their
// markers and step lamps show what a playing host would see.

#include "EditorTestAccess.h"
#include "shell/MainAudioProcessor.h"
#include "ui/MainAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
bool writeSnapshot (juce::Component& editor, const juce::File& file, float scale)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }

    std::printf ("%s: %d x %d\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return true;
}

void setParameter (juce::AudioProcessorParameter* p, float value)
{
    p->setValueNotifyingHost (value);
}

// A host playing at 120 bpm from the start of the song.
struct PlayingHost : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        info.setTimeSignature (TimeSignature {});
        return info;
    }

    double ppq = 0.0;
};

void playAudio (MainAudioProcessor& processor, double seconds)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    PlayingHost host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random noise (7);

    for (int done = 0; done < (int) (seconds * rate); done += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, noise.nextFloat() * 0.2f - 0.1f);
        processor.processBlock (buffer, midi);
        host.ppq += blockSize / rate * 2.0;
    }

    processor.setPlayHead (nullptr);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: bzf-editor-snapshot <output directory>\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File directory = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! directory.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    struct Shot
    {
        const char* name;
        std::function<void (MainAudioProcessor&)> prepare;
        std::function<void (MainAudioProcessorEditor&)> choose;
    };

    // Switches a view on as a user would; an editor that opened in it stays there.
    const auto switchOn = [] (juce::Button& b) { b.setToggleState (true, juce::sendNotificationSync); };

    // Settings that show what each view is for: a resonant band, a running
    // LFO and a few sequencer steps.
    const auto dressed = [] (MainAudioProcessor& p)
    {
        setParameter (p.hpFreq, 0.25f);
        setParameter (p.lpFreq, 0.7f);
        setParameter (p.lpReso, 0.62f);
        setParameter (p.hpMode, 0.3333f);
        setParameter (p.link, 1.0f);
    };

    // Six LFOs of different shapes and rates, each with its own depths.
    const auto withLfos = [dressed] (MainAudioProcessor& p)
    {
        dressed (p);
        for (size_t k = 0; k < 6; ++k)
        {
            const float f = (float) k / 5.0f;
            setParameter (p.lfoShape[k], (float) k / 29.0f);
            setParameter (p.lfoSpeed[k], 0.35f + 0.3f * f);
            setParameter (p.lfoPhase[k], f);
            setParameter (p.lfoCurve[k], 0.3f + 0.4f * f);
            setParameter (p.lfoToHpFreq[k], 0.5f + 0.25f * (1.0f - f));
            setParameter (p.lfoToLpFreq[k], 0.5f - 0.2f * f);
            setParameter (p.lfoToLpReso[k], 0.5f + 0.1f * f);
        }
        setParameter (p.lfoSync[3], 3.0f / 9.0f); // "Tempo": the note-value knob
        setParameter (p.lfoMode[3], 0.5f);
        playAudio (p, 2.0);
    };

    // Sequencer steps pushing both cutoffs, then two seconds of playing.
    const auto withSteps = [dressed] (MainAudioProcessor& p)
    {
        dressed (p);
        for (size_t r = 0; r < 10; ++r)
        {
            const float f = (float) r / 9.0f;
            setParameter (p.seqToHpFreq[r], 0.5f + 0.4f * std::sin (f * 6.0f));
            setParameter (p.seqToLpFreq[r], 0.5f + 0.3f * std::cos (f * 5.0f));
        }
        setParameter (p.seqOffset, (8.0f + 1024.0f) / 2048.0f);
        setParameter (p.seqRandomHp, 0.8f);
        setParameter (p.seqRandomLp, 0.35f);
        playAudio (p, 2.0);
    };

    const Shot shots[] {
        { "editor-default.png", [] (MainAudioProcessor&) {}, [] (MainAudioProcessorEditor&) {} },
        { "editor-filters.png", dressed, [] (MainAudioProcessorEditor&) {} },
        { "editor-lfos.png", withLfos, [&] (MainAudioProcessorEditor& e) { switchOn (EditorTestAccess (e).showLfosToggle()); } },
        { "editor-frequencer.png", withSteps, [&] (MainAudioProcessorEditor& e) { switchOn (EditorTestAccess (e).frequencerToggle()); } },
    };

    bool ok = true;

    for (const int zoom : { 100, 200 })
    for (const auto& shot : shots)
    {
        MainAudioProcessor processor;
        processor.setSetting (MainAudioProcessorEditor::zoomAttribute, juce::String (zoom));
        shot.prepare (processor);
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto* editor = dynamic_cast<MainAudioProcessorEditor*> (created.get());

        if (editor == nullptr)
        {
            std::fprintf (stderr, "the processor made no editor of the expected kind\n");
            return 1;
        }

        shot.choose (*editor);
        // One tick: the controls, the markers and the lamps.
        editor->timerCallback();
        // The zoom is the editor's transform, which a snapshot leaves to the
        // parent: draw at the zoom's scale instead.
        const juce::String name (shot.name);
        const auto file = zoom == 100 ? name : name.upToLastOccurrenceOf (".png", false, false) + "-200.png";
        ok = writeSnapshot (*editor, directory.getChildFile (file), (float) editor->getZoomPercent() / 100.0f) && ok;
    }

    return ok ? 0 : 1;
}
