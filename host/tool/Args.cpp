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

std::pair<std::string, float> parseSet(const std::string& text)
{
    const auto eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError("bad --set '" + text + "': expected KEY=VALUE");
    const double v = parseReal("--set value for '" + text.substr(0, eq) + "'", text.substr(eq + 1), 0.0, 1.0);
    return { text.substr(0, eq), static_cast<float>(v) };
}

} // namespace bzf::tool
