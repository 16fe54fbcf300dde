// The text form of the door interface file VEKTA4.API: one item a line,
// pleasant to read and to edit by hand, and written back into the same bytes.
//
//   leading-word = 0
//   word 106 = 1  # node number
//   string 294 = "JOHN DOE"  # caller's name
//   string 300 = "#:294"  # link: reads as "JOHN DOE"
//   raw 301 = segment 0x4000 offset 0 length 5
//   second-block = 00 01 02 03
//
// "#" outside a quoted text starts a comment. In a text, a backslash, a
// double quote and every byte below 32 or above 126 are written \\, \" and
// \xHH. Words and entries not named are 0 and empty; numbers may also be
// written as 0x and hexadecimal digits. Entries are `string` when their text
// lies in the string table and `raw` otherwise, so the file can hold them.
#pragma once

#include <string>
#include <string_view>

namespace vkfreq::tool {

// The items of the text form, and the digits of its hexadecimal bytes.
namespace api_text {
inline constexpr std::string_view kLeadingWordItem = "leading-word";
inline constexpr std::string_view kWordItem = "word";
inline constexpr std::string_view kStringItem = "string";
inline constexpr std::string_view kRawItem = "raw";
inline constexpr std::string_view kSecondBlockItem = "second-block";
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";
}  // namespace api_text

// The text form of a VEKTA4.API's bytes, read as the program reads the file.
// Words are shown when they are not 0, entries when they are not empty, and
// the last word and entry always, so the blocks keep their sizes; comments
// name the items the program reads and note what writing the text back would
// not keep.
std::string describeDoorApi(std::string_view fileBytes);

// The VEKTA4.API bytes a text form describes. CommandError for text it
// cannot read ("line N: ...") and for what the file cannot hold.
std::string doorApiFromText(std::string_view text);

}  // namespace vkfreq::tool
