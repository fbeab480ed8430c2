#include "shell/SettingsDocument.h"

#include "shell/AudioProcessorBrantix.h"
#include "shell/ProductInfo.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>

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
// Well-formed UTF-8 copied as it is; every byte that does not start a valid
// sequence becomes U+FFFD. The framework's XML parser trusts the encoding and
// reads past the end of the text on broken sequences.
std::string sanitisedUtf8 (const uint8* text, size_t size)
{
    std::string out;
    out.reserve (size);

    for (size_t i = 0; i < size;)
    {
        const uint8 lead = text[i];
        size_t length = 0;
        uint32 lowest = 0;

        if (lead < 0x80)                         { length = 1; }
        else if (lead >= 0xc2 && lead <= 0xdf)   { length = 2; lowest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef)   { length = 3; lowest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4)   { length = 4; lowest = 0x10000; }

        bool valid = length > 0 && i + length <= size;
        uint32 code = length == 1 ? lead : (uint32) (lead & (0x7f >> length));

        for (size_t k = 1; valid && k < length; ++k)
        {
            const uint8 next = text[i + k];
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3fu);
        }

        // No overlong forms, no surrogates, nothing past U+10FFFF.
        valid = valid && code >= lowest && ! (code >= 0xd800 && code <= 0xdfff) && code <= 0x10ffff;

        if (valid)
        {
            out.append (reinterpret_cast<const char*> (text + i), length);
            i += length;
        }
        else
        {
            out.append ("\xef\xbf\xbd");
            ++i;
        }
    }
    return out;
}

// The envelope that copyXmlToBinary writes, read by the same rule as the
// framework's getXmlFromBinary, with the text made valid UTF-8 first.
std::unique_ptr<XmlElement> readSettingsXml (const void* data, int sizeInBytes)
{
    constexpr uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const uint8*> (data);
    if (ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (int32) ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const auto text = sanitisedUtf8 (bytes + 8, (size_t) jmin (sizeInBytes - 8, length));
    if (text.size() > (size_t) std::numeric_limits<int>::max())
        return {};
    return parseXML (String::fromUTF8 (text.data(), (int) text.size()));
}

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
    const auto xml = readSettingsXml (data, sizeInBytes);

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
            auto value = (float) jlimit (-2.0, 2.0, brantix::settings::readNumber (xml->getStringAttribute (id)));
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
