// The value side of --set KEY=VALUE, as the three tools read it: a plain
// number from 0 to 1 is a normalised value; anything else is text in the
// parameter's own units ("1 kHz", "24 dB/oct", "45 %"), read by the plug-in.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bzf::tool {

// The normalised value, or nothing when the text is not a plain number from 0 to 1.
std::optional<float> normalisedNumber(const std::string& text);

// A plug-in's text reading, through a call that leaves the value as it was
// when it cannot read the text and says nothing (JUCE's VST2 and VST3
// wrappers): read(from) puts the parameter at `from`, has the plug-in read
// the text and returns the value that results. Text that is read lands on
// the same value from both ends of the range; nothing otherwise.
std::optional<float> valueFromPluginText(const std::function<float(float from)>& read);

// The UsageError for text the plug-in could not read.
[[noreturn]] void throwUnreadableValue(const std::string& key, const std::string& value);

} // namespace bzf::tool
