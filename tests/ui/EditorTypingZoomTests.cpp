// The editor for today's users: the Ladder switch in every view, values
// typed into the knobs' value boxes, names on hover and the zoom.

#include "EditorTestAccess.h"
#include "UiTestSupport.h"
#include "shell/MainAudioProcessor.h"
#include "ui/MainAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace juce
{
// The framework's own message pump (its Linux message loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using uitest::click;
using uitest::openEditor;


// Walks the whole tree depth first, hidden children included, and collects every ParameterSlider,
// even ones nested inside another.
void findKnobs (juce::Component& root, std::vector<ParameterSlider*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (auto* knob = dynamic_cast<ParameterSlider*> (child))
            found.push_back (knob);
        findKnobs (*child, found);
    }
}

// The value box is the knob's first Label child. The exception thrown when there is none fails the
// calling test.
juce::Label& valueBox (ParameterSlider& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return *box;
    throw std::runtime_error ("knob without a value box");
}

enum class Finish
{
    returnKey,
    escapeKey,
    focusLoss
};

// Opens the value text as a click does (off the desktop a click cannot hit
// it), types and finishes as a user does.
void type (ParameterSlider& knob, const juce::String& text, Finish finish)
{
    // An ASSERT in this void helper returns only from the helper, so the calling test carries on
    // after a failure.
    auto& box = valueBox (knob);
    ASSERT_TRUE (box.isEditableOnSingleClick());
    box.showEditor();
    auto* field = box.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    // Sets the text without sending a change message; only the finish below should apply it.
    field->setText (text, false);

    if (finish == Finish::returnKey)
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    else if (finish == Finish::escapeKey)
        field->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    else
        field->focusLost (juce::Component::focusChangedByMouseClick);

    // The text field tells the label through posted messages.
    for (int i = 0; i < 10; ++i)
        juce::dispatchNextMessageOnSystemQueue (true);
    // The editor being gone shows that the label has handled the finish.
    EXPECT_EQ (box.getCurrentTextEditor(), nullptr);
}

// Every gesture and value a host would be told about, in order.
struct HostLog : juce::AudioProcessorParameter::Listener
{
    // Like the counter above, but it records each gesture and value as text in arrival order. It
    // must be destroyed before the processor.
    explicit HostLog (MainAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~HostLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int index, float) override { events.push_back ("value " + std::to_string (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + std::to_string (index));
    }

    MainAudioProcessor& processor;
    std::vector<std::string> events;
};

TEST (EditorLadderTest, InsideTheWindowReadableAndOnTopInEveryView)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    editor->setVisible (true);
    EditorTestAccess ui (*editor);

    // The null entry checks the narrow view as it opens. Then come the frequencer view and the LFO
    // view, which switches the frequencer off.
    for (auto* viewToggle : { (juce::Button*) nullptr, (juce::Button*) &ui.frequencerToggle(),
                              (juce::Button*) &ui.showLfosToggle() })
    {
        if (viewToggle != nullptr)
            click (*viewToggle);
        SCOPED_TRACE (editor->getWidth());

        const auto window = editor->getLocalBounds();
        auto& toggle = ui.ladderToggle();
        auto& caption = ui.ladderCaption();
        EXPECT_TRUE (window.contains (toggle.getBounds()));
        EXPECT_TRUE (window.contains (caption.getBounds()));
        EXPECT_FALSE (toggle.getBounds().intersects (caption.getBounds()));

        // The caption's text fits its label, and the label's own place.
        const auto font = editor->getLookAndFeel().getLabelFont (caption);
        EXPECT_LE (font.getStringWidthFloat (caption.getText()), (float) caption.getWidth());

        // Nothing covers it: a click at its centre reaches it.
        EXPECT_EQ (editor->getComponentAt (toggle.getBounds().getCentre()), &toggle);
    }
}

