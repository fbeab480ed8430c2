#include "shell/SettingsDocument.h"

#include "shell/AudioProcessorBrantix.h"
#include "shell/ProductInfo.h"

#include <charconv>
#include <cmath>
#include <ctime>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <pwd.h>
 #include <unistd.h>
#endif

namespace brantix::settings
{

juce::String dawFromExecutablePath (const juce::String& path)
{
    // Split at every separator: consecutive ones give empty components, a
    // trailing one gives none.
    auto normalised = path.replaceCharacter ('\\', '/');
    juce::StringArray parts;
    int start = 0;
    for (;;)
    {
        const int slash = normalised.indexOfChar (start, '/');
        if (slash < 0)
        {
            if (start < normalised.length())
                parts.add (normalised.substring (start));
            break;
        }
        parts.add (normalised.substring (start, slash));
        start = slash + 1;
    }

    const int n = parts.size();
    if (n <= 1)
        return {};

    const int first = juce::jmax (1, juce::jmin (n / 2, n - 1));
    return parts.joinIntoString ("/", first, n - first);
}

juce::String hostExecutablePath()
{
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
}

juce::String currentUserName()
{
#if JUCE_WINDOWS
    wchar_t name[256] {};
    DWORD length = 256;
    if (GetUserNameW (name, &length))
        return juce::String (name);
    return {};
#else
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r (geteuid(), &entry, buffer, sizeof (buffer), &found) == 0 && found != nullptr
        && found->pw_name != nullptr)
        return juce::String::fromUTF8 (found->pw_name);
    return {};
#endif
}

juce::String utcTimestamp()
{
    const std::time_t now = std::time (nullptr);
    std::tm utc {};
#if JUCE_WINDOWS
    gmtime_s (&utc, &now);
#else
    gmtime_r (&now, &utc);
#endif
    char text[64] {};
    std::strftime (text, sizeof (text), "%FT%TZ", &utc);
    return text;
}

juce::String formatNormalised (float value)
{
    char text[64] {};
    const auto result = std::to_chars (text, text + sizeof (text) - 1, (double) value, std::chars_format::fixed, 4);
    *result.ptr = 0;
    return text;
}

} // namespace brantix::settings

namespace juce
{

namespace
{
// Truncated to an integer. A rate no integer can hold (a host may send
// anything) reads as no rate at all rather than an undefined conversion.
String sampleRateText (double rate)
{
    if (! (rate > -9.0e18 && rate < 9.0e18))
        return "0";
    return String ((int64) rate);
}
} // namespace

void AudioProcessorBrantix::getStateInformation (MemoryBlock& destData)
{
    using namespace brantix::settings;

    XmlElement xml ("settings");

    setSetting ("plugin", brantix::productName);
    setSetting ("pluginversion", String (brantix::productVersion));
    setSetting ("date_modified", settingsSources.utcTimestamp());
    setSetting ("daw", dawFromExecutablePath (settingsSources.hostExecutablePath()));
    setSetting ("samplerate", sampleRateText (getSampleRate()));
    setSetting ("username", settingsSources.userName());

    for (auto* parameter : getParameters())
    {
        auto* hosted = dynamic_cast<HostedAudioProcessorParameter*> (parameter);
        if (hosted == nullptr || hosted->getParameterID().isEmpty())
            continue;

        const auto id = hosted->getParameterID();
        xml.setAttribute (id, formatNormalised (parameter->getValue()));
        settingsAttributes.erase (id);
    }

    for (const auto& [key, value] : settingsAttributes)
        xml.setAttribute (key, value);

    copyXmlToBinary (xml, destData);
}

void AudioProcessorBrantix::setStateInformation (const void* data, int sizeInBytes)
{
    // getXmlFromBinary accepts exactly the envelope that copyXmlToBinary writes.
    const auto xml = data != nullptr ? getXmlFromBinary (data, sizeInBytes) : nullptr;

    if (xml != nullptr && xml->getTagName() == "settings")
    {
        for (auto* parameter : getParameters())
        {
            auto* hosted = dynamic_cast<HostedAudioProcessorParameter*> (parameter);
            if (hosted == nullptr || hosted->getParameterID().isEmpty())
                continue;

            const auto id = hosted->getParameterID();
            if (! xml->hasAttribute (id))
                continue;

            // Narrowed after a first clamp so that huge numbers cannot overflow
            // the float; the result is the same as narrowing first.
            auto value = (float) jlimit (-2.0, 2.0, xml->getStringAttribute (id).getDoubleValue());
            value = std::isnan (value) ? 0.0f : jlimit (0.0f, 1.0f, value);
            parameter->setValue (value);
        }

        settingsAttributes.clear();
        for (int i = 0; i < xml->getNumAttributes(); ++i)
        {
            const auto name = xml->getAttributeName (i);
            const auto value = xml->getAttributeValue (i);
            if (name.isNotEmpty() && value.isNotEmpty())
                settingsAttributes[name] = value;
        }
    }

    requestRefresh();
}

} // namespace juce
