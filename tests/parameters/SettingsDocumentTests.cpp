// The saved settings document: envelope, attribute order, the reader's rules.

#include "HostFacing.h"
#include "shell/MainAudioProcessor.h"
#include "tests/support/EngineProbe.h"
#include "shell/SettingsWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <regex>
#include <string>

namespace
{

using parameter_test::host;
using parameter_test::setValue;

// A processor whose saves do not depend on the clock or the machine, and
// whose engine's refresh requests the tests look at.
struct Processor : MainAudioProcessor
{
    Processor()
    {
        // Fixed sources make every save byte-for-byte repeatable, whatever the clock, host or
        // account.
        settingsSources.utcTimestamp = [] { return juce::String ("2024-02-29T13:05:09Z"); };
        // Captures this, so the path is read at save time and a test can change hostPath after
        // construction.
        settingsSources.hostExecutablePath = [this] { return hostPath; };
        // A user name with characters outside ASCII and with XML's special characters, so a save
        // must escape it.
        settingsSources.userName = [] { return juce::String::fromUTF8 ("Zo\xc3\xab & <co>"); };
    }

    // Runs frames through the engine.
    void runFrames (int n)
    {
        // Two silent channels of n frames and an empty MIDI buffer are enough to advance the
        // engine's frame count.
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
    }

    bool refreshRequested() { return brantix::EngineProbe::refreshRequested (brantix::EngineProbe::engine<MainAudioProcessor> (*this)); }
    int framesSinceReset() { return brantix::EngineProbe::samplesSinceReset (brantix::EngineProbe::engine<MainAudioProcessor> (*this)); }
    void clearRefresh (int framesSinceLastReset)
    {
        // Clears the refresh flag and sets the frame counter to the given value, so a later load's
        // request and its reset to 0 can both be seen.
        brantix::EngineProbe::setRefreshState (brantix::EngineProbe::engine<MainAudioProcessor> (*this), false, framesSinceLastReset);
    }

    // From this default path the daw attribute becomes "Host/host.exe", as the expected document
    // in the unknown-attributes test shows.
    juce::String hostPath = "C:\\Program Files\\Host\\host.exe";
};

// The default magic is the one saved documents carry. Leaving out the terminator lets tests hand
// over data that ends right at the text.
std::vector<uint8_t> envelope (const std::string& text, int32_t lengthField, uint32_t magic = 0x21324356,
                               bool terminator = true)
{
    std::vector<uint8_t> data (8);
    for (int i = 0; i < 4; ++i)
    {
        data[(size_t) i] = (uint8_t) (magic >> (8 * i));
        data[(size_t) (4 + i)] = (uint8_t) ((uint32_t) lengthField >> (8 * i));
    }
    data.insert (data.end(), text.begin(), text.end());
    if (terminator)
        data.push_back (0);
    return data;
}

// The length field equals the text size exactly, and the trailing zero byte is not counted.
std::vector<uint8_t> envelope (const std::string& text)
{
    return envelope (text, (int32_t) text.size());
}

void load (juce::AudioProcessor& p, const std::vector<uint8_t>& data)
{
    p.setStateInformation (data.data(), (int) data.size());
}

// Checks the envelope and returns the text between the 8-byte header and the trailing zero. The
// length field must equal size - 9; for example, a 100-byte block holds 91 text bytes, at offsets
// 8 to 98.
std::string save (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= (uint32_t) (uint8_t) bytes[4 + i] << (8 * i);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    return std::string (bytes + 8, block.getSize() - 9);
}

juce::String attribute (const std::string& document, const char* name)
{
    const auto xml = juce::parseXML (juce::String::fromUTF8 (document.c_str()));
    // getStringAttribute gives an empty string for a missing attribute, so "<no document>" marks
    // the separate case of text that does not parse at all.
    return xml != nullptr ? xml->getStringAttribute (name) : juce::String ("<no document>");
}

std::vector<float> values (juce::AudioProcessor& p)
{
    std::vector<float> v;
    for (auto* parameter : p.getParameters())
        v.push_back (parameter->getValue());
    return v;
}

TEST (SettingsDocument, WholeDocumentByteForByte)
{
    Processor p;
    // Loading first gives the save carried attributes (one named with a capital letter) and an
    // hp_reso of 0, which the expected document must contain.
    load (p, envelope (R"(<settings Zeta="z" extra="kept" hp_reso="0.0"/>)"));
    // A fractional rate is set, and four parameters are set to chosen values, so the document
    // shows exactly how each of them is written.
    p.setRateAndBufferSizeDetails (88200.9, 512);
    setValue (*p.hpFreq, 0.123456f);
    setValue (*p.filtMode, 1.0f / 9.0f);
    setValue (*p.seqOffset, 0.0f);
    setValue (*p.lfoSync[2], 1.0f);

    const std::string expected =
#include "ExpectedDocument.inc"
        ;
    // The comparison is byte for byte: attribute order, number formatting, escaping and the
    // envelope all count.
    EXPECT_EQ (save (p), expected);
}

TEST (SettingsDocument, SaveThenLoadRestoresEveryParameterAndRequestsAnUpdate)
{
    Processor source;
    // A fixed seed makes the random values the same on every run.
    juce::Random random (7);
    for (auto* parameter : source.getParameters())
        parameter->setValue (random.nextFloat());
    juce::MemoryBlock block;
    source.getStateInformation (block);

    Processor target;
    // Running frames and then clearing the refresh flag with a counter of 99 means only the load
    // itself can set the flag and bring the counter back to 0.
    target.runFrames (4);
    target.clearRefresh (99);
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (target.refreshRequested());
    EXPECT_EQ (target.framesSinceReset(), 0);

    const auto expected = values (source);
    const auto restored = values (target);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 0.00005f) << "host index " << i;
}

