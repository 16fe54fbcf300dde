/*
 * Takes names in DOS style apart into a host directory to start from and the components below it,
 * and compares names and patterns without regard to ASCII letter case. It works on the text alone,
 * apart from the drive lookup, which by default reads the environment, so a name that splits well
 * may still lead nowhere. split and whyNamesNothing both run splitExplained, one keeping the
 * result and the other the reason, so they follow the same checks.
 */
#include "platform/dos_names.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/host.h"

namespace vkfreq::platform {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(char a, char b) {
    return upperAscii(a) == upperAscii(b);
}

constexpr std::string_view kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
constexpr std::string_view kNumberedDevices[] = {"COM", "LPT"};
constexpr std::size_t kLongestDeviceName = 6;  // CLOCK$

bool hasControlByte(std::string_view name) {
    // Without the cast, a byte from 128 up would be negative where char is signed and pass for a
    // control byte.
    return std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < 32; });
}

}  // namespace

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, sameIgnoringCase);
}

bool hasWildcard(std::string_view component) {
    return std::ranges::any_of(component, [](char c) { return c == '*' || c == '?'; });
}

bool isDeviceName(std::string_view component) {
    // Every name is tested: most are told apart by their first letter, the
    // rest by the length of their stem. Every device name starts with one of
    // these.
    if (component.empty())
        return false;
    switch (upperAscii(component[0])) {
        case 'A':
        case 'C':
        case 'L':
        case 'N':
        case 'P':
            break;
        default:
            return false;
    }
    std::size_t stem = 0;
    while (stem < component.size() && stem <= kLongestDeviceName && component[stem] != '.') ++stem;
    // The count stops at 7, which stands for any longer stem. "con.txt" has a stem of 3 and goes
    // on; "LPT10" has 5 and is an ordinary name.
    if (stem != 3 && stem != 4 && stem != kLongestDeviceName)
        return false;
    const std::string_view name = component.substr(0, stem);
    for (std::string_view device : kDeviceNames) {
        if (equalIgnoringCase(name, device))
            return true;
    }
    for (std::string_view device : kNumberedDevices) {
        // "com1.log" passes with a stem of 4 and the digit '1'; "COM0" fails on its digit.
        if (stem == device.size() + 1 && equalIgnoringCase(name.substr(0, device.size()), device) &&
            name.back() >= '1' && name.back() <= '9') {
            return true;
        }
    }
    return false;
}

std::string driveFromEnvironment(char letter) {
    const std::string variable = std::string("VKFREQ_DRIVE_") + letter;
    const char* value = std::getenv(variable.c_str());
    // An unset variable and an empty one both give "", a drive that is not ready.
    return value == nullptr ? std::string() : std::string(value);
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    // Taken apart because the general matching would demand a dot and refuse "README".
    if (pattern == "*.*")
        return true;
    constexpr std::size_t noStar = std::string_view::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = noStar;  // the last '*' seen, and where its run now ends in `name`
    std::size_t starEnd = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starEnd = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameIgnoringCase(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != noStar) {
            // After a mismatch the last '*' takes one more character and matching resumes behind
            // it. "*.ZIP" on "A.B.ZIP" fails at 'B', so the run grows from "A" to "A." and then to
            // "A.B", where ".ZIP" fits.
            p = star + 1;
            n = ++starEnd;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::size_t driveLength(std::string_view name) {
    return name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':' ? 2 : 0;
}

std::optional<std::string> DosNameSyntax::baseOf(std::string_view name) const {
    if (driveLength(name) > 0) {
        std::string base = drives_(upperAscii(name[0]));
        // An empty relativeBase_ is the current directory, but an empty drive directory is a drive
        // that is not ready.
        if (base.empty())
            return std::nullopt;
        return base;
    }
    return !name.empty() && isNameSeparator(name.front()) ? std::string("/") : relativeBase_;
}

std::optional<SplitName> DosNameSyntax::split(std::string_view name) const {
    std::string ignored;
    return splitExplained(name, ignored);
}

std::string DosNameSyntax::whyNamesNothing(std::string_view name) const {
    std::string why;
    splitExplained(name, why);
    return why;
}

std::optional<SplitName> DosNameSyntax::splitExplained(std::string_view name, std::string& why) const {
    if (name.empty()) {
        why = "the name is empty";
    } else if (name.size() > kMaxNameLength) {
        why = "the name is longer than " + std::to_string(kMaxNameLength) + " characters";
    } else if (hasControlByte(name)) {
        why = "the name holds a byte below 32";
    } else if (isNameSeparator(name.back())) {
        why = "the name ends with a separator";
    }
    // Text in why is the sign of failure, so callers must pass it in empty.
    if (!why.empty())
        return std::nullopt;
    SplitName result;
    if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') {
        const char drive = upperAscii(name[0]);
        result.base = drives_(drive);
        if (result.base.empty()) {
            why = std::string("drive ") + drive + ": is not ready";
            return std::nullopt;
        }
        // "C:X" and "C:\X" split alike, since the loop below passes over the empty component
        // before a separator.
        name.remove_prefix(2);
    } else if (isNameSeparator(name.front())) {
        result.base = "/";
    } else {
        result.base = relativeBase_;
    }
    while (!name.empty()) {
        const std::size_t end = std::min(name.find_first_of("\\/"), name.size());
        if (end > 0)
            result.components.emplace_back(name.substr(0, end));
        // For the last component end is the size of the name, and the min keeps the step from
        // going past it.
        name.remove_prefix(std::min(end + 1, name.size()));
    }
    // A separator at the end was refused above, so what arrives here is a bare drive such as "C:".
    if (result.components.empty()) {
        why = "the name holds nothing but a drive";
        return std::nullopt;
    }
    if (isDeviceName(result.components.back())) {
        why = "the name is a DOS device name";
        return std::nullopt;
    }
    return result;
}

}  // namespace vkfreq::platform
