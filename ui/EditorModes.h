#pragma once

#include "engine/Modes.h"

namespace brantix
{
// The values the editor's Ladder switch writes: entry 0, and 0.1, which
// rounds to entry 1 (at 1/9). Hosts record these in their automation.
constexpr float ladderSwitchValue (FilterType type) noexcept
{
    return type == FilterType::grungeLadder ? 0.1f : 0.0f;
}

// The editor shows the note-value knob instead of the speed knob for "Tempo"
// and for the index after it, which has no entry.
constexpr bool showsNoteValue (int syncIndex) noexcept
{
    return syncIndex == (int) SyncType::tempo || syncIndex == (int) SyncType::tempo + 1;
}
} // namespace brantix
