// Finding an LV2 plug-in through lilv and reading its description: ports,
// parameters (patch:writable properties), features and UIs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <lilv/lilv.h>

namespace bzf::lv2 {

enum class PortKind { audioIn, audioOut, atomIn, atomOut, controlIn, controlOut, other };

struct Port
{
    std::uint32_t index = 0;
    std::string symbol;
    std::string name;
    PortKind kind = PortKind::other;
    float defaultValue = 0.0f; // control ports; NaN where not described
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool optional = false; // lv2:connectionOptional
    std::string designation;
    std::uint32_t minimumSize = 0; // rsz:minimumSize of atom ports, 0 if none
};

// A property the host may set with patch:Set; its values are in its own range.
struct Parameter
{
    std::string uri;
    std::string id; // the URI past "<plug-in URI>:"
    std::string label;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    // lv2:scalePoint: the named values a host may offer as a list, by value.
    std::vector<std::pair<float, std::string>> scalePoints;
    bool enumeration = false; // lv2:enumeration: only the scale points are meant
    bool toggled = false;     // lv2:toggled: an on/off switch
};

struct UiInfo
{
    std::string uri;
    std::string binaryPath;
    std::string bundlePath;
    bool x11 = false;
    std::vector<std::string> requiredFeatures;
};

struct Description
{
    std::string uri;
    std::string name;
    std::string bundlePath;
    std::string binaryPath;
    std::vector<std::string> requiredFeatures;
    std::vector<std::string> extensionData;
    std::vector<Port> ports;
    // In URI order, as the description gives them, until orderParameters
    // puts them in the plug-in's own order.
    std::vector<Parameter> parameters;
    bool pluginOrder = false; // the index of each is then the plug-in's

    std::vector<UiInfo> uis;

    std::uint32_t count(PortKind kind) const;
    // The parameter with this index (when in the plug-in's order), ID or
    // label, in any case; null when none has.
    const Parameter* findParameter(const std::string& key) const;
    // Sorts the parameters by the order of these IDs (the plug-in's), those
    // it does not name last.
    void orderParameters(const std::vector<std::string>& ids);
};

class World
{
public:
    // Loads one bundle directory when bundleDir is set, else everything on
    // LV2_PATH (lilv's default path without it). Throws HostError.
    explicit World(const std::string& bundleDir);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Throws HostError when no valid plug-in has this URI.
    const LilvPlugin* plugin(const std::string& uri) const;
    Description describe(const LilvPlugin* plugin) const;

    LilvWorld* get() const { return world_; }

private:
    std::vector<std::string> uris(LilvNodes* nodes) const; // frees nodes
    float number(const LilvNode* subject, const char* predicate) const;

    LilvWorld* world_;
    std::string where_; // for messages: the bundle or the search path
};

} // namespace bzf::lv2
