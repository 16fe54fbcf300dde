#include "platform/windows_code_page.h"

#include <windows.h>

namespace vkfreq::platform {

namespace {

// The OEM bytes of `text`; nullopt when `exact` and a character has no byte
// of its own. UTF-8 holds every character, and takes neither the flag nor the
// default-character report, so it only refuses unpaired surrogates.
std::optional<std::string> toOem(std::wstring_view text, bool exact) {
    if (text.empty())
        return std::string();
    const bool utf8 = ::GetOEMCP() == CP_UTF8;
    const DWORD flags = !exact ? 0 : utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* report = exact && !utf8 ? &usedDefault : nullptr;
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_OEMCP, flags, text.data(), length, nullptr, 0, nullptr, report);
    if (size <= 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_OEMCP, flags, text.data(), length, bytes.data(), size, nullptr, report);
    if (usedDefault)
        return std::nullopt;
    return bytes;
}

}  // namespace

std::wstring wideFromOem(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const int length = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), length, text.data(), size);
    return text;
}

std::string oemFromWide(std::wstring_view text) {
    return toOem(text, false).value_or(std::string());
}

std::optional<std::string> exactOemFromWide(std::wstring_view text) {
    return toOem(text, true);
}

}  // namespace vkfreq::platform
