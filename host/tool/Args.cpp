/*
 * Parses command-line option values strictly. optionValue takes the argument after an option.
 * parseInteger and parseReal accept only a whole string that is a number within the given range.
 * parseSet splits KEY=VALUE at the first '='. Each failure is a UsageError naming the option and
 * the text it got.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Commands.h"

namespace bzf::tool {

const std::string& optionValue(const std::vector<std::string>& args, std::size_t& i)
{
    if (i + 1 >= args.size())
        throw UsageError("option " + args[i] + " needs a value");
    return args[++i];
}

long parseInteger(const std::string& option, const std::string& text, long min, long max)
{
    // errno is reset because strtol sets it only on error, and a stale ERANGE would reject a good
    // value. Text such as "12abc" leaves end on 'a' and is refused.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || v < min || v > max)
        throw UsageError("bad " + option + " '" + text + "': expected an integer from " + std::to_string(min)
                         + " to " + std::to_string(max));
    return v;
}

double parseReal(const std::string& option, const std::string& text, double min, double max)
{
    // Same checks as parseInteger, plus a refusal of infinities and NaN, which strtod accepts as
    // text.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < min
        || v > max)
    {
        char range[96];
        std::snprintf(range, sizeof(range), "%g to %g", min, max);
        throw UsageError("bad " + option + " '" + text + "': expected a number from " + range);
    }
    return v;
}

std::pair<std::string, std::string> parseSet(const std::string& text)
{
    // Names and IDs hold no '='; a value's text may.
    const auto eq = text.find('=');
    // Splits at the first '=', so "gain=a=b" gives the key gain and the value "a=b". An empty key
    // or an empty value is refused.
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        throw UsageError("bad --set '" + text + "': expected KEY=VALUE");
    return { text.substr(0, eq), text.substr(eq + 1) };
}

} // namespace bzf::tool
