#pragma once

#include <juce_core/juce_core.h>

// Pieces of the settings document that depend on the machine or the clock,
// kept apart so that tests can check their rules.
namespace brantix::settings
{
// The tail of the host executable's path that names the host: the second half
// of its components, at least everything after the first one.
juce::String dawFromExecutablePath (const juce::String& path);

// Full path of the executable file of the process that loaded us.
juce::String hostExecutablePath();

// The operating system's name of the effective user; empty when unknown.
juce::String currentUserName();

// Now, in UTC, as 2026-12-12T21:44:37Z.
juce::String utcTimestamp();

// The framework's string-to-number rule, safe for any text: an exponent with
// more significant digits than an int holds (which that reader would overflow)
// is shortened to nine nines, so the value is infinite or zero as it should be.
double readNumber (const juce::String& text);

// "%.4f" with a point as decimal separator, whatever the process locale.
juce::String formatNormalised (float value);
} // namespace brantix::settings
