/*
 * Loads a module's saved state from a file that holds either raw component state or a VST3 preset
 * wrapping it. readStateFile reads every byte through readStateBytes. When the bytes start with
 * the preset magic, it unwraps the component section, checks the preset's class ID against the
 * owner, and keeps the whole preset next to the component state. The component bytes are then
 * split to get their document. An owner with known parameter IDs rejects a document that does not
 * match them.
 */
#include "bzf/host/StateFile.h"

#include <fstream>
#include <iterator>

#include "bzf/host/ComponentState.h"
#include "bzf/host/Module.h"
#include "bzf/host/SettingsChunk.h"
#include "bzf/host/VstPreset.h"

namespace bzf::host {

std::vector<std::uint8_t> readStateBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HostError("cannot read state '" + path + "'");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        throw HostError("state '" + path + "' is empty");
    return bytes;
}

StateFile readStateFile(const std::string& path, const StateOwner& owner)
{
    auto bytes = readStateBytes(path);

    StateFile state;
    if (looksLikeVstPreset(bytes))
    {
        auto preset = readVstPreset(bytes);
        if (!preset)
            throw HostError("state '" + path + "' is a damaged VST3 preset (no component state where its header says)");
        // An owner without an ownsClassId callback counts as owning nothing, so it rejects every
        // preset rather than accepting one blindly.
        if (!owner.ownsClassId || !owner.ownsClassId(preset->classId))
            throw HostError("state '" + path + "' is a VST3 preset of another plug-in (class ID " + preset->classId
                            + "), not of " + owner.name);
        state.vstPreset = std::move(bytes);
        bytes = std::move(preset->component);
    }

    // The document is taken before the bytes move into componentState; swapping these two lines
    // would split an already emptied vector.
    state.document = splitComponentState(bytes).document;
    state.componentState = std::move(bytes);
    // A module that keeps its settings as a document of its parameters
    // ignores anything else without a word; say so instead of going on with
    // its defaults.
    if (!owner.parameterIds.empty() && !isSettingsDocumentFor(state.document, owner.parameterIds))
        throw HostError("state '" + path + "' is not a settings document of " + owner.name);
    return state;
}

} // namespace bzf::host
