// bzf-editor-snapshot: draws the editor of fresh processors to PNG files with
// the framework's software renderer. Needs no display.
//
//   bzf-editor-snapshot <output directory>
//
// Writes editor-default.png (a fresh instance), editor-filters.png,
// editor-lfos.png and editor-frequencer.png (one instance in each view,
// chosen as a user would, with the view toggles).

#include "shell/MainAudioProcessor.h"
#include "ui/MainAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace
{
bool writeSnapshot (juce::Component& editor, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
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

    const auto click = [] (juce::Button& b) { b.setToggleState (! b.getToggleState(), juce::sendNotificationSync); };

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

    const Shot shots[] {
        { "editor-default.png", [] (MainAudioProcessor&) {}, [] (MainAudioProcessorEditor&) {} },
        { "editor-filters.png", dressed, [] (MainAudioProcessorEditor&) {} },
        { "editor-lfos.png", dressed, [&] (MainAudioProcessorEditor& e) { click (e.showLfosToggle); } },
        { "editor-frequencer.png", dressed, [&] (MainAudioProcessorEditor& e) { click (e.frequencerToggle); } },
    };

    bool ok = true;

    for (const auto& shot : shots)
    {
        MainAudioProcessor processor;
        shot.prepare (processor);
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto* editor = dynamic_cast<MainAudioProcessorEditor*> (created.get());

        if (editor == nullptr)
        {
            std::fprintf (stderr, "the processor made no editor of the expected kind\n");
            return 1;
        }

        shot.choose (*editor);
        editor->refreshControls();
        ok = writeSnapshot (*editor, directory.getChildFile (shot.name)) && ok;
    }

    return ok ? 0 : 1;
}
