// The component state of a JUCE VST3 plug-in: the processor's own state (for
// this plug-in its settings document) followed by data of the wrapper's own:
//
//   document | int64 0 | wrapper data (N bytes) | int64 N | "JUCEPrivateData"
//
// (integers little-endian; the wrapper data is a serialised ValueTree holding
// the wrapper's bypass switch). The framework's VST3 wrapper cuts this tail off
// again before the processor sees the state, so a state without it is a plain
// document to the plug-in.
#pragma once

#include <cstdint>
#include <vector>

namespace bzf::host {

struct ComponentState
{
    std::vector<std::uint8_t> document;
    std::vector<std::uint8_t> wrapperData; // the serialised ValueTree, empty if none
    bool hasWrapperTail = false;
};

// Splits a state as the wrapper does; a state without a well-formed tail is
// all document.
ComponentState splitComponentState(const std::vector<std::uint8_t>& state);

} // namespace bzf::host