TEST (EditorTypingTest, EveryKnobTakesBackItsOwnTextThroughTheValueBox)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    click (EditorTestAccess (*editor).showLfosToggle());

    std::vector<ParameterSlider*> knobs;
    findKnobs (*editor, knobs);
    ASSERT_GE (knobs.size(), (size_t) 6 * 7);

    int checked = 0;
    for (auto* knob : knobs)
    {
        auto* parameter = static_cast<juce::AudioProcessorParameter*> (knob->getParameter());
        // Both ends and inner points of each knob's range. A value with empty shown text is
        // skipped.
        for (const float value : { 0.0f, 1.0f / 9.0f, 0.3f, 0.62f, 1.0f })
        {
            parameter->setValueNotifyingHost (value);
            editor->timerCallback();
            const auto shown = valueBox (*knob).getText();
            if (shown.isEmpty())
                continue;

            // Somewhere else inside every knob's travel (a choice knob stops at its last entry).
            parameter->setValueNotifyingHost (value > 0.2f ? 0.0f : 0.15f);
            editor->timerCallback();
            // Typing back exactly the shown text must restore that value, so every displayed text
            // parses to itself.
            type (*knob, shown, Finish::returnKey);
            EXPECT_EQ (parameter->getCurrentValueAsText(), shown) << parameter->getName (100);
            EXPECT_EQ (valueBox (*knob).getText(), shown);
            ++checked;
        }
    }
    // Five values per knob means at least 41 knobs with non-empty text are needed to pass 200.
    EXPECT_GT (checked, 200);
}

TEST (EditorTypingTest, ReturnAndFocusLossApplyAsOneGestureEscapeAndNonsenseChangeNothing)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    auto& cutoff = ui.highpass().knob (FilterColumn::frequency);
    auto& resonance = ui.highpass().knob (FilterColumn::resonance);
    auto& slope = ui.lowpass().knob (FilterColumn::mode);
    const auto hp = std::to_string (processor.hpFreq->getParameterIndex());
    const auto reso = std::to_string (processor.hpReso->getParameterIndex());
    const auto mode = std::to_string (processor.lpMode->getParameterIndex());

    struct Case
    {
        ParameterSlider* knob;
        const char* typed;
        Finish finish;
        const char* shows;
        std::vector<std::string> events;
    };
    // The cases run in order on one processor. The three rejected entries expect the values the
    // accepted ones left behind: 1000 Hz, 45 % and 24 dB/oct. An accepted entry is one begin,
    // value and end. Escape, unparsable text and a slope that is not offered produce no events at
    // all.
    const Case cases[] {
        { &cutoff, "1 kHz", Finish::returnKey, "1000 Hz", { "begin " + hp, "value " + hp, "end " + hp } },
        { &resonance, "45", Finish::focusLoss, "45 %", { "begin " + reso, "value " + reso, "end " + reso } },
        { &slope, "24 dB/oct", Finish::returnKey, "24 dB/oct", { "begin " + mode, "value " + mode, "end " + mode } },
        { &cutoff, "2k", Finish::escapeKey, "1000 Hz", {} },
        { &resonance, "loud", Finish::returnKey, "45 %", {} },
        { &slope, "96 dB/oct", Finish::focusLoss, "24 dB/oct", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // A fresh log per case keeps each case's events separate.
        HostLog log (processor);
        type (*c.knob, c.typed, c.finish);
        EXPECT_EQ (log.events, c.events);
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (c.knob->getParameter())->getCurrentValueAsText(),
                   c.shows);
    }
}

TEST (EditorTypingTest, ATypedCutoffWithLinkOnMovesBothInOneGesture)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    processor.hpFreq->setValueNotifyingHost (0.3f);
    processor.lpFreq->setValueNotifyingHost (0.6f);
    editor->timerCallback();
    click (ui.linkToggle());

    HostLog log (processor);
    type (ui.highpass().knob (FilterColumn::frequency), "1k", Finish::returnKey);
    // Link keeps the 0.6 − 0.3 = 0.3 difference, even for a typed value.
    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (processor.lpFreq)->getValue()
                     - static_cast<juce::AudioProcessorParameter*> (processor.hpFreq)->getValue(),
                 0.3f, 2e-4f);
    const auto hp = std::to_string (processor.hpFreq->getParameterIndex());
    const auto lp = std::to_string (processor.lpFreq->getParameterIndex());
    // Both gestures begin before either value is written, and both end after.
    const std::vector<std::string> expected { "begin " + hp, "begin " + lp, "value " + hp, "value " + lp,
                                              "end " + hp, "end " + lp };
    EXPECT_EQ (log.events, expected);
}

