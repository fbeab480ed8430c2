/*
 * Loads lilv's world from either every installed bundle or a single bundle directory, then finds
 * and verifies one plug-in. It reads that plug-in into a Description: its ports with their kinds,
 * ranges, designations and sizes, its patch:writable parameters with their scale points, and its
 * UIs. The parameters start out sorted by URI. Until orderParameters reorders them and sets
 * pluginOrder, findParameter matches only by id or label, not by index.
 */
#include "World.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/ui/ui.h>

#include "bzf/host/Module.h"
#include "bzf/host/SameName.h"

namespace bzf::lv2 {

namespace {

using host::HostError;

// Predicate URIs built from lilv's namespace prefixes.
constexpr const char* kRdfsLabel = LILV_NS_RDFS "label";
constexpr const char* kRdfValue = LILV_NS_RDF "value";

// lilv hands out nodes the caller frees; these keep that in one place.
struct NodeFree { void operator()(LilvNode* n) const { lilv_node_free(n); } };
using Node = std::unique_ptr<LilvNode, NodeFree>;

// A null node gives an empty string, so absent optional properties simply become empty fields.
std::string text(const LilvNode* node)
{
    return node == nullptr ? std::string() : std::string(lilv_node_as_string(node));
}

// A null or non-URI node gives an empty path; the string lilv_file_uri_parse returns is released
// with lilv_free.
std::string filePath(const LilvNode* uri)
{
    if (uri == nullptr || !lilv_node_is_uri(uri))
        return {};
    char* path = lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr);
    std::string result = path != nullptr ? path : "";
    lilv_free(path);
    return result;
}

// NaN marks an absent or non-numeric value, so a missing bound can be told apart from 0.
float asFloat(const LilvNode* node)
{
    if (node != nullptr && (lilv_node_is_float(node) || lilv_node_is_int(node)))
        return lilv_node_as_float(node);
    return std::numeric_limits<float>::quiet_NaN();
}

} // namespace

std::uint32_t Description::count(PortKind kind) const
{
    return static_cast<std::uint32_t>(
        std::count_if(ports.begin(), ports.end(), [kind](const Port& p) { return p.kind == kind; }));
}

// A key of up to 9 digits, which keeps stoul in range, is taken as an index, but only once
// orderParameters has run. Otherwise, or when the index is too large, the key is matched by id
// first and then by label, so an id always wins over another parameter's label. With 5 parameters
// in plugin order, "3" gives parameters[3] and "7" is looked up as a name.
const Parameter* Description::findParameter(const std::string& key) const
{
    const bool digits = !key.empty() && key.size() <= 9
                     && std::all_of(key.begin(), key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (digits && pluginOrder && std::stoul(key) < parameters.size())
        return &parameters[std::stoul(key)];
    for (const auto field : { &Parameter::id, &Parameter::label })
        for (const auto& p : parameters)
            if (host::sameName(p.*field, key))
                return &p;
    return nullptr;
}

void Description::orderParameters(const std::vector<std::string>& ids)
{
    // An id not in the list ranks ids.size(), so unlisted parameters go last, and stable_sort
    // keeps their URI order. With ids {"b","a"}, parameters a, b, c become b, a, c.
    const auto rank = [&](const Parameter& p) {
        return static_cast<std::size_t>(std::find(ids.begin(), ids.end(), p.id) - ids.begin());
    };
    std::stable_sort(parameters.begin(), parameters.end(),
                     [&](const Parameter& a, const Parameter& b) { return rank(a) < rank(b); });
    pluginOrder = true;
}

World::World(const std::string& bundleDir) : world_(lilv_world_new())
{
    if (world_ == nullptr)
        throw HostError("cannot create the lilv world");
    // An empty bundleDir loads every bundle lilv can find; where_ only names the search location
    // for error messages.
    if (bundleDir.empty())
    {
        lilv_world_load_all(world_);
        const char* path = std::getenv("LV2_PATH");
        where_ = path != nullptr ? "LV2_PATH '" + std::string(path) + "'" : "the default LV2 path (LV2_PATH unset)";
        return;
    }

    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::absolute(bundleDir, ec);
    // The world is freed here because the destructor does not run when the constructor throws.
    if (ec || !fs::is_regular_file(dir / "manifest.ttl", ec))
    {
        lilv_world_free(world_);
        throw HostError("no LV2 bundle at '" + bundleDir + "' (no manifest.ttl there)");
    }
    // lilv wants a bundle URI with a trailing slash.
    std::string slashed = dir.lexically_normal().string();
    if (slashed.back() != '/')
        slashed += '/';
    // The Node frees the URI once the bundle is loaded.
    Node uri(lilv_new_file_uri(world_, nullptr, slashed.c_str()));
    lilv_world_load_bundle(world_, uri.get());
    where_ = "bundle '" + bundleDir + "'";
}

World::~World()
{
    lilv_world_free(world_);
}

const LilvPlugin* World::plugin(const std::string& uri) const
{
    Node node(lilv_new_uri(world_, uri.c_str()));
    // If lilv_new_uri cannot make a node, the plug-in is treated as not found.
    const LilvPlugin* p = node ? lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node.get()) : nullptr;
    if (p == nullptr)
        throw HostError("no LV2 plug-in <" + uri + "> in " + where_);
    // Rejects a plug-in whose description fails lilv's own check.
    if (!lilv_plugin_verify(p))
        throw HostError("the description of <" + uri + "> is incomplete or invalid");
    return p;
}

