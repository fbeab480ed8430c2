// Reading parameter IDs from an XML settings chunk.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bzf/host/SettingsChunk.h"

using bzf::host::parameterIdsFromChunk;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The envelope around xml; `length` overrides the stored length field.
Bytes envelope(const std::string& xml, bool countZero = true, long length = -1, const char* magic = "VC2!")
{
    // The stored length defaults to the text size plus one when countZero is set: "abc" gives 4,
    // or 3 without the zero. A non-negative length is stored as given, even if it runs past the
    // bytes.
    const auto n = static_cast<std::uint32_t>(length >= 0 ? length : static_cast<long>(xml.size() + (countZero ? 1 : 0)));
    Bytes b(magic, magic + 4);
    // Four bytes, least significant first.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    b.insert(b.end(), xml.begin(), xml.end());
    // The zero byte is always appended, so when countZero is false it lies just outside the stored
    // length.
    b.push_back(0);
    return b;
}

// A shared XML declaration put before most documents; the parser must skip it to reach the root
// element.
const std::string kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

} // namespace

// Only the first numParams attributes of the root element count. By these cases, all of them must
// be present and numeric for any IDs to be returned, and a broken envelope or document gives an
// empty list rather than an error.
TEST(SettingsChunk, MapsTheFirstAttributesToHostIndexes)
{
    using Ids = std::vector<std::string>;
    const std::string xml = kProlog + "<settings cutoff=\"0.5000\" res=\"0.1\" mix=\"1\" uiScale=\"big\"/>";
    const struct
    {
        const char* what;
        Bytes chunk;
        int numParams;
        Ids expected;
    } cases[] = {
        { "length counts the zero", envelope(xml), 3, { "cutoff", "res", "mix" } },
        { "length without the zero", envelope(xml, false), 3, { "cutoff", "res", "mix" } },
        { "fewer parameters than numeric attributes", envelope(xml), 2, { "cutoff", "res" } },
        { "single quotes, spacing, open tag",
          envelope("<settings  a = '1'\n\tb='-2.5e-1' >\n<child/></settings>"), 2, { "a", "b" } },
        { "byte order mark, comment, doctype",
          envelope("\xEF\xBB\xBF" + kProlog + "<!-- saved --><!DOCTYPE x>\n<settings p=\"0\"/>"), 1, { "p" } },
        { "non-numeric attribute within the parameters", envelope(xml), 4, {} },
        { "fewer attributes than parameters", envelope(xml), 5, {} },
        { "no parameters", envelope(xml), 0, {} },
        { "wrong magic", envelope(xml, true, -1, "CcnK"), 3, {} },
        { "length past the end", envelope(xml, true, 10000), 3, {} },
        { "empty chunk", {}, 3, {} },
        { "header only", [&] { Bytes e = envelope(xml); e.resize(6); return e; }(), 1, {} },
        { "unterminated attribute", envelope("<settings a=\"0.5 b=\"1\""), 1, {} },
        { "no root element", envelope(kProlog), 1, {} },
        { "text instead of XML", envelope("just some words"), 1, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An empty vector is also what a rejected chunk gives, so the failure cases compare
        // against {}.
        EXPECT_EQ(parameterIdsFromChunk(c.chunk, c.numParams), c.expected);
    }
}

TEST(SettingsChunk, XmlIsCutAtTheStoredLength)
{
    // Bytes after the stated length are not part of the text.
    Bytes b = envelope("<s a=\"1\"/>", false);
    // Drops the trailing zero so the extra element follows the ten stored text bytes directly; the
    // result must be those first ten bytes only.
    b.pop_back();
    const std::string extra = "<t b=\"2\"/>";
    b.insert(b.end(), extra.begin(), extra.end());
    EXPECT_EQ(bzf::host::xmlFromChunk(b), std::optional<std::string>("<s a=\"1\"/>"));
}

// By these cases, a document belongs to the module when its envelope is intact and its root
// element carries at least one of the IDs as a numeric attribute. Other attributes are allowed,
// but an ID with a text value, IDs found only in child elements, or a missing envelope rule it
// out.
TEST(SettingsChunk, TellsADocumentOfTheModulesParametersFromOtherFiles)
{
    const std::vector<std::string> ids { "cutoff", "res", "mix" };
    const struct
    {
        const char* what;
        Bytes file;
        bool expected;
    } cases[] = {
        { "the module's own form", envelope(kProlog + "<settings cutoff=\"0.5\" res=\"0\" mix=\"1\"/>"), true },
        { "an older version with fewer parameters and carried text",
          envelope(kProlog + "<settings mix=\"1\" daw=\"Some Host\"/>"), true },
        { "another plug-in's document", envelope(kProlog + "<settings gain=\"0.5\" trimL=\"0.5\"/>"), false },
        { "a parameter ID with a text value", envelope("<settings cutoff=\"wide\"/>"), false },
        { "the IDs only as values of child elements",
          envelope("<PARAMS><PARAM id=\"cutoff\" value=\"0.5\"/></PARAMS>"), false },
        { "the document without its envelope",
          [] {
              const std::string text = "<settings cutoff=\"0.5\"/>";
              return Bytes(text.begin(), text.end());
          }(),
          false },
        { "a damaged envelope", envelope("<settings cutoff=\"0.5\"/>", true, 10000), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bzf::host::isSettingsDocumentFor(c.file, ids), c.expected);
    }
}