TEST (EditorHoverTest, KnobsAndTogglesNameTheirParameterAndValue)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    auto& cutoff = ui.highpass().knob (FilterColumn::frequency);

    // Tooltips read "name: value text", and the value box carries the same tooltip as its knob.
    EXPECT_EQ (cutoff.getTooltip(), "Highpass frequency: 5.0 Hz");
    EXPECT_EQ (valueBox (cutoff).getTooltip(), cutoff.getTooltip()) << "the value text shows it too";
    EXPECT_EQ (ui.lfo (2).knob (LfoColumn::phase).getTooltip(), "LFO 3 phase: 0");
    EXPECT_EQ (ui.ladderToggle().getTooltip(), "Filter mode: Butterworth");
    EXPECT_EQ (ui.linkToggle().getTooltip(), "Link frequencies: Off");
    EXPECT_EQ (ui.showLfosToggle().getTooltip(), "Show LFOs: Off");

    // They follow the host and the user within a tick.
    processor.hpFreq->setValueNotifyingHost (0.5f);
    click (ui.ladderToggle());
    click (ui.showLfosToggle());
    // One tick brings every tooltip up to date.
    editor->timerCallback();
    EXPECT_EQ (cutoff.getTooltip(), "Highpass frequency: 447 Hz");
    EXPECT_EQ (valueBox (cutoff).getTooltip(), "Highpass frequency: 447 Hz");
    EXPECT_EQ (ui.ladderToggle().getTooltip(), "Filter mode: Grunge Ladder");
    EXPECT_EQ (ui.showLfosToggle().getTooltip(), "Show LFOs: On");
}

TEST (EditorZoomTest, TheMenuOffersEachFactorAndTicksTheCurrentOne)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    editor->setZoomPercent (150);

    std::vector<std::pair<int, bool>> items;
    const auto menu = editor->createZoomMenu();
    // Entries with ID 0 carry no factor and are skipped; the other IDs are the percentages
    // themselves.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            items.push_back ({ it.getItem().itemID, it.getItem().isTicked });

    const std::vector<std::pair<int, bool>> expected { { 100, false }, { 125, false }, { 150, true },
                                                       { 175, false }, { 200, false } };
    EXPECT_EQ (items, expected);
}

TEST (EditorZoomTest, EachFactorScalesEveryViewAndAt100TheEditorIsUntransformed)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    EditorTestAccess ui (*editor);
    EXPECT_FALSE (editor->isTransformed());

    for (const int percent : MainAudioProcessorEditor::zoomPercents)
    {
        editor->setZoomPercent (percent);
        // Frequencer gives 520, LFOs give 1028 with the frequencer off, and LFOs again give 266,
        // so every factor is checked at all three widths.
        for (auto* viewToggle : { (juce::Button*) &ui.frequencerToggle(), (juce::Button*) &ui.showLfosToggle(),
                                  (juce::Button*) &ui.showLfosToggle() })
        {
            click (*viewToggle);
            const auto shown = editor->getBoundsInParent();
            const double factor = percent / 100.0;
            SCOPED_TRACE (testing::Message() << percent << " % at " << editor->getWidth());
            // Sizes round up: the window covers the whole scaled layout.
            EXPECT_EQ (shown.getWidth(), (int) std::ceil (editor->getWidth() * factor));
            // For example, at 125 % the height is 572 × 1.25 = 715, and at 175 % the width 266 ×
            // 1.75 = 465.5 rounds up to 466.
            EXPECT_EQ (shown.getHeight(), (int) std::ceil (MainAudioProcessorEditor::windowHeight * factor));
            EXPECT_EQ (editor->getHeight(), MainAudioProcessorEditor::windowHeight) << "the layout itself stays";
        }
    }

    editor->setZoomPercent (100);
    EXPECT_FALSE (editor->isTransformed());
    // 130 is not one of the offered factors, so the zoom stays at 100.
    editor->setZoomPercent (130);
    EXPECT_EQ (editor->getZoomPercent(), 100) << "only the offered factors";
}

