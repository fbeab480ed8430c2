// The urid:map and urid:unmap features: one number per URI for the life of
// the host. Plug-ins may map from any of their threads, so it locks.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

namespace bzf::lv2 {

class UridMap
{
public:
    UridMap();
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(const char* uri);
    LV2_URID map(const std::string& uri) { return map(uri.c_str()); }
    // Null for a number never handed out.
    const char* unmap(LV2_URID urid) const;

    const LV2_Feature* mapFeature() const { return &mapFeature_; }
    const LV2_Feature* unmapFeature() const { return &unmapFeature_; }
    LV2_URID_Map* mapData() { return &map_; }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, LV2_URID> ids_;
    std::deque<std::string> uris_; // index urid - 1; a deque keeps c_str() stable
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
    LV2_Feature mapFeature_;
    LV2_Feature unmapFeature_;
};

} // namespace bzf::lv2
