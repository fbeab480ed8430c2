/*
 * Hands out URIDs from 1 upward in the order URIs are first mapped, keeping 0 as none. Map and
 * unmap are exposed as C callbacks whose handle is this object.
 */
#include "UridMap.h"

namespace bzf::lv2 {

UridMap::UridMap()
{
    map_.handle = this;
    // Captureless lambdas convert to the plain function pointers the C structs need.
    map_.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->map(uri); };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<const UridMap*>(handle)->unmap(urid);
    };
    mapFeature_ = { LV2_URID__map, &map_ };
    unmapFeature_ = { LV2_URID__unmap, &unmap_ };
}

LV2_URID UridMap::map(const char* uri)
{
    if (uri == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // A new URI gets one past the current count; for a URI already known, try_emplace keeps its
    // old id.
    const auto [it, added] = ids_.try_emplace(uri, static_cast<LV2_URID>(uris_.size() + 1));
    if (added)
        uris_.push_back(it->first);
    return it->second;
}

const char* UridMap::unmap(LV2_URID urid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return urid == 0 || urid > uris_.size() ? nullptr : uris_[urid - 1].c_str();
}

} // namespace bzf::lv2
