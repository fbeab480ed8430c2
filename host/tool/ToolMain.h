// What the host tools' main() functions share: the help text, running the
// command named first on the command line, and the exit codes.
#pragma once

#include <string>
#include <vector>

namespace bzf::tool
{

struct Command
{
    const char* name;
    int (*run) (const std::vector<std::string>& args);
};

struct ToolDescription
{
    const char* name; // starts every error message
    // "usage:", then an entry per command (a line "  <name> <command> ...",
    // continued on lines indented further), a blank line and notes, each on
    // the option or command its first word names ("every" for all commands),
    // continued the same way. A command's --help prints its entry and the
    // notes that concern it.
    const char* usage;
    std::vector<Command> commands; // in the order the unknown-command message lists them
    bool unknownCommandIsUsageError = false;
};

// No arguments print the usage to stderr (exit code 2); --help, -h and help
// print it to stdout (0), and so does COMMAND --help for that command. A command's errors are one line on stderr: exit
// code 2 for a UsageError, 1 for any other exception.
int runTool (const ToolDescription& tool, int argc, char** argv);

} // namespace bzf::tool
