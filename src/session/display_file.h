// Display files: texts under the door's home directory shown to the caller,
// with a graphics variant ("G") and the caller's language extension.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "session/session_context.h"
#include "text/textio.h"

namespace vkfreq {

namespace display_text {
inline constexpr std::string_view kIntakeReport = "TEXT\\F-UP";
inline constexpr std::string_view kDeliveryReport = "TEXT\\F-DOWN";
inline constexpr std::string_view kSessionOpening = "TEXT\\F-VEKTA1";
inline constexpr std::string_view kSessionClosing = "TEXT\\F-VEKTA2";
}  // namespace display_text

// The display file to show for `base`; it need not exist.
std::string resolveDisplayFile(platform::Host& host, const SessionContext& context, std::string_view base);

// Copies the lines of the display file, when it exists, to `into`, each
// ended with CR LF; a Ctrl-Z ends the text.
void copyDisplayFile(platform::Host& host, std::string_view displayFile, OpenFile& into);

}  // namespace vkfreq
