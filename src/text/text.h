// Text and number primitives shared by every file format of the program.
//
// Text is a byte string: one byte is one character, there is no character-set
// conversion, and case changes touch only the letters a to z. Positions handed
// in and out are 1-based, 0 meaning "none", as the board's formats count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vkfreq {

inline constexpr char kBlank = ' ';
inline constexpr char kNul = '\0';
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kEndOfText = '\x1a';  // Ctrl-Z ends a text file for every reader
inline constexpr std::string_view kLineEnd = "\r\n";

// Decimal digits, "-" before a negative number, no blanks: every count and
// number the program writes, in full.
std::string decimalText(std::int64_t value);

// The leading integer of the text: blanks skipped, then "&H" and hexadecimal
// digits, or an optional sign and decimal digits; digits wrap modulo 2^32.
std::int32_t parseInteger(std::string_view text);

// The 10-character field "##,###,###"; a longer number shows as "%" and its
// rightmost 9 characters.
std::string formatGroupedNumber(std::int32_t value);

std::string packInt16(std::int16_t value);
std::string packInt32(std::int32_t value);
// Little-endian; bytes missing from a short string count as 0.
std::int16_t unpackInt16(std::string_view bytes);
std::int32_t unpackInt32(std::string_view bytes);
std::uint16_t unpackUint16(std::string_view bytes);

// Remove leading or trailing blanks and NUL bytes; tabs stay.
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);
// trimRight without a copy: the part of `text` it keeps.
std::string_view trimmedRight(std::string_view text);
std::string trimBoth(std::string_view text);
// The same, as a part of `text`.
std::string_view trimmedBoth(std::string_view text);
// Cuts the text in front of its first NUL byte.
std::string cutAtNul(std::string_view text);

std::string upperCase(std::string_view text);
// The first byte's value, or -1 for an empty text.
int firstCharCode(std::string_view text);

// 1-based position of pattern in text at or after start; 0 when absent.
std::size_t findText(std::size_t start, std::string_view text, std::string_view pattern);
// As findText, with letters compared without case and "?" matching any byte.
std::size_t findWildcard(std::size_t start, std::string_view text, std::string_view pattern);
// Non-overlapping occurrences of pattern, "?" matching any byte; case counts.
int countWildcard(std::string_view text, std::string_view pattern);

// A caller's name, or a path formed from one, as a text line holds it: each
// byte below 32 becomes "_", so no CR, LF or Ctrl-Z of the caller's making
// ends the line or starts another.
std::string lineSafe(std::string_view text);
// The same in place, over `count` bytes at `bytes`.
void makeLineSafe(char* bytes, std::size_t count);

// The text cut or filled with blanks to exactly `width` bytes.
std::string fixedWidth(std::string_view text, std::size_t width);

// Replaces the first "#" by the node's text.
std::string replaceFirstHash(std::string_view text, std::string_view nodeText);

}  // namespace vkfreq
