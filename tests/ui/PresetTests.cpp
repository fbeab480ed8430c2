// The presets from the editor: the factory presets and the user's own, the
// menu, next and previous, the name and its edited mark, and how a load
// reaches the host.

#include "shell/MainAudioProcessor.h"
#include "shell/PresetLibrary.h"
#include "ui/PresetBar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using brantix::factoryPresets;
using brantix::PresetLibrary;

// One menu item as the tests compare it: its ID, its text, and whether it is a section header and
// whether it is ticked.
struct MenuRow
{
    int id;
    std::string text;
    bool header, ticked;
    bool operator== (const MenuRow& o) const
    {
        return id == o.id && text == o.text && header == o.header && ticked == o.ticked;
    }
};

// Flattens the menu's items in order and leaves out separators.
std::vector<MenuRow> rows (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> list;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            list.push_back ({ item.itemID, item.text.toStdString(), item.isSectionHeader, item.isTicked });
    }
    return list;
}

// Every parameter holds the value the state gives it.
void expectValuesOf (MainAudioProcessor& processor, const juce::MemoryBlock& state)
{
    // The state is read as a map from parameter ID to normalised value, and each parameter is
    // looked up by its ID.
    const auto values = brantix::parameterValuesOf (state);
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter)->getParameterID().toStdString();
        ASSERT_TRUE (values.count (id)) << id;
        // Values may differ by up to 0.6e-4, to allow for rounding when the state is stored.
        EXPECT_NEAR (parameter->getValue(), values.at (id), 0.6e-4) << id;
    }
}

// Each test gets a new processor and a preset bar whose user folder is a new temporary folder,
// deleted in TearDown.
class Presets : public testing::Test
{
protected:
    // The name is picked so it does not exist yet, so tests never see files from earlier runs.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("bzf-user-presets", "");
    MainAudioProcessor processor;
    PresetBar bar { processor, PresetLibrary (folder) };

    void TearDown() override { folder.deleteRecursively(); }

    // Finds the menu ID of a non-header entry by its text. Returns 0 after recording a failure if
    // there is none.
    int idOf (const juce::String& name)
    {
        for (const auto& row : rows (bar.createMenu()))
            if (row.text == name.toStdString() && ! row.header)
                return row.id;
        ADD_FAILURE() << "no menu entry " << name;
        return 0;
    }
};

TEST_F (Presets, TheFactoryPresetsComeInitFirstThenByName)
{
    const auto& presets = factoryPresets();
    ASSERT_GE (presets.size(), 12u);
    EXPECT_EQ (presets.front().name, "Init");
    // The loop starts at 2, so it compares from entries 1 and 2 onward. Only the presets after
    // Init must be in strict order by name.
    for (size_t i = 2; i < presets.size(); ++i)
        EXPECT_LT (presets[i - 1].name, presets[i].name);
    for (const auto& preset : presets)
        EXPECT_FALSE (brantix::parameterValuesOf (preset.state).empty()) << preset.name;
    // The file name loses its extension, hyphens become spaces and each word is capitalised.
    EXPECT_EQ (brantix::presetNameFromFile ("ring-of-six.bzf"), "Ring Of Six");
}

TEST_F (Presets, TheMenuListsFactoryThenUserPresetsAndTicksTheCurrentOne)
{
    ASSERT_TRUE (bar.saveAs ("Zed"));
    ASSERT_TRUE (bar.saveAs ("Alpha 2"));
    ASSERT_TRUE (bar.saveAs ("alpha 10"));
    // Factory IDs start at 1, so ID 2 picks the second factory preset.
    bar.menuItemChosen (2); // the second factory preset

    // Factory entries have IDs i + 1 and user entries continue from n + 1. Users' names sort
    // without regard to case and with numbers compared by value, so "Alpha 2" comes before "alpha
    // 10".
    std::vector<MenuRow> expected { { 0, "Factory presets", true, false } };
    const auto& presets = factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        expected.push_back ({ (int) i + 1, presets[i].name.toStdString(), false, i == 1 });
    const int n = (int) presets.size();
    expected.push_back ({ 0, "User presets", true, false });
    expected.push_back ({ n + 1, "Alpha 2", false, false });
    expected.push_back ({ n + 2, "alpha 10", false, false });
    expected.push_back ({ n + 3, "Zed", false, false });
    expected.push_back ({ PresetBar::saveItemId, "Save as user preset...", false, false });
    expected.push_back ({ PresetBar::showFolderItemId, "Show user presets folder", false, false });
    EXPECT_EQ (rows (bar.createMenu()), expected);
}

