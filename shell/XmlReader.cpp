/*
 * Checks a whole XML document in one forward pass and keeps only the top element's name and its
 * attributes, with references decoded. readTopElement cuts the text at its first zero byte and
 * hands it to a Reader, whose read() runs the prolog, the top start tag, the content and the
 * trailing white space, comments and processing instructions, in that order, and accepts only when
 * the cursor ends exactly at the text's end. All steps share the cursor p; readStartTag leaves the
 * tag's name and whether it closed itself in fields that read() and readContent then use.
 */
#include "shell/XmlReader.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace brantix::settings
{

namespace
{
// What a character reference to no Unicode character reads as.
constexpr char32_t replacementCharacter = 0xfffd;

// Callers pass only Unicode scalar values, since readReference turns any other code into U+FFFD
// first; U+20AC, for example, becomes E2 82 AC.
void appendUtf8 (std::string& out, char32_t c)
{
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

// One pass over the text; every failure returns false at once. The nesting of
// child elements is kept on a heap stack, so no input can exhaust the thread's
// stack.
class Reader
{
public:
    explicit Reader (std::string_view textToRead) : s (textToRead) {}

    std::optional<Element> read()
    {
        Element element;
        if (! readProlog() || ! readStartTag (&element))
            return {};
        // No other tag has been read yet, so lastName still holds the top element's name.
        if (! topIsEmpty && ! readContent (lastName))
            return {};
        // Anything after the top element other than white space, comments and processing
        // instructions, such as a second root element, fails here.
        if (! skipMisc() || p != s.size())
            return {};
        return element;
    }

private:
    bool atEnd() const noexcept { return p >= s.size(); }
    bool startsWith (std::string_view prefix) const noexcept { return s.substr (p, prefix.size()) == prefix; }
    // Zero past the end lets lookahead stop without a bounds check; zero is no name character,
    // digit or quote, and readTopElement has removed every zero byte.
    unsigned char byteAt (size_t i) const noexcept { return i < s.size() ? (unsigned char) s[i] : 0; }

    static bool isSpace (unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Control characters other than tab, line feed and return are not XML.
    static bool isForbiddenControl (unsigned char c) noexcept { return c < 0x20 && ! isSpace (c); }

    bool skipSpace() noexcept
    {
        const auto start = p;
        while (! atEnd() && isSpace (byteAt (p)))
            ++p;
        return p != start;
    }

    // The code point at i (the text is valid UTF-8) and its length in bytes.
    char32_t codePointAt (size_t i, size_t& length) const noexcept
    {
        const auto lead = byteAt (i);
        // Lead 0xC3, for example, gives length 2 and keeps its low five bits through 0x7f >> 2 =
        // 0x1f.
        length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t c = length == 1 ? lead : (char32_t) (lead & (0x7f >> length));
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (byteAt (i + k) & 0x3fu);
        return c;
    }

    // The characters the framework's reader took for names: ASCII letters,
    // digits, "_", "-", ":" and ".", and beyond U+009F its letters and digits.
    static bool isNameCharacter (char32_t c) noexcept
    {
        if (c < 0x80)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';
        // U+0080 to U+009F are never name characters.
        return c >= 0xa0 && juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) c);
    }

    std::string_view readName() noexcept
    {
        const auto start = p;
        while (! atEnd())
        {
            size_t length = 0;
            if (! isNameCharacter (codePointAt (p, length)))
                break;
            p += length;
        }
        return s.substr (start, p - start);
    }

    // Re-reads a name from a stored offset and puts the cursor back, so readContent can keep
    // four-byte offsets instead of views.
    std::string_view nameAt (size_t offset) noexcept
    {
        const auto resume = p;
        p = offset;
        const auto name = readName();
        p = resume;
        return name;
    }

    bool expect (char c) noexcept
    {
        if (atEnd() || s[p] != c)
            return false;
        ++p;
        return true;
    }

    // "<!--" up to the first "--", which must close it.
    bool skipComment() noexcept
    {
        // The search starts past "<!--", so "<!-->" is not closed by its own dashes; any "--" not
        // followed by ">" fails.
        const auto dashes = s.find ("--", p + 4);
        if (dashes == std::string_view::npos || byteAt (dashes + 2) != '>')
            return false;
        p = dashes + 3;
        return true;
    }

    static bool isXmlTarget (std::string_view name) noexcept
    {
        // Setting bit 0x20 folds ASCII case, so "XML" and "xMl" also count.
        return name.size() == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l';
    }

    // "<?target ...?>". The XML declaration is one named "xml", and only the
    // very start of the text may hold it.
    bool skipProcessingInstruction (bool atStart)
    {
        p += 2;
        const auto target = readName();
        if (target.empty() || (isXmlTarget (target) && ! atStart))
            return false;
        // The target must be followed by white space or straight by "?>"; "<?pi=x?>" fails.
        if (! startsWith ("?>") && ! skipSpace())
            return false;
        const auto close = s.find ("?>", p);
        if (close == std::string_view::npos)
            return false;
        p = close + 2;
        return true;
    }

    bool skipQuoted() noexcept
    {
        // s[p] is the opening quote, and only the same character closes it.
        const auto close = s.find (s[p], p + 1);
        if (close == std::string_view::npos)
            return false;
        p = close + 1;
        return true;
    }

    // "<!DOCTYPE name ... [internal subset] >". Its declarations are skipped:
    // the reader knows no entities but the predefined ones.
    bool skipDoctype()
    {
        // Skips "<!DOCTYPE", which must be followed by white space.
        p += 9;
        if (! skipSpace())
            return false;
        bool inSubset = false;
        while (! atEnd())
        {
            const char c = s[p];
            // Quoted literals are skipped whole, so a ">" or "]" inside one ends neither the
            // declaration nor its subset.
            if (c == '"' || c == '\'')
            {
                if (! skipQuoted())
                    return false;
            }
            else if (inSubset && startsWith ("<!--"))
            {
                if (! skipComment())
                    return false;
            }
            else if (! inSubset && c == '[')
            {
                inSubset = true;
                ++p;
            }
            else if (inSubset && c == ']')
            {
                inSubset = false;
                ++p;
            }
            else if (! inSubset && c == '>')
            {
                ++p;
                return true;
            }
            else
            {
                ++p;
            }
        }
        return false;
    }

    // White space, comments and processing instructions.
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                if (! skipComment())
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipProcessingInstruction (false))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool readProlog()
    {
        if (startsWith ("\xef\xbb\xbf"))
            p += 3;
        // Only here, at the text's start or right after a byte order mark, may a declaration named
        // xml appear.
        if (startsWith ("<?") && ! skipProcessingInstruction (true))
            return false;
        if (! skipMisc())
            return false;
        // The document type may only follow the declaration and misc, and more misc may follow it
        // before the top element.
        if (startsWith ("<!DOCTYPE") && (! skipDoctype() || ! skipMisc()))
            return false;
        return true;
    }

    // "&...;" appended to out as the character it stands for. A character
    // reference to something that is no Unicode character reads as U+FFFD,
    // as a broken byte sequence does.
    bool readReference (std::string& out)
    {
        static constexpr std::pair<std::string_view, char> predefined[] {
            { "&lt;", '<' }, { "&gt;", '>' }, { "&amp;", '&' }, { "&quot;", '"' }, { "&apos;", '\'' }
        };
        // Any other named entity, such as "&nbsp;", falls through to the "&#" check and fails.
        for (const auto& [name, character] : predefined)
            if (startsWith (name))
            {
                out += character;
                p += name.size();
                return true;
            }

        if (! startsWith ("&#"))
            return false;
        p += 2;
        // Only a lowercase "x" marks hex; "&#X41;" reads no digits and fails.
        const bool hex = byteAt (p) == 'x';
        if (hex)
            ++p;

        uint64_t code = 0;
        size_t digits = 0;
        for (;; ++p, ++digits)
        {
            const auto c = byteAt (p);
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            // Clamping keeps a long run of digits from overflowing; "&#99999999999;" stops at
            // 0x110000 and reads as U+FFFD.
            code = std::min<uint64_t> (code * (hex ? 16 : 10) + (uint64_t) digit, 0x110000);
        }
        if (digits == 0 || ! expect (';'))
            return false;

        // Zero and surrogates count as no character, so "&#0;" also reads as U+FFFD.
        const bool isCharacter = code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
        appendUtf8 (out, isCharacter ? (char32_t) code : replacementCharacter);
        return true;
    }

    bool readAttributeValue (std::string& out)
    {
        // A value that never closes is refused before anything is copied.
        const char quote = s[p++];
        if (s.find (quote, p) == std::string_view::npos)
            return false;
        for (;;)
        {
            const auto start = p;
            // Plain bytes are copied in whole runs; tab, line feed and return stay as they are,
            // with no normalisation of white space.
            while (! atEnd() && s[p] != quote && s[p] != '&' && s[p] != '<' && ! isForbiddenControl (byteAt (p)))
                ++p;
            out.append (s.data() + start, p - start);

            if (atEnd() || s[p] == '<' || isForbiddenControl (byteAt (p)))
                return false;
            if (s[p] == quote)
            {
                ++p;
                return true;
            }
            if (! readReference (out))
                return false;
        }
    }

    // "<name attributes>" or "<name attributes/>". The top element keeps its
    // attributes; those of child elements are checked and dropped.
    bool readStartTag (Element* keep)
    {
        if (! expect ('<'))
            return false;
        const auto name = readName();
        if (name.empty())
            return false;
        if (keep != nullptr)
            keep->name = std::string (name);
        lastName = name;

        // The set holds views into the text and is cleared for each tag, so duplicate attribute
        // names are refused within one element only.
        seenNames.clear();
        std::string scratch;
        for (;;)
        {
            const bool spaced = skipSpace();
            if (startsWith ("/>"))
            {
                p += 2;
                lastWasEmpty = true;
                break;
            }
            if (startsWith (">"))
            {
                ++p;
                lastWasEmpty = false;
                break;
            }

            // An attribute needs white space before it; in "<a b='1'c='2'>" the second one fails.
            const auto attributeName = spaced ? readName() : std::string_view();
            if (attributeName.empty() || ! seenNames.insert (attributeName).second)
                return false;
            skipSpace();
            if (! expect ('='))
                return false;
            skipSpace();
            if (atEnd() || (s[p] != '"' && s[p] != '\''))
                return false;

            // The top element's value is read straight into its new pair; on failure read()
            // returns nothing, so a half-read pair is never seen.
            auto& value = keep != nullptr ? keep->attributes.emplace_back (std::string (attributeName), std::string()).second
                                          : scratch;
            value.clear();
            if (! readAttributeValue (value))
                return false;
        }

        // Child tags pass no element, so topIsEmpty describes only the top element.
        if (keep != nullptr)
            topIsEmpty = lastWasEmpty;
        return true;
    }

    // Everything between the top element's start and end tags: text, child
    // elements, comments, CDATA sections and processing instructions.
    bool readContent (std::string_view topName)
    {
        // Where the name of each open element starts: four bytes a level, so
        // that a text of nothing but start tags costs little more than itself.
        std::vector<uint32_t> open { (uint32_t) (topName.data() - s.data()) };
        std::string scratch;

        while (! open.empty())
        {
            if (atEnd())
                return false;

            const char c = s[p];
            if (c == '<')
            {
                if (startsWith ("</"))
                {
                    p += 2;
                    const auto name = readName();
                    skipSpace();
                    // The closing name must match the innermost open element; white space is
                    // allowed before ">".
                    if (name != nameAt (open.back()) || ! expect ('>'))
                        return false;
                    open.pop_back();
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipComment())
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    // A CDATA section's content is skipped unread.
                    const auto close = s.find ("]]>", p + 9);
                    if (close == std::string_view::npos)
                        return false;
                    p = close + 3;
                }
                else if (startsWith ("<?"))
                {
                    if (! skipProcessingInstruction (false))
                        return false;
                }
                else
                {
                    if (! readStartTag (nullptr))
                        return false;
                    // A self-closed child such as "<b/>" opens nothing; "<b>" pushes the offset of
                    // its name.
                    if (! lastWasEmpty)
                        open.push_back ((uint32_t) (lastName.data() - s.data()));
                }
            }
            else if (c == '&')
            {
                // References in text are decoded only to check them; the text itself is not kept.
                scratch.clear();
                if (! readReference (scratch))
                    return false;
            }
            else
            {
                // Text may hold neither forbidden control characters nor "]]>".
                if (isForbiddenControl ((unsigned char) c) || startsWith ("]]>"))
                    return false;
                ++p;
            }
        }
        return true;
    }

    std::string_view s;
    size_t p = 0;
    std::unordered_set<std::string_view> seenNames;
    // Both are set by every readStartTag call and read right after it.
    std::string_view lastName;
    bool lastWasEmpty = false;
    bool topIsEmpty = false;
};
} // namespace

std::optional<Element> readTopElement (std::string_view text)
{
    const auto zero = text.find ('\0');
    if (zero != std::string_view::npos)
        text = text.substr (0, zero);
    // readContent keeps offsets as 32-bit numbers, so longer texts are refused.
    if (text.size() > std::numeric_limits<uint32_t>::max())
        return {};
    return Reader (text).read();
}

} // namespace brantix::settings
