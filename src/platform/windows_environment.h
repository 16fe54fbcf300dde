// The process environment through Windows' wide-character interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vkfreq::platform {

// The variable's value; nullopt when it is not set ("" when it is set empty).
// Windows looks names up without regard to letter case.
std::optional<std::wstring> environmentVariable(std::wstring_view name);

}  // namespace vkfreq::platform