TEST_F (Presets, ALoadSetsEveryValueAndShowsTheNameMarkedOnceASettingMoves)
{
    // The zoom and oversampling are changed before the load, to show that a load leaves them
    // alone.
    processor.setSetting ("editorZoom", "150");
    processor.setOversampling (4);
    EXPECT_EQ (bar.shownName(), "Default");

    bar.menuItemChosen (idOf ("Resonant Sweep"));
    // The menu ID minus 1 gives the index in the factory list.
    const auto& sweep = factoryPresets()[(size_t) idOf ("Resonant Sweep") - 1];
    expectValuesOf (processor, sweep.state);
    EXPECT_EQ (bar.shownName(), "Resonant Sweep");
    EXPECT_EQ (processor.getProgramName (0), "Resonant Sweep");
    EXPECT_EQ (processor.getSetting ("editorZoom"), "150") << "the user's zoom is no part of a preset";
    EXPECT_EQ (processor.getOversampling(), 4) << "nor is the oversampling";
    EXPECT_EQ (processor.getLatencySamples(), processor.latencyForOversampling (4));

    // Moving one parameter by 0.01 away from the preset's value is enough to mark the name as
    // edited.
    processor.lpFreq->setValueNotifyingHost (static_cast<juce::AudioProcessorParameter*> (processor.lpFreq)->getValue() + 0.01f);
    bar.refresh();
    EXPECT_EQ (bar.shownName(), juce::String ("Resonant Sweep") + PresetBar::editedMark);

    // Loading the same preset again removes the mark.
    bar.menuItemChosen (idOf ("Resonant Sweep"));
    EXPECT_EQ (bar.shownName(), "Resonant Sweep");
}

TEST_F (Presets, NextAndPreviousWalkTheWholeListAndWrap)
{
    ASSERT_TRUE (bar.saveAs ("Mine"));
    // Clearing the preset attribute leaves the processor with no current preset.
    processor.setSetting (MainAudioProcessor::presetAttribute, {});
    bar.refresh();

    // The list here is the factory presets followed by "Mine", and both directions wrap at the
    // ends.
    bar.step (1);
    EXPECT_EQ (bar.shownName(), "Init") << "from settings of no preset, next is the first";
    bar.step (-1);
    EXPECT_EQ (bar.shownName(), "Mine") << "before the first comes the last";
    bar.step (1);
    EXPECT_EQ (bar.shownName(), "Init");
    bar.step (1);
    EXPECT_EQ (bar.shownName(), factoryPresets()[1].name);
    // Stepping loads the preset's values, not only its name.
    expectValuesOf (processor, factoryPresets()[1].state);
}

TEST_F (Presets, AUserPresetComesBackInAnotherInstanceAndBadNamesWriteNothing)
{
    bar.menuItemChosen (idOf ("Grunge Drive"));
    processor.hpFreq->setValueNotifyingHost (0.4f);
    // Saving writes "<name>.bzf" into the user folder and makes the new preset the shown one.
    ASSERT_TRUE (bar.saveAs ("My Drive"));
    EXPECT_TRUE (folder.getChildFile ("My Drive.bzf").existsAsFile());
    EXPECT_EQ (bar.shownName(), "My Drive");
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    MainAudioProcessor other;
    // A second processor and bar that share the folder find the saved preset in their menu.
    PresetBar otherBar (other, PresetLibrary (folder));
    otherBar.menuItemChosen (
        [&] {
            for (const auto& row : rows (otherBar.createMenu()))
                if (row.text == "My Drive")
                    return row.id;
            return 0;
        }());
    expectValuesOf (other, saved);
    EXPECT_EQ (otherBar.shownName(), "My Drive");

    // Names that are refused: empty, a leading space, either slash, "..", and a factory name.
    for (const char* name : { "", " lead", "a/b", "..", "Init", "x\\y" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (bar.saveAs (name));
    }
    // Only "My Drive.bzf" exists, so none of the refused names wrote a file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

// Hosts that record gestures see one edit: every gesture opens before the
// first value changes and closes after the last.
TEST_F (Presets, ALoadReachesTheHostAsOneGesture)
{
    // Records the order of gesture starts, value changes and gesture ends that the processor
    // reports.
    struct Recorder : juce::AudioProcessorListener
    {
        std::vector<char> events; // b(egin), c(hange), e(nd)
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { events.push_back ('c'); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { events.push_back ('b'); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { events.push_back ('e'); }
    } recorder;
    processor.addListener (&recorder);
    bar.menuItemChosen (idOf ("Ring Of Six"));
    processor.removeListener (&recorder);

    const auto count = processor.getParameters().size();
    // Expected: one start for every parameter, then one change for each, then one end for each.
    std::vector<char> expected ((size_t) count, 'b');
    expected.insert (expected.end(), (size_t) count, 'c');
    expected.insert (expected.end(), (size_t) count, 'e');
    EXPECT_EQ (recorder.events, expected);
}

TEST (PresetFolder, FollowsXdgDataHomeAndFallsBackToTheHomeFolder)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto tail = "Brantix/Zephrin Filter/Presets";

    // An absolute XDG_DATA_HOME is used as the base of the user folder.
    setenv ("XDG_DATA_HOME", "/tmp/bzf-data", 1);
    EXPECT_EQ (PresetLibrary::defaultUserFolder(), juce::File ("/tmp/bzf-data").getChildFile (tail));
    setenv ("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ (PresetLibrary::defaultUserFolder(), home.getChildFile (".local/share").getChildFile (tail))
        << "a relative path is ignored";
    unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (PresetLibrary::defaultUserFolder(), home.getChildFile (".local/share").getChildFile (tail));

    // Puts back any value that was set before the test, so later tests see the same environment.
    if (saved.isNotEmpty())
        setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}

} // namespace
