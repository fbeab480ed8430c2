/*
 * Drives the preset strip: the arrows and the menu pick an entry from the library's list, load its
 * state into the processor, and refresh the label. refresh() runs on the editor's timer. It
 * re-reads a preset's parameter values, keyed by parameter ID, only when the processor's current
 * preset name differs from comparedName. Each tick it compares the live values with that cache to
 * decide on the edited mark. Menu and dialog callbacks run later and hold a SafePointer, so they
 * do nothing once the bar is gone.
 */
#include "ui/PresetBar.h"

#include "shell/MainAudioProcessor.h"

#include <cmath>

namespace
{
// A document keeps four decimals: a setting within that of the preset's is the preset's.
constexpr float sameValue = 0.6e-4f;
} // namespace

PresetBar::PresetBar (MainAudioProcessor& p, brantix::PresetLibrary presetLibrary)
    : processor (p), library (std::move (presetLibrary))
{
    previousButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");
    nameButton.setTooltip ("Presets");
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    // The menu returns 0 when it is dismissed without a pick, so only a real choice reaches
    // menuItemChosen().
    nameButton.onClick = [this] {
        createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (nameButton),
                                    [safe = juce::Component::SafePointer<PresetBar> (this)] (int result) {
                                        if (safe != nullptr && result != 0)
                                            safe->menuItemChosen (result);
                                    });
    };
    for (auto* button : { &previousButton, &nextButton, &nameButton })
        addAndMakeVisible (*button);
    refresh();
}

PresetBar::~PresetBar() = default;

void PresetBar::resized()
{
    auto area = getLocalBounds();
    // The arrows take the height plus 4 pixels at each end, and the name button fills the middle,
    // inset 4 pixels on each side.
    previousButton.setBounds (area.removeFromLeft (getHeight() + 4));
    nextButton.setBounds (area.removeFromRight (getHeight() + 4));
    nameButton.setBounds (area.reduced (4, 0));
}

void PresetBar::refresh()
{
    const auto name = processor.currentPresetName();
    // The name is unmatched or its state cannot be read: presetValues stays empty and no mark is
    // shown. Several entries share the name: the last readable one wins, since the loop does not
    // stop.
    if (name != comparedName)
    {
        comparedName = name;
        presetValues.clear();
        for (const auto& entry : library.list())
            if (entry.name == name)
                if (const auto state = library.stateOf (entry))
                    presetValues = brantix::parameterValuesOf (*state);
    }

    bool edited = false;
    if (! presetValues.empty())
    {
        // Only hosted parameters carry an ID, and those absent from the preset are ignored. For a
        // preset value of 0.5, 0.50004 differs by 0.00004 and still counts as the preset's, while
        // 0.5001 marks it edited.
        for (auto* parameter : processor.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            {
                const auto found = presetValues.find (hosted->getParameterID().toStdString());
                if (found != presetValues.end() && std::abs (parameter->getValue() - found->second) > sameValue)
                    edited = true;
            }
    }

    // An empty name shows as "Default". The text is set only when it differs, so a tick with
    // nothing new leaves the button alone.
    const auto text = (name.isNotEmpty() ? name : juce::String ("Default")) + (edited ? editedMark : "");
    if (nameButton.getButtonText() != text)
        nameButton.setButtonText (text);
}

juce::PopupMenu PresetBar::createMenu() const
{
    // IDs start at 1 because 0 means dismissed. The user header goes in once, before the first
    // non-factory entry, and every later entry sits under it. current is -1 when no name matches,
    // and then nothing is ticked.
    const auto entries = library.list();
    const auto current = currentIndex (entries);
    juce::PopupMenu menu;
    menu.addSectionHeader ("Factory presets");
    bool userHeader = false;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        if (! entries[(size_t) i].factory && ! userHeader)
        {
            menu.addSectionHeader ("User presets");
            userHeader = true;
        }
        menu.addItem (i + 1, entries[(size_t) i].name, true, i == current);
    }
    menu.addSeparator();
    menu.addItem (saveItemId, "Save as user preset...");
    menu.addItem (showFolderItemId, "Show user presets folder");
    return menu;
}

void PresetBar::menuItemChosen (int itemId)
{
    if (itemId == saveItemId)
        return askForName();
    if (itemId == showFolderItemId)
    {
        // The folder is created first so that there is always something to open.
        library.userFolder().createDirectory();
        library.userFolder().startAsProcess();
        return;
    }
    const auto entries = library.list();
    // The list is read afresh, and an ID outside 1 to size loads nothing.
    if (itemId >= 1 && itemId <= (int) entries.size())
        load (entries[(size_t) itemId - 1]);
}

int PresetBar::currentIndex (const std::vector<brantix::PresetEntry>& entries) const
{
    const auto name = processor.currentPresetName();
    // This is the first entry whose name matches, or -1.
    for (int i = 0; i < (int) entries.size(); ++i)
        if (entries[(size_t) i].name == name)
            return i;
    return -1;
}

void PresetBar::step (int delta)
{
    const auto entries = library.list();
    if (entries.empty())
        return;
    const int count = (int) entries.size();
    const int current = currentIndex (entries);
    // Adding count keeps C++'s negative remainder in range. With 5 entries, current 0 and delta
    // -1: (-1 % 5 + 5) % 5 = 4, the last. With no current entry, a positive delta gives the first;
    // zero or a negative delta gives the last.
    const int next = current < 0 ? (delta > 0 ? 0 : count - 1) : ((current + delta) % count + count) % count;
    load (entries[(size_t) next]);
}

void PresetBar::load (const brantix::PresetEntry& entry)
{
    // An entry whose state cannot be read leaves the processor and the label unchanged.
    if (const auto state = library.stateOf (entry))
    {
        processor.loadPreset (entry.name, *state);
        refresh();
    }
}

bool PresetBar::saveAs (const juce::String& name)
{
    // On failure nothing is refreshed and the caller reports it.
    if (! library.saveUser (name, processor.stateAsPreset (name)))
        return false;
    comparedName.clear(); // the file may have replaced one of that name
    refresh();
    return true;
}

void PresetBar::askForName()
{
    // The bar owns the dialog through nameDialog, and asking again replaces it.
    nameDialog = std::make_unique<juce::AlertWindow> ("Save as user preset", "Name:", juce::MessageBoxIconType::NoIcon);
    const auto current = processor.currentPresetName();
    nameDialog->addTextEditor ("name", current.isNotEmpty() ? current : juce::String ("My preset"));
    nameDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    nameDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    nameDialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<PresetBar> (this)] (int result) {
        // This second check leaves the callback with nothing to do once the dialog has been reset.
        if (safe == nullptr || safe->nameDialog == nullptr)
            return;
        // The name is read before reset(), which destroys the editor holding it. Result 1 is Save
        // (or Return) and 0 is Cancel (or Escape).
        const auto name = safe->nameDialog->getTextEditorContents ("name").trim();
        safe->nameDialog.reset();
        if (result == 1 && ! safe->saveAs (name))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved",
                                                    "\"" + name + "\" cannot be saved as a preset name in\n"
                                                        + safe->getLibrary().userFolder().getFullPathName());
    }));
}
