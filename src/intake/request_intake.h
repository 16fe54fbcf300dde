// Mode "U": the caller's request file becomes request list records and a
// report.
#pragma once

#include <string_view>
#include <vector>

#include "intake/conference_file.h"
#include "intake/download_path_search.h"
#include "intake/download_security.h"
#include "intake/intake_observer.h"
#include "platform/host.h"
#include "records/request_list.h"
#include "session/board_config.h"
#include "session/session_context.h"

namespace vkfreq {

void runRequestIntake(platform::Host& host, const Session& session);

// What intake reads of the board once per run: PCBOARD.DAT's names, the
// download security entries and the open conference file.
struct IntakeInputs {
    BoardPaths paths;
    DownloadSecurity security;
    // The download security file exists but cannot be read: the directories
    // it guards are unknown, so every found file is refused.
    bool securityUnknown = false;
    ConferenceFile conferences;
    PathListLines pathLists;

    // Without readable records no request can be judged.
    bool canJudge() const { return conferences.isOpen() && conferences.recordSize() > 0; }
};
IntakeInputs readIntakeInputs(platform::Host& host);

// The record intake stores for one entry of the request file (18 bytes, or
// fewer at its end): the range test, the search, the access check and the
// duplicate rule against the records of `list` (none when it is nullptr).
RequestRecord judgeRequest(platform::Host& host, const SessionContext& context, IntakeInputs& inputs,
                           RequestList* list, std::string_view entry,
                           IntakeObserver& observer = IntakeObserver::none());

}  // namespace vkfreq
