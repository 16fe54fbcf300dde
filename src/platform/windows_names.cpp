/*
 * Turns names into extended Windows paths and lists the regular files a pattern names. Everything
 * passes through resolve, which splits a name, lets the system complete only the base it starts
 * from, and puts the remaining components below that base itself. hostPath joins the result into
 * one path, while matchingFiles looks it up on disk or scans its directory. regularFilesIn is a
 * pattern of '*' handed to matchingFiles, after a check that the directory exists. Paths are wide
 * strings, but names are compared and returned in the OEM code page.
 */
#include "platform/windows_names.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/windows_code_page.h"
#include "platform/windows_environment.h"

namespace vkfreq::platform {

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool holdsColon(std::string_view component) {
    return component.find(':') != std::string_view::npos;
}

std::wstring fullPathOf(const std::wstring& path) {
    // Asked with no buffer, the call returns the size needed with the closing null; asked with
    // one, the length without it. For C:\A that is 5, then 4.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    // A length not below size means the path outgrew the buffer between the two calls, as when the
    // current directory changes; that gives "" like a failure, not a cut path.
    full.resize(length < size ? length : 0);
    return full;
}

std::vector<std::wstring> componentsOf(std::wstring_view path) {
    std::vector<std::wstring> components;
    while (!path.empty()) {
        const auto end = std::ranges::find_if(path, isSeparator);
        const std::size_t length = static_cast<std::size_t>(end - path.begin());
        if (length > 0)
            components.emplace_back(path.substr(0, length));
        // The last component may have no separator after it, and remove_prefix must not go past
        // the end, hence the min.
        path.remove_prefix(std::min(length + 1, path.size()));
    }
    return components;
}

// A full Windows path (C:\A, \\SERVER\SHARE\A, \\?\C:\A) as the extended form
// of its root and the components below that.
struct RootedPath {
    std::wstring root;  // \\?\C:\ or \\?\UNC\SERVER\SHARE\  (always ending with '\')
    std::vector<std::wstring> components;
};

std::optional<RootedPath> rootedPathOf(std::wstring_view full) {
    bool unc = false;
    // The order of the tests matters: the UNC prefix also begins with the shorter extended one,
    // and all of these prefixes begin with the two separators tested last.
    if (full.starts_with(kExtendedUncPrefix)) {
        full.remove_prefix(kExtendedUncPrefix.size());
        unc = true;
    } else if (full.starts_with(kExtendedPrefix) || full.starts_with(kDevicePrefix)) {
        // Both prefixes are four characters long, so one size serves for either.
        full.remove_prefix(kExtendedPrefix.size());
    } else if (full.size() >= 2 && isSeparator(full[0]) && isSeparator(full[1])) {
        full.remove_prefix(2);
        unc = true;
    }
    std::vector<std::wstring> components = componentsOf(full);
    const std::size_t rootComponents = unc ? 2 : 1;
    // The empty string fullPathOf gives on failure ends here too, as does a server without a
    // share.
    if (components.size() < rootComponents)
        return std::nullopt;
    RootedPath path{std::wstring(unc ? kExtendedUncPrefix : kExtendedPrefix), {}};
    for (std::size_t i = 0; i < rootComponents; ++i) path.root += components[i] + L'\\';
    // The root's components were copied above, so the rest can be moved out.
    path.components.assign(
        std::make_move_iterator(components.begin() + static_cast<std::ptrdiff_t>(rootComponents)),
        std::make_move_iterator(components.end()));
    return path;
}

std::int64_t sizeOf(DWORD high, DWORD low) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296.
    return (std::int64_t{high} << 32) | low;
}

// The size of the regular file at `path`, whose directory entry has
// `attributes` and `size`; nullopt when it is no regular file.
std::optional<std::int64_t> regularFileSize(const std::wstring& path, DWORD attributes, std::int64_t size) {
    // A link to a directory carries the directory attribute itself, so it is turned away here
    // without being opened.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return std::nullopt;
    // Only reparse points cost an open; for other files the size from the directory entry is
    // enough.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return size;
    // A symbolic link counts as what it leads to; opened without backup
    // semantics, a directory does not open.
    const HANDLE target = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    // A link whose target is gone ends here and counts as no file.
    if (target == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = ::GetFileInformationByHandle(target, &info) &&
                         ::GetFileType(target) == FILE_TYPE_DISK &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    ::CloseHandle(target);
    if (!regular)
        return std::nullopt;
    // The size comes from the opened target, because the entry's size describes the link.
    return sizeOf(info.nFileSizeHigh, info.nFileSizeLow);
}

}  // namespace

std::wstring ordinaryPath(std::wstring_view extended) {
    if (extended.starts_with(kExtendedUncPrefix))
        return L"\\\\" + std::wstring(extended.substr(kExtendedUncPrefix.size()));
    if (extended.starts_with(kExtendedPrefix))
        extended.remove_prefix(kExtendedPrefix.size());
    return std::wstring(extended);
}

std::wstring systemReading(std::wstring_view extended) {
    // The path is worked out from its text alone, so the file need not exist.
    return fullPathOf(ordinaryPath(extended));
}

std::string windowsDrive(char letter) {
    const std::optional<std::wstring> directory =
        environmentVariable(std::wstring(L"VKFREQ_DRIVE_") + static_cast<wchar_t>(letter));
    if (!directory)
        return {letter, ':', '\\'};
    return oemFromWide(*directory);
}