// Takes ownership of nodes and frees it, so callers must pass a collection that is theirs to free.
std::vector<std::string> World::uris(LilvNodes* nodes) const
{
    std::vector<std::string> result;
    LILV_FOREACH (nodes, i, nodes)
        result.push_back(text(lilv_nodes_get(nodes, i)));
    lilv_nodes_free(nodes);
    return result;
}

// The first value of the predicate on subject, or NaN when there is none.
float World::number(const LilvNode* subject, const char* predicate) const
{
    Node p(lilv_new_uri(world_, predicate));
    Node value(lilv_world_get(world_, subject, p.get(), nullptr));
    return asFloat(value.get());
}

Description World::describe(const LilvPlugin* plugin) const
{
    Description d;
    d.uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    Node name(lilv_plugin_get_name(plugin));
    d.name = text(name.get());
    d.bundlePath = filePath(lilv_plugin_get_bundle_uri(plugin));
    d.binaryPath = filePath(lilv_plugin_get_library_uri(plugin));
    d.requiredFeatures = uris(lilv_plugin_get_required_features(plugin));
    d.extensionData = uris(lilv_plugin_get_extension_data(plugin));

    Node audio(lilv_new_uri(world_, LV2_CORE__AudioPort));
    Node control(lilv_new_uri(world_, LV2_CORE__ControlPort));
    Node atom(lilv_new_uri(world_, LV2_ATOM__AtomPort));
    Node input(lilv_new_uri(world_, LV2_CORE__InputPort));
    Node optional(lilv_new_uri(world_, LV2_CORE__connectionOptional));
    Node designation(lilv_new_uri(world_, LV2_CORE__designation));
    Node minimumSize(lilv_new_uri(world_, LV2_RESIZE_PORT__minimumSize));

    // Ports are read in index order, so each Port's index equals its position in ports.
    for (std::uint32_t i = 0, n = lilv_plugin_get_num_ports(plugin); i < n; ++i)
    {
        const LilvPort* lp = lilv_plugin_get_port_by_index(plugin, i);
        Port p;
        p.index = i;
        p.symbol = text(lilv_port_get_symbol(plugin, lp));
        Node portName(lilv_port_get_name(plugin, lp));
        p.name = text(portName.get());
        // A port that is not lv2:InputPort counts as an output.
        const bool in = lilv_port_is_a(plugin, lp, input.get());
        // A port is classed by the first of audio, atom or control that it matches; a port
        // matching none keeps the kind Port starts with.
        if (lilv_port_is_a(plugin, lp, audio.get()))
            p.kind = in ? PortKind::audioIn : PortKind::audioOut;
        else if (lilv_port_is_a(plugin, lp, atom.get()))
            p.kind = in ? PortKind::atomIn : PortKind::atomOut;
        else if (lilv_port_is_a(plugin, lp, control.get()))
            p.kind = in ? PortKind::controlIn : PortKind::controlOut;
        p.optional = lilv_port_has_property(plugin, lp, optional.get());

        // lilv_port_get_range allocates the nodes, which are freed below; an absent bound stays
        // null and becomes NaN.
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, lp, &def, &min, &max);
        p.defaultValue = asFloat(def);
        p.minimum = asFloat(min);
        p.maximum = asFloat(max);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        Node des(lilv_port_get(plugin, lp, designation.get()));
        p.designation = text(des.get());
        Node size(lilv_port_get(plugin, lp, minimumSize.get()));
        // Only a positive integer is taken as the minimum size; anything else leaves the field as
        // it was.
        if (size && lilv_node_is_int(size.get()) && lilv_node_as_int(size.get()) > 0)
            p.minimumSize = static_cast<std::uint32_t>(lilv_node_as_int(size.get()));
        d.ports.push_back(std::move(p));
    }

    Node writable(lilv_new_uri(world_, LV2_PATCH__writable));
    Node portProperty(lilv_new_uri(world_, LV2_CORE__portProperty));
    Node enumeration(lilv_new_uri(world_, LV2_CORE__enumeration));
    Node toggled(lilv_new_uri(world_, LV2_CORE__toggled));
    Node scalePoint(lilv_new_uri(world_, LV2_CORE__scalePoint));
    const std::string prefix = d.uri + ":";
    for (const auto& uri : uris(lilv_plugin_get_value(plugin, writable.get())))
    {
        Parameter p;
        p.uri = uri;
        // An id drops the "<plugin URI>:" prefix, so "<plugin URI>:gain" becomes "gain"; any other
        // URI is kept whole as the id.
        p.id = uri.compare(0, prefix.size(), prefix) == 0 ? uri.substr(prefix.size()) : uri;
        Node subject(lilv_new_uri(world_, uri.c_str()));
        // The same rdfs:label predicate is also used below for the scale point labels.
        Node label(lilv_new_uri(world_, kRdfsLabel));
        Node labelValue(lilv_world_get(world_, subject.get(), label.get(), nullptr));
        p.label = text(labelValue.get());
        p.minimum = number(subject.get(), LV2_CORE__minimum);
        p.maximum = number(subject.get(), LV2_CORE__maximum);
        p.defaultValue = number(subject.get(), LV2_CORE__default);
        p.enumeration = lilv_world_ask(world_, subject.get(), portProperty.get(), enumeration.get());
        p.toggled = lilv_world_ask(world_, subject.get(), portProperty.get(), toggled.get());
        LilvNodes* points = lilv_world_find_nodes(world_, subject.get(), scalePoint.get(), nullptr);
        LILV_FOREACH (nodes, i, points)
        {
            const LilvNode* point = lilv_nodes_get(points, i);
            Node pointLabel(lilv_world_get(world_, point, label.get(), nullptr));
            p.scalePoints.emplace_back(number(point, kRdfValue), text(pointLabel.get()));
        }
        lilv_nodes_free(points);
        // Sorted so the points come out in a fixed order whatever order the description lists them
        // in.
        std::sort(p.scalePoints.begin(), p.scalePoints.end());
        d.parameters.push_back(std::move(p));
    }
    // Sorting by URI gives a fixed starting order, which later calls to orderParameters and
    // findParameter's index lookup build on.
    std::sort(d.parameters.begin(), d.parameters.end(),
              [](const Parameter& a, const Parameter& b) { return a.uri < b.uri; });

    Node x11(lilv_new_uri(world_, LV2_UI__X11UI));
    Node required(lilv_new_uri(world_, LV2_CORE__requiredFeature));
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    LILV_FOREACH (uis, i, uis)
    {
        const LilvUI* ui = lilv_uis_get(uis, i);
        UiInfo info;
        const LilvNode* uiUri = lilv_ui_get_uri(ui);
        // The UI's own file (ui.ttl) is only read on request.
        lilv_world_load_resource(world_, uiUri);
        info.uri = lilv_node_as_uri(uiUri);
        info.binaryPath = filePath(lilv_ui_get_binary_uri(ui));
        info.bundlePath = filePath(lilv_ui_get_bundle_uri(ui));
        info.x11 = lilv_ui_is_a(ui, x11.get());
        // The UI's required features are sorted, so their order does not depend on how lilv
        // returns them.
        info.requiredFeatures = uris(lilv_world_find_nodes(world_, uiUri, required.get(), nullptr));
        std::sort(info.requiredFeatures.begin(), info.requiredFeatures.end());
        d.uis.push_back(std::move(info));
    }
    // The UIs collection is freed only after every UiInfo has copied what it needs into strings.
    lilv_uis_free(uis);
    return d;
}

} // namespace bzf::lv2
