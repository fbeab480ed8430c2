#include "bzf/host/Module.h"

#ifdef _WIN32
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <sys/stat.h>
#endif

namespace bzf::host {

namespace {

enum class PathKind { missing, directory, file };

#ifdef _WIN32
// Paths arrive as UTF-8; the wide API takes any file name, the ANSI one only
// those of the current code page.
std::wstring widen(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

PathKind pathKind(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::directory : PathKind::file;
}

void* openLibrary(const std::string& path, std::string& error)
{
    HMODULE h = LoadLibraryW(widen(path).c_str());
    if (h == nullptr)
        error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(h);
}

void* findSymbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}

void closeLibrary(void* handle)
{
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
}
#else
PathKind pathKind(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return PathKind::missing;
    return (st.st_mode & S_IFMT) == S_IFDIR ? PathKind::directory : PathKind::file;
}

void* openLibrary(const std::string& path, std::string& error)
{
    // RTLD_LOCAL keeps plug-ins built on different framework versions apart.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr)
    {
        const char* e = dlerror();
        error = e != nullptr ? e : "unknown dlopen error";
    }
    return h;
}

void* findSymbol(void* handle, const char* name)
{
    dlerror();
    return dlsym(handle, name);
}

void closeLibrary(void* handle)
{
    dlclose(handle);
}
#endif

// dlerror() messages can span lines; the user gets one line.
std::string oneLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

} // namespace

std::unique_ptr<Module> Module::load(const std::string& path)
{
    const PathKind kind = path.empty() ? PathKind::missing : pathKind(path);
    if (kind == PathKind::missing)
        throw HostError("cannot load '" + path + "': no such file");
    if (kind == PathKind::directory)
        throw HostError("cannot load '" + path + "': it is a directory");

    std::string error;
    // Relative paths without a slash would make dlopen search the library path.
    std::string openPath = path;
#ifndef _WIN32
    if (openPath.find('/') == std::string::npos)
        openPath = "./" + openPath;
#endif
    void* handle = openLibrary(openPath, error);
    if (handle == nullptr)
        throw HostError("cannot load '" + path + "': not a loadable module (" + oneLine(error) + ")");

    std::unique_ptr<Module> m(new Module());
    m->handle_ = handle;
    m->path_ = path;

    for (const char* name : { "VSTPluginMain", "main" })
    {
        if (void* sym = findSymbol(handle, name))
        {
            m->entry_ = reinterpret_cast<VstEntryProc>(sym);
            m->entryName_ = name;
            return m;
        }
    }
    throw HostError("cannot load '" + path + "': no VST entry point (neither VSTPluginMain nor main is exported)");
}

// Under AddressSanitizer modules stay mapped: a leak found at exit can then
// still be traced to (and suppressed by) the module that made it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnloadModules = false;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
constexpr bool kUnloadModules = false;
 #else
constexpr bool kUnloadModules = true;
 #endif
#else
constexpr bool kUnloadModules = true;
#endif

Module::~Module()
{
    if (handle_ != nullptr && kUnloadModules)
        closeLibrary(handle_);
}

} // namespace bzf::host