TEST (SettingsDocument, MissingAttributesLeaveParametersAlone)
{
    Processor p;
    setValue (*p.hpReso, 0.7f);
    setValue (*p.lfoCurve[3], 0.1f);
    load (p, envelope (R"(<settings hp_freq="0.25" lfo4_curve="0.9"/>)"));
    // Attributes present are taken exactly, while absent ones keep what was set (hp_reso 0.7) or
    // the default (inertia 0.05).
    EXPECT_EQ (p.hpFreq->get(), 0.25f);
    EXPECT_EQ (p.lfoCurve[3]->get(), 0.9f);
    EXPECT_EQ (p.hpReso->get(), 0.7f);
    EXPECT_EQ (p.inertia->get(), 0.05f);
}

TEST (SettingsDocument, UnknownAttributesSurviveInCodePointOrderEmptyOnesDoNot)
{
    Processor p;
    // IDs are case-sensitive, so HP_FREQ is an unknown attribute and is carried, not read. The
    // empty date_modified is replaced by the save's own timestamp.
    load (p, envelope (R"(<settings extra="x &amp; y" blank="" date_modified="" hp_freq="0.5" HP_FREQ="0.9" />)"));
    EXPECT_EQ (p.hpFreq->get(), 0.5f);

    const auto document = save (p);
    // After the last parameter, carried and descriptive attributes follow in code-point order, so
    // the upper-case HP_FREQ comes before every lower-case name. The escaped ampersand is written
    // escaped again.
    EXPECT_NE (document.find (R"(seq10_lpf="0.5000" HP_FREQ="0.9" date_modified="2024-02-29T13:05:09Z" )"
                              R"(daw="Host/host.exe" extra="x &amp; y" plugin=")"),
               std::string::npos)
        << document;
    EXPECT_EQ (document.find ("blank"), std::string::npos);
    // Equal first and last positions mean hp_freq appears exactly once, even though the loaded
    // document also had it.
    EXPECT_EQ (document.find ("hp_freq"), document.rfind ("hp_freq")) << "a parameter is written once";

    // A later document without them drops them.
    load (p, envelope (R"(<settings hp_freq="0.5"/>)"));
    // Each load replaces the carried attributes instead of merging with them, so "extra" is gone
    // after a document that lacks it.
    EXPECT_EQ (save (p).find ("extra"), std::string::npos);
}

struct NumberCase
{
    const char* text;
    float expected;
};

class AttributeNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P (AttributeNumber, ReadAndClampedToTheUnitRange)
{
    Processor p;
    // Starting from 0.5 makes the cases that read as 0 or 1 distinguishable from an ignored
    // attribute.
    setValue (*p.hpReso, 0.5f);
    load (p, envelope (std::string ("<settings hp_reso=\"") + GetParam().text + "\"/>"));
    EXPECT_EQ (p.hpReso->get(), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P (Table, AttributeNumber,
                          ::testing::Values (NumberCase { "1.5", 1.0f },
                                             NumberCase { "-3", 0.0f },
                                             NumberCase { "text", 0.0f },
                                             NumberCase { "", 0.0f },
                                             NumberCase { " 0.25", 0.25f },
                                             NumberCase { "+0.75xyz", 0.75f },
                                             NumberCase { "2.5e-1", 0.25f },
                                             NumberCase { "1e300", 1.0f },
                                             NumberCase { "-1e300", 0.0f },
                                             NumberCase { "inf", 1.0f },
                                             NumberCase { "-inf", 0.0f },
                                             NumberCase { "nan", 0.0f },
                                             // exponents longer than an int: the framework's
                                             // reader would overflow on them
                                             NumberCase { "1e3000000000", 1.0f },
                                             NumberCase { "7e-00000000000000000000123456789012", 0.0f },
                                             NumberCase { "0.5e000000000000000000000", 0.5f }));

// A table case's description as a test name: letters and digits only.
std::string testName (const char* what)
{
    // Test parameter names may hold only letters, digits and underscores, so every other character
    // becomes '_'. For example, "header only" becomes "header_only".
    std::string name (what);
    for (auto& c : name)
        if (! std::isalnum ((unsigned char) c))
            c = '_';
    return name;
}

struct RejectCase
{
    const char* what;
    std::vector<uint8_t> data;
};

class RejectedData : public ::testing::TestWithParam<RejectCase> {};

TEST_P (RejectedData, ChangesNothingButStillRefreshes)
{
    Processor p;
    // The processor starts with a carried attribute and a changed parameter, so both can be
    // checked after the rejected load.
    load (p, envelope (R"(<settings extra="kept"/>)"));
    setValue (*p.hpFreq, 0.3f);
    const auto before = values (p);
    p.clearRefresh (99);

    load (p, GetParam().data);

    EXPECT_EQ (values (p), before);
    EXPECT_EQ (p.settingsAttributes.count ("extra"), 1u);
    // A rejected document changes no value and no carried attribute, yet the engine is still asked
    // to refresh and its frame count is reset.
    EXPECT_TRUE (p.refreshRequested());
    EXPECT_EQ (p.framesSinceReset(), 0);
}

// A valid document that changes both a parameter and a carried attribute. The cases below cut or
// damage it.
const std::string good = R"(<settings hp_freq="0.9" extra="new"/>)";

// Takes the data by value, so the cut applies to a copy and leaves the caller's data as it was.
std::vector<uint8_t> truncated (std::vector<uint8_t> data, size_t size)
{
    data.resize (size);
    return data;
}

INSTANTIATE_TEST_SUITE_P (
    Table, RejectedData,
    ::testing::Values (RejectCase { "empty", {} },
                       RejectCase { "header only", truncated (envelope (good), 8) },
                       RejectCase { "wrong magic", envelope (good, (int32_t) good.size(), 0x21324357) },
                       RejectCase { "zero length", envelope (good, 0) },
                       RejectCase { "negative length", envelope (good, -1) },
                       RejectCase { "top bit set", envelope (good, (int32_t) 0x80000010) },
                       RejectCase { "missing equals", envelope (R"(<settings hp_freq "0.9"/>)") },
                       RejectCase { "unclosed value", envelope (R"(<settings hp_freq="0.9/>)") },
                       RejectCase { "unclosed element", envelope (R"(<settings hp_freq="0.9">)") },
                       RejectCase { "stray text", envelope (R"(<settings hp_freq="0.9" & />)") },
                       RejectCase { "not XML", envelope ("hp_freq=0.9") },
                       RejectCase { "other root", envelope (R"(<Settings hp_freq="0.9"/>)") },
                       RejectCase { "cut by the length", envelope (good, 12) },
                       // cut off where the framework's reader stopped without complaint
                       RejectCase { "cut after an opening quote", envelope (R"(<settings hp_freq=")") },
                       RejectCase { "cut after a value", envelope (R"(<settings hp_freq="0.9" )") },
                       RejectCase { "cut before the slash", envelope (R"(<settings hp_freq="0.9")") },
                       RejectCase { "cut in a reference", envelope (R"(<settings hp_freq="0.9" extra="a&am)") },
                       RejectCase { "unclosed child", envelope (R"(<settings hp_freq="0.9"><a>)") },
                       RejectCase { "unclosed comment", envelope (R"(<!-- <settings hp_freq="0.9"/>)") },
                       RejectCase { "unclosed CDATA", envelope (R"(<settings hp_freq="0.9"><![CDATA[x</settings>)") },
                       // not well-formed in other ways
                       RejectCase { "attribute twice", envelope (R"(<settings hp_freq="0.9" hp_freq="0.1"/>)") },
                       RejectCase { "undeclared entity", envelope (R"(<settings hp_freq="0.9" extra="&nbsp;"/>)") },
                       RejectCase { "entity in capitals", envelope (R"(<settings hp_freq="0.9" extra="&AMP;"/>)") },
                       RejectCase { "empty character reference", envelope (R"(<settings hp_freq="0.9" extra="&#x;"/>)") },
                       RejectCase { "less-than in a value", envelope (R"(<settings hp_freq="0.9" extra="a<b"/>)") },
                       RejectCase { "control character", envelope ("<settings hp_freq=\"0.9\" extra=\"a\x01\"/>") },
                       RejectCase { "attributes run together", envelope (R"(<settings hp_freq="0.9"extra="1"/>)") },
                       RejectCase { "space after the bracket", envelope (R"(< settings hp_freq="0.9"/>)") },
                       RejectCase { "end tag of another name", envelope (R"(<settings hp_freq="0.9"><a></b></settings>)") },
                       RejectCase { "text after the element", envelope (R"(<settings hp_freq="0.9"/>junk)") },
                       RejectCase { "second element", envelope (R"(<settings hp_freq="0.9"/><settings/>)") },
                       RejectCase { "declaration not first", envelope (R"(<!-- c --><?xml version="1.0"?><settings hp_freq="0.9"/>)") }),
    [] (const auto& caseInfo) { return testName (caseInfo.param.what); });

struct AcceptCase
{
    const char* what;
    std::string text;
};

// Deeper than any thread's stack would hold if each level took a call.
std::string deeplyNested()
{
    // 300000 levels, opened and then closed, so a reader that spent a call per level would exhaust
    // the stack.
    std::string text = R"(<settings hp_freq="0.9" extra="new">)";
    for (int i = 0; i < 300000; ++i)
        text += "<a>";
    for (int i = 0; i < 300000; ++i)
        text += "</a>";
    return text + "</settings>";
}

class WellFormedDocument : public ::testing::TestWithParam<AcceptCase> {};

TEST_P (WellFormedDocument, IsRead)
{
    Processor p;
    load (p, envelope (GetParam().text));
    // Every accepted form must yield both the parameter and the carried attribute.
    EXPECT_EQ (p.hpFreq->get(), 0.9f) << GetParam().what;
    EXPECT_EQ (p.settingsAttributes["extra"], "new") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P (
    Table, WellFormedDocument,
    ::testing::Values (
        AcceptCase { "single quotes", R"(<settings hp_freq='0.9' extra='new'/>)" },
        AcceptCase { "spaces around equals", "<settings\thp_freq = \"0.9\"\nextra=\"new\" />" },
        AcceptCase { "references", R"(<settings hp_freq="&#48;.9" extra="&#x6e;e&#119;"/>)" },
        AcceptCase { "prolog and epilog",
                     "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!DOCTYPE settings [<!ENTITY e \"x>\">]>"
                     "<!-- c --><?pi x?><settings hp_freq=\"0.9\" extra=\"new\"/>\n<!-- after --> " },
        AcceptCase { "children", R"(<settings hp_freq="0.9" extra="new"><a b="1">t &amp; <![CDATA[<x>]]><c/></a><!--c--></settings >)" },
        AcceptCase { "deeply nested children", deeplyNested() },
        AcceptCase { "zero byte after the element", std::string (R"(<settings hp_freq="0.9" extra="new"/>)") + '\0' + "<junk" }),
    [] (const auto& caseInfo) { return testName (caseInfo.param.what); });

// A host hands back whatever it stored, also a document that a crash or a
// full disk cut short. Every cut of a saved document, by the size of the data
// (length field kept) and by the length field: a cut anywhere in the element
// changes nothing; only the terminating zero byte may go.
TEST (SettingsDocument, EveryCutOfASavedDocumentChangesNothing)
{
    Processor source;
    // The carried attributes use character references, so the saved text has to escape them and
    // every cut can land inside an escape.
    load (source, envelope (R"(<settings extra="a &amp; b" zz="&#233;&lt;"/>)"));
    juce::Random random (3);
    // Values are kept inside 0.05..0.95, so none of them equals an end of the range.
    for (auto* parameter : source.getParameters())
        parameter->setValue (0.05f + 0.9f * random.nextFloat());
    juce::MemoryBlock block;
    source.getStateInformation (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const std::vector<uint8_t> saved (bytes, bytes + block.getSize());

    Processor target;
    // The target starts from a distinct state of its own, so any partial load shows up as a
    // change.
    load (target, envelope (R"(<settings hp_freq="0.3" before="kept"/>)"));
    const auto before = values (target);
    const auto carriedBefore = target.settingsAttributes;
    // Both the parameter values and the carried attributes must be unchanged.
    const auto unchanged = [&] { return values (target) == before && target.settingsAttributes == carriedBefore; };

    const size_t terminator = saved.size() - 1;
    // Every size below the terminator's position cuts inside the header or the text, and each must
    // be rejected.
    for (size_t size = 0; size < terminator; ++size)
    {
        target.setStateInformation (saved.data(), (int) size);
        ASSERT_TRUE (unchanged()) << "data cut to " << size << " of " << saved.size() << " bytes";

        // For sizes past the header, the data stays whole but the length field says size - 8, so
        // the length cuts the text at the same point.
        if (size > 8)
        {
            auto byLength = saved;
            for (int i = 0; i < 4; ++i)
                byLength[(size_t) (4 + i)] = (uint8_t) ((size - 8) >> (8 * i));
            target.setStateInformation (byLength.data(), (int) byLength.size());
            ASSERT_TRUE (unchanged()) << "length field cut to " << size - 8;
        }
    }

    Processor whole;
    whole.setStateInformation (saved.data(), (int) saved.size());
    // The references in zz are read back as the characters they stand for.
    EXPECT_EQ (whole.settingsAttributes["zz"], juce::String::fromUTF8 ("\xc3\xa9<"));

    // Leaving out only the trailing zero byte still gives the full state.
    target.setStateInformation (saved.data(), (int) terminator);
    EXPECT_EQ (values (target), values (whole));
    EXPECT_TRUE (target.settingsAttributes == whole.settingsAttributes);
}

// Values with every kind of character, written as earlier versions wrote them
// (the framework's XML element) and as this one does: the same bytes, and the
// value reads back unchanged.
TEST (SettingsDocument, ValuesOfEveryCharacterAreWrittenAsTheFrameworkWritesAndReadBack)
{
    juce::Random random (11);
    // nextInt(n) returns 0..n-1, so the classes are controls 1..31, printable ASCII 32..127 (two
    // cases, so twice as likely), the BMP below 0xd800, the BMP from 0xe000, and
    // 0x10000..0x10ffff. The zero character and surrogates are never drawn.
    const auto randomCharacter = [&]() -> juce::juce_wchar {
        switch (random.nextInt (6))
        {
            case 0:  return 1 + random.nextInt (31);
            case 1:
            case 2:  return 32 + random.nextInt (96);
            case 3:  return 0x80 + random.nextInt (0xd800 - 0x80);
            case 4:  return 0xe000 + random.nextInt (0x10000 - 0xe000);
            default: return 0x10000 + random.nextInt (0x100000);
        }
    };

    juce::XmlElement framework ("settings");
    std::vector<std::pair<juce::String, juce::String>> written;
    for (int i = 0; i < 300; ++i)
    {
        juce::String value;
        // Each value has 1 to 12 characters.
        for (int k = 1 + random.nextInt (12); --k >= 0;)
            value += juce::String::charToString (randomCharacter());
        const auto name = "k" + juce::String (i);
        framework.setAttribute (name, value);
        written.emplace_back (name, value);

        juce::XmlElement single ("s");
        single.setAttribute (name, value);
        std::string ours = "<s";
        // Each value is written by our writer and compared with the framework's single-line output
        // for a one-attribute element.
        brantix::settings::appendAttribute (ours, name, value);
        ours += "/>";
        ASSERT_EQ (ours, single.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString())
            << "value " << i;
    }

    juce::MemoryBlock data;
    // The whole set is written by the framework and read by the processor: all 300 values must be
    // carried unchanged.
    juce::AudioProcessor::copyXmlToBinary (framework, data);
    Processor p;
    p.setStateInformation (data.getData(), (int) data.getSize());
    ASSERT_EQ (p.settingsAttributes.size(), written.size());
    for (const auto& [name, value] : written)
        EXPECT_TRUE (p.settingsAttributes[name] == value) << name;
}

TEST (SettingsDocument, ReadsOnlyTheBytesTheLengthAndSizeAllow)
{
    {
        // The length claims more than there is: what is present is read.
        Processor p;
        // The length claims 100000 bytes and there is no terminator, yet the complete element
        // within the data is still read.
        load (p, envelope (good, 100000, 0x21324356, false));
        EXPECT_EQ (p.hpFreq->get(), 0.9f);
    }
    {
        // Bytes after the length are ignored, terminator or not.
        Processor p;
        // The length stops before "<junk", so the junk is never parsed.
        load (p, envelope (good + "<junk", (int32_t) good.size(), 0x21324356, false));
        EXPECT_EQ (p.hpFreq->get(), 0.9f);
        EXPECT_EQ (p.settingsAttributes["extra"], "new");
    }
    {
        // A size that cuts the document short rejects it, even if the bytes behind are fine.
        Processor p;
        const auto data = envelope (good);
        // Dropping 5 bytes removes the terminator and the last four characters of the text, which
        // cuts the element open. hp_freq stays at its default of 0.
        p.setStateInformation (data.data(), (int) data.size() - 5);
        EXPECT_EQ (p.hpFreq->get(), 0.0f);
    }
}

TEST (SettingsDocument, BrokenUtf8ReadsAsReplacementCharacters)
{
    // Lead bytes without their continuation, a byte that never starts a
    // sequence, an overlong form and a sequence cut short.
    Processor p;
    const std::string text = "<settings hp_freq=\"0.5\" extra=\"a\xff{\xc3(\xc0\xaf\xe2\x82\" lp_reso=\"0.25\"/>";
    // The broken bytes sit only inside extra. The attributes on either side must still read
    // normally.
    load (p, envelope (text));
    EXPECT_EQ (p.hpFreq->get(), 0.5f);
    EXPECT_EQ (p.lpReso->get(), 0.25f);
    EXPECT_EQ (p.settingsAttributes["extra"], juce::String::fromUTF8 ("a\xef\xbf\xbd{\xef\xbf\xbd("
                                                                      "\xef\xbf\xbd\xef\xbf\xbd"
                                                                      "\xef\xbf\xbd\xef\xbf\xbd"));

    Processor q;
    load (q, envelope ("<settings extra=\"\xf0\x9f\x8e\x9b \xc3\xab\"/>"));
    EXPECT_EQ (q.settingsAttributes["extra"], juce::String::fromUTF8 ("\xf0\x9f\x8e\x9b \xc3\xab"))
        << "valid sequences stay as they are";
}

struct DawCase
{
    const char* path;
    const char* daw;
};

class DawAttribute : public ::testing::TestWithParam<DawCase> {};

TEST_P (DawAttribute, SecondHalfOfThePath)
{
    // The expected values pin the rule by example: both separators are accepted, the result is
    // joined with '/', repeated separators count as one, a trailing separator is dropped, and a
    // single component gives an empty string.
    Processor p;
    p.hostPath = GetParam().path;
    EXPECT_EQ (attribute (save (p), "daw"), GetParam().daw) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P (Table, DawAttribute,
                          ::testing::Values (DawCase { "host.exe", "" },
                                             DawCase { "", "" },
                                             DawCase { "C:\\host.exe", "host.exe" },
                                             DawCase { "C:\\Host\\host.exe", "Host/host.exe" },
                                             DawCase { "C:\\Programs\\Host\\host.exe", "Host/host.exe" },
                                             DawCase { "/usr/bin/host", "bin/host" },
                                             DawCase { "/opt/a/b/c/host", "b/c/host" },
                                             DawCase { "/opt/host/", "opt/host" },
                                             DawCase { "C:\\\\Host\\host.exe", "Host/host.exe" },
                                             DawCase { "/", "" }));

TEST (SettingsDocument, DescriptiveAttributesFromTheRealSources)
{
    // The real sources are used here, so only the form of the timestamp, the zero rate before any
    // rate is set, and a daw that matches the helper applied to the real host path are checked.
    MainAudioProcessor p;
    const auto document = save (p);
    EXPECT_TRUE (std::regex_match (attribute (document, "date_modified").toStdString(),
                                   std::regex (R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_EQ (attribute (document, "samplerate"), "0") << "no rate set yet";
    EXPECT_EQ (attribute (document, "plugin"), "Brantix Zephrin Filter");
    EXPECT_EQ (attribute (document, "pluginversion"), "229");
    EXPECT_EQ (attribute (document, "daw"),
               brantix::settings::dawFromExecutablePath (
                   juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName()));
    EXPECT_TRUE (attribute (document, "username").isNotEmpty()) << "the test runs as a known user";
}

} // namespace
