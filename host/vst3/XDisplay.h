// What a host program does with Xlib before any window opens (Linux).
#pragma once

namespace bzf::vst3 {

// Makes Xlib thread-safe and counts protocol errors instead of exiting on
// them. Without a window manager (Xvfb) the framework asks for properties
// that no one has created and draws such errors by the hundred; hosts built
// on toolkits note them and go on, and so does this one. Call before the
// first X connection. Does nothing on Windows.
void prepareXlib();

// How many protocol errors were ignored so far.
long ignoredXErrors();

} // namespace bzf::vst3
