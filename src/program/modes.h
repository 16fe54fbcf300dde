// The program's three modes by the letter that names each on the command
// line: the table the program runs from.
#pragma once

#include "program/program.h"

namespace vkfreq {

const ModeTable& modeTable();

}  // namespace vkfreq