TEST (EditorZoomTest, TheHostScaleAndTheZoomMultiply)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    editor->setZoomPercent (150);
    editor->setScaleFactor (2.0f);
    // The two multiply: 266 × 1.5 × 2 = 798.
    EXPECT_EQ (editor->getBoundsInParent().getWidth(), 266 * 3);
    EXPECT_EQ (editor->getZoomPercent(), 150) << "the host's scale does not replace the user's zoom";
}

TEST (EditorZoomTest, ThePickSurvivesASaveAndLoadAndOlderDocumentsOpenAt100)
{
    juce::MemoryBlock saved;
    {
        MainAudioProcessor processor;
        auto editor = openEditor (processor);
        editor->setZoomPercent (175);
        // The editor is closed before saving, so the processor must keep the zoom itself.
        editor.reset();
        processor.getStateInformation (saved);
    }
    // Skips the 8-byte header, laid out as the blocks below build it: four tag bytes, then a
    // 4-byte length, then the text.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8);
    EXPECT_TRUE (text.contains (" editorZoom=\"175\"")) << text;

    MainAudioProcessor loaded;
    loaded.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (openEditor (loaded)->getZoomPercent(), 175);

    // A document without the attribute, or with one this version does not offer.
    for (const char* attribute : { "", " editorZoom=\"300\"", " editorZoom=\"abc\"" })
    {
        // A missing attribute, the unoffered 300 and the non-numeric abc must all open at 100.
        const std::string document = std::string ("<settings hp_freq=\"0.5\"") + attribute + "/>";
        juce::MemoryBlock block;
        const auto length = (juce::uint32) document.size();
        // The tag, then the length in the machine's byte order, then the text with its terminating
        // zero (size + 1).
        block.append ("VC2!", 4);
        block.append (&length, 4);
        block.append (document.c_str(), document.size() + 1);

        MainAudioProcessor other;
        other.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (openEditor (other)->getZoomPercent(), 100) << attribute;
    }
}

// The oversampling choice at the end of the preset strip: a pick reaches the
// processor (and the host, as latency); a load shows at the next tick.
TEST (EditorOversamplingTest, APickSetsTheFactorAndALoadedOneShows)
{
    MainAudioProcessor processor;
    auto editor = openEditor (processor);
    auto& box = EditorTestAccess (*editor).oversamplingBox();
    // Four choices, with item IDs equal to the factors, so the ID 4 selected below shows "4x".
    ASSERT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.getText(), "1x") << "a fresh instance runs at the host rate";

    for (const int factor : { 4, 8, 2, 1 })
    {
        box.setSelectedId (factor, juce::sendNotificationSync);
        EXPECT_EQ (box.getText(), juce::String (factor) + "x");
        EXPECT_EQ (processor.getOversampling(), factor);
        // The latency the host sees matches the processor's own figure for that factor.
        EXPECT_EQ (processor.getLatencySamples(), processor.latencyForOversampling (factor));
        EXPECT_EQ (processor.getSetting ("oversampling"), juce::String (factor));
    }

    // A factor set from outside, or one restored from saved state, only shows in the box after a
    // tick.
    processor.setOversampling (8);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setOversampling (2);
    editor->timerCallback();
    EXPECT_EQ (box.getText(), "2x");
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    editor->timerCallback();
    EXPECT_EQ (box.getText(), "8x");
}
} // namespace
