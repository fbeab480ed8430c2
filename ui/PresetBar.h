// The preset strip along the bottom of the window: previous and next
// buttons, and the current preset's name (marked " *" once a setting differs
// from the preset) on a button that opens the preset menu: the factory
// presets, the user's presets, "Save as user preset..." and "Show user
// presets folder".
#pragma once

#include "shell/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

class MainAudioProcessor;

class PresetBar : public juce::Component
{
public:
    PresetBar (MainAudioProcessor& processor, brantix::PresetLibrary library = brantix::PresetLibrary());
    ~PresetBar() override;

    void resized() override;

    // Follows the settings: the name, and whether they still are the preset's.
    // Called by the editor's timer.
    void refresh();

    // The menu: entry i of the library's list has the ID i + 1.
    juce::PopupMenu createMenu() const;
    static constexpr int saveItemId = 10000;
    static constexpr int showFolderItemId = 10001;
    // What a pick from the menu does.
    void menuItemChosen (int itemId);

    // The preset `delta` places after the current one in the list, wrapping
    // round; the first (or last) when the settings came from none listed.
    void step (int delta);
    // Saves the current settings as the user preset `name` and makes it the
    // current one; false when the name is unusable or the file cannot be written.
    bool saveAs (const juce::String& name);

    juce::String shownName() const { return nameButton.getButtonText(); }
    const brantix::PresetLibrary& getLibrary() const noexcept { return library; }

    static constexpr const char* editedMark = " *";

private:
    void load (const brantix::PresetEntry& entry);
    void askForName();
    int currentIndex (const std::vector<brantix::PresetEntry>& entries) const;

    MainAudioProcessor& processor;
    brantix::PresetLibrary library;
    juce::TextButton previousButton { "<" }, nextButton { ">" }, nameButton;

    // The values of the preset named last, to tell whether the settings moved.
    juce::String comparedName;
    std::map<std::string, float> presetValues;

    std::unique_ptr<juce::AlertWindow> nameDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
