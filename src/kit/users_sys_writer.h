// Writer of the board's user file USERS.SYS as far as the program reads it:
// the four fields at their offsets, every other byte a filler that depends on
// its offset, so that a byte written where it should not be shows.
#pragma once

#include <cstddef>
#include <string>

#include "records/users_sys.h"

namespace vkfreq::kit {

// One user record of the board: room for all four fields.
inline constexpr std::size_t kUsersSysDefaultSize = 400;

// The filler byte at `offset` of an image: never 0, never Ctrl-Z.
char usersSysFiller(std::size_t offset);

// An image of `size` bytes. The fields are placed as if the file were at
// least users_sys::kFieldsEnd bytes long and then cut at `size`, so a short
// file holds the front part of the fields that reach past its end.
std::string usersSysImage(const UsersSysFields& fields, std::size_t size = kUsersSysDefaultSize);

// True when the byte at `offset` is one of the four fields.
bool isUsersSysField(std::size_t offset);

}  // namespace vkfreq::kit
