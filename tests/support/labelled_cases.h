// Table-driven tests whose cases carry a `label` saying what they prove: the
// label names the test instance and is what gtest prints for the case.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace vkfreq::testing {

// The label as a test name: letters and digits kept, everything else "_".
inline std::string caseName(std::string_view label) {
    std::string name;
    for (char c : label) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += keep ? c : '_';
    }
    return name;
}

// Found through `using testing::PrintTo;` in the namespace of a case type,
// so a case prints as its label instead of a dump of its bytes.
template <typename Case>
requires requires(const Case& c) {
    std::string_view(c.label);
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

}  // namespace vkfreq::testing
