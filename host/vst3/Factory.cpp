/*
 * Reads a VST3 module's class factory directly. The binary is opened by path and its
 * GetPluginFactory export gives the factory. The factory info and each class's info, with
 * second-generation info when IPluginFactory2 is offered, are copied into FactoryInfo as strings,
 * with class IDs as hex text. The references taken are released before returning, and find then
 * picks classes by category.
 */
#include "Factory.h"

#include <cstdio>

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>

#include "Vst3Commands.h"

namespace bzf::vst3 {

namespace {

template <std::size_t N>
std::string text(const Steinberg::char8 (&field)[N])
{
    // The SDK's char fields are fixed arrays that need no terminator: a full field gives all N
    // characters.
    std::size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

// A TUID's bytes in the order of the FUID's four 32-bit words. On Windows the
// SDK stores IDs in COM's GUID layout (first three fields little-endian), so
// the same class has other bytes there than on Linux but the same FUID text.
std::string classIdText(const Steinberg::TUID id)
{
#if COM_COMPATIBLE
    // In COM layout a first word 0x01020304 is stored as bytes 04 03 02 01; taking indices 3, 2,
    // 1, 0 prints "01020304", and the two 16-bit fields are swapped the same way.
    static constexpr int order[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
#else
    static constexpr int order[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
#endif
    std::string s;
    for (int i : order)
    {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02X", static_cast<unsigned>(static_cast<unsigned char>(id[i])));
        s += hex;
    }
    return s;
}

} // namespace

// A linear search, so when several classes share a category the first listed wins.
const FactoryClass* FactoryInfo::find(const std::string& category) const
{
    for (const auto& c : classes)
        if (c.category == category)
            return &c;
    return nullptr;
}

FactoryInfo readFactory(const std::string& binaryPath)
{
    juce::DynamicLibrary library;
    if (!library.open(juce::String::fromUTF8(binaryPath.c_str())))
        throw HostError("cannot open the module binary '" + binaryPath + "'");
    using GetFactory = Steinberg::IPluginFactory*(PLUGIN_API*)();
    auto getFactory = reinterpret_cast<GetFactory>(library.getFunction("GetPluginFactory"));
    if (getFactory == nullptr)
        throw HostError("'" + binaryPath + "' exports no GetPluginFactory");
    Steinberg::IPluginFactory* factory = getFactory();
    if (factory == nullptr)
        throw HostError("'" + binaryPath + "' gave no class factory");

    FactoryInfo result;
    Steinberg::PFactoryInfo info;
    // On failure the vendor, URL and e-mail stay empty.
    if (factory->getFactoryInfo(&info) == Steinberg::kResultOk)
    {
        result.vendor = text(info.vendor);
        result.url = text(info.url);
        result.email = text(info.email);
    }

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // factory2 stays nullptr when the module does not offer IPluginFactory2, and the
    // second-generation fields then stay empty.
    factory->queryInterface(INLINE_UID_OF(Steinberg::IPluginFactory2), reinterpret_cast<void**>(&factory2));

    const Steinberg::int32 count = factory->countClasses();
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Steinberg::PClassInfo classInfo;
        // A class whose info cannot be read is left out, so indices in classes need not match the
        // factory's.
        if (factory->getClassInfo(i, &classInfo) != Steinberg::kResultOk)
            continue;
        FactoryClass c;
        c.classId = classIdText(classInfo.cid);
        c.category = text(classInfo.category);
        c.name = text(classInfo.name);
        Steinberg::PClassInfo2 info2;
        if (factory2 != nullptr && factory2->getClassInfo2(i, &info2) == Steinberg::kResultOk)
        {
            c.subCategories = text(info2.subCategories);
            c.vendor = text(info2.vendor);
            c.version = text(info2.version);
            c.sdkVersion = text(info2.sdkVersion);
        }
        result.classes.push_back(c);
    }

    // The module hands out counted references; the framework's host keeps its own.
    if (factory2 != nullptr)
        factory2->release();
    factory->release();
    return result;
}

} // namespace bzf::vst3
