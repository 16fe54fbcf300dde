#include <windows.h>

#include "platform/windows_code_page.h"
#include "platform/windows_environment.h"
#include "support/process_state.h"

namespace vkfreq::testing {

// Through Windows' own environment, which the host reads, and not the C
// runtime's copy of it.
std::optional<std::string> environmentVariable(const std::string& name) {
    const std::optional<std::wstring> value = platform::environmentVariable(platform::wideFromOem(name));
    if (!value)
        return std::nullopt;
    return platform::oemFromWide(*value);
}

void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring wideValue = value ? platform::wideFromOem(*value) : std::wstring();
    ::SetEnvironmentVariableW(platform::wideFromOem(name).c_str(), value ? wideValue.c_str() : nullptr);
}

bool environmentNamesIgnoreCase() {
    return true;
}

// The file's handle is not inheritable, as one the program did not get from
// its parent.
RedirectedStandardOutput::RedirectedStandardOutput(const std::filesystem::path& file)
    : saved_(reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE))),
      file_(reinterpret_cast<std::intptr_t>(::CreateFileW(file.c_str(), GENERIC_WRITE,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(file_));
}

RedirectedStandardOutput::~RedirectedStandardOutput() {
    ::SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(saved_));
    ::CloseHandle(reinterpret_cast<HANDLE>(file_));
}

}  // namespace vkfreq::testing
