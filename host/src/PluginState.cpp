// The plug-in's state: its chunks and its programs.

#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "VstString.h"
#include "bzf/host/Plugin.h"

namespace bzf::host
{

std::vector<std::uint8_t> Plugin::chunk (bool program)
{
    // The mutex is held exclusively while the plug-in hands back its pointer and size, and the
    // bytes are copied into a caller-owned vector before it is released.
    const std::unique_lock<std::shared_mutex> lock (chunkMutex_);
    void* data = nullptr;
    const VstIntPtr size = dispatch (effGetChunk, program ? 1 : 0, 0, &data);
    // A size of zero or less, or no pointer, gives an empty vector.
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    return std::vector<std::uint8_t> (bytes, bytes + size);
}

VstIntPtr Plugin::setChunk (const std::vector<std::uint8_t>& data, bool program)
{
    // Plug-ins take a non-const pointer; give them a copy.
    std::vector<std::uint8_t> copy (data);
    // An empty input still gets one zero byte so the plug-in receives a real pointer, while the
    // size passed below stays 0.
    if (copy.empty())
        copy.push_back (0);
    // A shared lock lets several sets overlap each other but never a chunk read.
    const std::shared_lock<std::shared_mutex> lock (chunkMutex_);
    return dispatch (effSetChunk, program ? 1 : 0, static_cast<VstIntPtr> (data.size()), copy.data());
}

int Plugin::program()
{
    return static_cast<int> (dispatch (effGetProgram));
}

void Plugin::setProgram (int index)
{
    dispatch (effSetProgram, 0, index);
}

std::string Plugin::programName()
{
    return getString (effGetProgramName);
}

void Plugin::setProgramName (const std::string& name)
{
    char buf[kStringBufferSize];
    copyString (buf, name.c_str(), kVstMaxProgNameLen + 1);
    dispatch (effSetProgramName, 0, 0, buf);
}

std::optional<std::string> Plugin::programNameIndexed (int index)
{
    char buf[kStringBufferSize];
    std::memset (buf, 0, sizeof (buf));
    if (dispatch (effGetProgramNameIndexed, index, -1, buf) == 0)
        return std::nullopt;
    // Forcing the last byte to zero keeps the string inside buf even if the plug-in wrote no
    // terminator.
    buf[sizeof (buf) - 1] = '\0';
    return std::string (buf);
}

} // namespace bzf::host
