/*
 * Turns a tool's description into its main(). runTool answers the plain help requests, takes the
 * command name from argv[1] and the rest as arguments (read from the wide command line as UTF-8 on
 * Windows). runCommand finds the command by name: it prints that command's slice of the usage text
 * when --help or -h appears among the arguments, and runs it otherwise. Exceptions end as one line
 * on stderr with exit code 2 or 1.
 */
#include "ToolMain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "Commands.h"

#ifdef _WIN32
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace bzf::tool
{

namespace
{

#ifdef _WIN32
// The commands take UTF-8 paths; argv would be in the ANSI code page.
std::vector<std::string> utf8Arguments()
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW (GetCommandLineW(), &count);
    // The loop is skipped when the wide command line cannot be split, leaving no arguments.
    for (int i = 0; wide != nullptr && i < count; ++i)
    {
        // The first call returns the needed size including the terminating NUL, so the string
        // holds n - 1 characters and the second call's NUL falls on the string's own terminator.
        const int n = WideCharToMultiByte (CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg (static_cast<std::size_t> (n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte (CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
        args.push_back (arg);
    }
    LocalFree (wide);
    return args;
}
#endif

// The arguments after the command.
std::vector<std::string> commandArguments ([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
#ifdef _WIN32
    const std::vector<std::string> all = utf8Arguments();
    // Skips the program name and the command; with fewer than three arguments the result is empty.
    return std::vector<std::string> (all.size() > 2 ? all.begin() + 2 : all.end(), all.end());
#else
    return std::vector<std::string> (argv + 2, argv + argc);
#endif
}

int indentOf (const std::string& line)
{
    return static_cast<int> (line.find_first_not_of (' '));
}

// The usage lines of one command: its entry, then the notes on the options
// it takes (see ToolMain.h for the layout of the usage text).
std::string commandUsage (const ToolDescription& tool, const std::string& command)
{
    std::vector<std::vector<std::string>> entries[2]; // synopses, notes
    int section = 0;
    const std::string usage = tool.usage;
    // A line opens a new entry when it is indented exactly two spaces, or when its section has
    // none yet (as the "usage:" line does); otherwise it continues the last entry. The first blank
    // line switches to the notes.
    for (std::size_t at = 0; at < usage.size();)
    {
        const std::size_t end = std::min (usage.find ('\n', at), usage.size());
        const std::string line = usage.substr (at, end - at);
        at = end + 1;
        if (line.empty())
            section = 1;
        else if (indentOf (line) == 2 || entries[section].empty())
            entries[section].push_back ({ line });
        else
            entries[section].back().push_back (line);
    }

    std::string synopsis;
    // An entry matches when its first line is this prefix alone or the prefix followed by a space,
    // so "signal" would not take the entry of a "signal-x" command.
    const std::string prefix = std::string ("  ") + tool.name + " " + command;
    for (const auto& entry : entries[0])
        if (entry[0] == prefix || entry[0].rfind (prefix + " ", 0) == 0)
            for (const auto& line : entry)
                synopsis += line + "\n";

    std::string notes;
    for (const auto& entry : entries[1])
    {
        const std::string& first = entry[0];
        const std::size_t from = first.find_first_not_of (' ');
        // A note applies when its first word, such as "--set", is "every", is the command itself,
        // or appears in the synopsis after "[" or a space. Render's "[--set KEY=VALUE ...]" takes
        // the --set note, while signal's synopsis takes neither the --set nor the --state note.
        const std::string word = first.substr (from, first.find (' ', from) - from);
        const bool applies = word == "every" || word == command || synopsis.find ("[" + word + " ") != std::string::npos
                          || synopsis.find (" " + word + " ") != std::string::npos;
        if (applies)
            for (const auto& line : entry)
                notes += line + "\n";
    }
    // The blank line separates synopsis and notes only when some note applies.
    return "usage:\n" + synopsis + (notes.empty() ? "" : "\n" + notes);
}

bool asksForHelp (const std::vector<std::string>& args)
{
    return std::find_if (args.begin(), args.end(), [] (const std::string& a) { return a == "--help" || a == "-h"; })
        != args.end();
}

int runCommand (const ToolDescription& tool, const std::string& command, const std::vector<std::string>& args)
{
    std::string names;
    for (const Command& c : tool.commands)
    {
        if (command == c.name)
        {
            if (asksForHelp (args))
            {
                std::fputs (commandUsage (tool, command).c_str(), stdout);
                return 0;
            }
            return c.run (args);
        }
        // On no match this lists every command in table order, each followed by ", ", before
        // "--help".
        names += std::string (c.name) + ", ";
    }
    const std::string message = "unknown command '" + command + "' (try: " + names + "--help)";
    // The flag decides whether an unknown command counts as a usage error, which runTool reports
    // with exit code 2.
    if (tool.unknownCommandIsUsageError)
        throw UsageError (message);
    throw host::HostError (message);
}

} // namespace

int runTool (const ToolDescription& tool, int argc, char** argv)
{
    if (argc < 2 || std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0
        || std::strcmp (argv[1], "help") == 0)
    {
        std::fputs (tool.usage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }

    const std::string command = argv[1];
    const std::vector<std::string> args = commandArguments (argc, argv);
    try
    {
        // UsageError is caught before the general handler, so it keeps its exit code 2.
        return runCommand (tool, command, args);
    }
    catch (const UsageError& e)
    {
        std::fprintf (stderr, "%s: %s\n", tool.name, e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s: %s\n", tool.name, e.what());
        return 1;
    }
}

} // namespace bzf::tool
