#include "shell/SettingsDocument.h"

#include "shell/AudioProcessorBrantix.h"
#include "shell/ProductInfo.h"
#include "shell/SettingsReader.h"
#include "shell/SettingsWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // Spelled out: the Windows C runtime has no %F or %T.
    std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

double readNumber (const juce::String& text)
{
    std::string s = text.toStdString();
    const auto isDigit = [&s] (size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };

    for (size_t k = 0; k < s.size(); ++k)
    {
        if (s[k] != 'e' && s[k] != 'E')
            continue;
        size_t digits = k + 1;
        if (digits < s.size() && (s[digits] == '+' || s[digits] == '-'))
            ++digits;
        size_t significant = digits;
        while (significant < s.size() && s[significant] == '0')
            ++significant;
        size_t end = significant;
        while (isDigit (end))
            ++end;
        if (end - significant > 9)
            s.replace (digits, end - digits, "999999999");
    }

    return juce::String::fromUTF8 (s.c_str(), (int) s.size()).getDoubleValue();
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

String fromUtf8 (const std::string& text)
{
    return String::fromUTF8 (text.data(), (int) text.size());
}

// Parameters that have an ID, in creation order.
template <typename Visit>
void forEachIdentifiedParameter (AudioProcessor& processor, Visit&& visit)
{
    for (auto* parameter : processor.getParameters())
        if (auto* hosted = dynamic_cast<HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID().isNotEmpty())
                visit (*parameter, hosted->getParameterID());
}
} // namespace

void AudioProcessorBrantix::getStateInformation (MemoryBlock& destData)
{
    using namespace brantix::settings;

    // Gathered before the lock: the sources may ask the system.
    const std::pair<const char*, String> descriptive[] {
        { "plugin", brantix::productName },
        { "pluginversion", String (brantix::productVersion) },
        { "date_modified", settingsSources.utcTimestamp() },
        { "daw", dawFromExecutablePath (settingsSources.hostExecutablePath()) },
        { "samplerate", sampleRateText (getSampleRate()) },
        { "username", settingsSources.userName() },
    };

    std::string text = documentHeader;
    text += "<settings";
    {
        const std::lock_guard<std::mutex> lock (settingsLock);

        for (const auto& [key, value] : descriptive)
            settingsAttributes[key] = value;

        // Parameters first, in creation order; the carried attributes after
        // them, in key order. A carried key never names a parameter, so no
        // attribute is written twice.
        forEachIdentifiedParameter (*this, [&] (AudioProcessorParameter& parameter, const String& id) {
            appendAttribute (text, id, formatNormalised (parameter.getValue()));
            settingsAttributes.erase (id);
        });

        for (const auto& [key, value] : settingsAttributes)
            appendAttribute (text, key, value);
    }
    text += "/>";

    writeEnvelope (text, destData);
}

void AudioProcessorBrantix::setStateInformation (const void* data, int sizeInBytes)
{
    const auto element = brantix::settings::readSettingsEnvelope (data, sizeInBytes);

    if (element.has_value() && element->name == "settings")
    {
        const auto& attributes = element->attributes;

        // A document names each attribute at most once, so one look-up per
        // attribute finds every parameter's value.
        std::unordered_map<std::string, const std::string*> valueOf;
        forEachIdentifiedParameter (*this, [&] (AudioProcessorParameter&, const String& id) {
            valueOf.emplace (id.toStdString(), nullptr);
        });
        for (const auto& [name, value] : attributes)
            if (auto found = valueOf.find (name); found != valueOf.end())
                found->second = &value;

        // Every non-empty attribute is carried. UTF-8 sorts bytewise in code
        // point order, so the sorted list fills the map from its end.
        std::vector<const std::pair<std::string, std::string>*> kept;
        for (const auto& attribute : attributes)
            if (! attribute.first.empty() && ! attribute.second.empty())
                kept.push_back (&attribute);
        std::sort (kept.begin(), kept.end(), [] (auto* a, auto* b) { return a->first < b->first; });

        SettingsMap carried;
        for (const auto* attribute : kept)
            carried.emplace_hint (carried.end(), fromUtf8 (attribute->first), fromUtf8 (attribute->second));

        {
            const std::lock_guard<std::mutex> lock (settingsLock);

            forEachIdentifiedParameter (*this, [&] (AudioProcessorParameter& parameter, const String& id) {
                const auto* text = valueOf[id.toStdString()];
                if (text == nullptr)
                    return;

                // Narrowed after a first clamp so that huge numbers cannot
                // overflow the float; the result is the same as narrowing first.
                auto value = (float) jlimit (-2.0, 2.0, brantix::settings::readNumber (fromUtf8 (*text)));
                value = std::isnan (value) ? 0.0f : jlimit (0.0f, 1.0f, value);
                parameter.setValue (value);
            });

            settingsAttributes.swap (carried);
        }
        // The previous attributes are freed here, after the lock.

        applyOversamplingSetting();
    }

    requestRefresh();
}

} // namespace juce
