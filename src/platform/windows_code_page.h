// The bytes of names, the command line and the environment as characters of
// Windows' wide-character interfaces.
//
// The board's files are written by DOS programs, and the names in them are
// the bytes those programs showed on their screens and handed to the file
// system: characters of the OEM code page. Windows maps DOS programs' names
// through that same code page, so mapping our bytes through it finds the
// files they created. (The ANSI code page would turn byte 130, "é" on a DOS
// screen, into another character.) The common OEM code pages are single-byte
// tables in which each byte from 32 up stands for one character of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vkfreq::platform {

std::wstring wideFromOem(std::string_view bytes);

// The OEM bytes of `text`; a character the code page lacks becomes its
// default character ("?").
std::string oemFromWide(std::wstring_view text);

// The OEM bytes of `text` when each of its characters has its own byte in the
// code page; nullopt when one of them is missing or only approximated.
std::optional<std::string> exactOemFromWide(std::wstring_view text);

}  // namespace vkfreq::platform
