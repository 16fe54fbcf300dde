#include "platform/windows_environment.h"

#include <windows.h>

namespace vkfreq::platform {

std::optional<std::wstring> environmentVariable(std::wstring_view name) {
    const std::wstring key(name);
    // The size asked for counts the terminating NUL, so it is 0 only for a
    // variable that is not set.
    const DWORD size = ::GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(key.c_str(), value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

}  // namespace vkfreq::platform