std::optional<WindowsNames::Resolved> WindowsNames::resolve(std::string_view name) const {
    const std::optional<SplitName> parts = syntax_.split(name);
    if (!parts)
        return std::nullopt;
    const std::string& last = parts->components.back();
    // A last component "." or ".." names a directory; a colon could only
    // name a stream inside a file.
    if (last == "." || last == ".." || std::ranges::any_of(parts->components, holdsColon))
        return std::nullopt;
    // A name that begins with a separator starts at the root of the current
    // drive, which "\\" names (Wine reads "/" as the root of the Unix file system).
    const std::wstring base = parts->base.empty()  ? L"."
                              : parts->base == "/" ? L"\\"
                                                   : wideFromOem(parts->base);
    // Only the base goes through the system's path rules. The name's own components are added
    // afterwards, so those rules cannot rewrite them.
    std::optional<RootedPath> path = rootedPathOf(fullPathOf(base));
    if (!path)
        return std::nullopt;
    std::vector<std::wstring>& directories = path->components;
    for (std::size_t i = 0; i + 1 < parts->components.size(); ++i) {
        const std::string& component = parts->components[i];
        if (component == ".")
            continue;
        if (component == "..") {
            // At the root ".." stays where it is, so a name cannot leave its drive or share.
            if (!directories.empty())
                directories.pop_back();
            continue;
        }
        directories.push_back(wideFromOem(component));
    }
    // The last component stays in the OEM code page because wildcards are matched against OEM
    // names; callers that need a path convert it.
    Resolved resolved{std::move(path->root), last};
    for (const std::wstring& directory : directories) resolved.directory += directory + L'\\';
    return resolved;
}

std::optional<std::wstring> WindowsNames::hostPath(std::string_view name) const {
    std::optional<Resolved> resolved = resolve(name);
    if (!resolved)
        return std::nullopt;
    return resolved->directory + wideFromOem(resolved->last);
}

std::string WindowsNames::whyNamesNothing(std::string_view name) const {
    std::string why = syntax_.whyNamesNothing(name);
    // The rest: "." or ".." last, a colon inside, or no full path for it.
    return why.empty() ? "the name names no file on Windows" : why;
}

std::vector<MatchedFile> WindowsNames::matchingFiles(std::string_view pattern) const {
    const std::optional<Resolved> resolved = resolve(pattern);
    if (!resolved)
        return {};
    // Without a wildcard one attribute query settles it, and the file system decides about letter
    // case. The path keeps the case of the name as asked, not as stored.
    if (!hasWildcard(resolved->last)) {
        std::wstring path = resolved->directory + wideFromOem(resolved->last);
        WIN32_FILE_ATTRIBUTE_DATA entry{};
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &entry))
            return {};
        const std::optional<std::int64_t> size =
            regularFileSize(path, entry.dwFileAttributes, sizeOf(entry.nFileSizeHigh, entry.nFileSizeLow));
        if (!size)
            return {};
        return {MatchedFile{std::move(path), *size}};
    }
    // Every entry is matched here rather than by the file system, whose
    // patterns also match the short 8.3 names and read "<", ">" and '"' as
    // wildcards of their own.
    std::vector<std::pair<std::string, MatchedFile>> matches;
    WIN32_FIND_DATAW entry{};
    // The basic level leaves out the short names, which are not used here, and the large fetch
    // reads more entries at a time.
    const HANDLE search = ::FindFirstFileExW((resolved->directory + L'*').c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    do {
        // The tests on the name come before regularFileSize, so a link is opened only when its
        // name matches. The entries "." and ".." are dropped by their directory attribute at the
        // latest.
        const std::optional<std::string> entryName = exactOemFromWide(entry.cFileName);
        if (!entryName || !matchesWildcard(resolved->last, *entryName) || isDeviceName(*entryName))
            continue;
        std::wstring path = resolved->directory + entry.cFileName;
        const std::optional<std::int64_t> size =
            regularFileSize(path, entry.dwFileAttributes, sizeOf(entry.nFileSizeHigh, entry.nFileSizeLow));
        if (size)
            matches.emplace_back(*entryName, MatchedFile{std::move(path), *size});
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    // The file system promises no order of its own. Sorting by the OEM name alone gives the byte
    // order callers are told to expect.
    std::ranges::sort(matches, {}, &std::pair<std::string, MatchedFile>::first);
    std::vector<MatchedFile> files;
    files.reserve(matches.size());
    for (auto& match : matches) files.push_back(std::move(match.second));
    return files;
}

std::optional<std::vector<std::string>> WindowsNames::regularFilesIn(std::string_view directory) const {
    // The directory is resolved as the parent of a last component that
    // matches every entry.
    std::string pattern(directory);
    // An empty directory name gets no separator: it becomes "*", which starts where relative names
    // do, while "\*" would mean the root of the drive.
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/')
        pattern += '\\';
    pattern += '*';
    const std::optional<Resolved> resolved = resolve(pattern);
    if (!resolved)
        return std::nullopt;
    // matchingFiles returns an empty list both for an empty directory and for a missing one, so
    // the directory is checked here to tell them apart.
    const DWORD attributes = ::GetFileAttributesW(resolved->directory.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return std::nullopt;
    std::vector<std::string> names;
    for (const MatchedFile& file : matchingFiles(pattern)) {
        // The directory part ends with '\' and an entry name cannot hold one, so what follows the
        // last '\' is the whole name.
        const std::optional<std::string> name =
            exactOemFromWide(file.path.substr(file.path.rfind(L'\\') + 1));
        if (name)
            names.push_back(*name);
    }
    return names;
}

}  // namespace vkfreq::platform
