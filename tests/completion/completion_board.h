// A small board for the completion tests: a temporary directory that is the
// current directory while it lives, holding PCBOARD.DAT, USERS.SYS and a
// request list, with the session of its caller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kit/board_config_writer.h"
#include "kit/door_interface_writer.h"
#include "kit/users_sys_writer.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "session/board_config.h"
#include "session/door_interface.h"
#include "session/session_context.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq::testing {

// listBytes puts this name into the list header and session() into the user name, so a list
// written without an owner belongs to the caller of the session.
inline constexpr std::string_view kCaller = "JOHN DOE";
inline constexpr std::string_view kCallerLog = "CALLER2";  // PCBOARD.DAT names CALLER and 2
// Protocol Z (string 372) keeps the name of its log's variable in 4 * 26 + 17.
inline constexpr std::int16_t kProtocolZ = 26;
// session() hands this name to the run as the name of the log's variable, and the batch tests set
// a process variable of the same name. The run finds the log only when the two agree, in letter
// case too where the platform tells cases apart.
inline constexpr std::string_view kLogVariable = "VKTEST_DSZLOG";

inline const UsersSysFields kUsersBefore{0, 120, 50000, 900000};

inline RequestRecord requestRecord(DeliveryStatus status, RequestState state, std::string_view fileName,
                                   std::string_view fullPath) {
    RequestRecord record;
    record.deliveryStatus = status;
    record.state = state;
    record.conference = 3;
    record.fileName = fixedWidth(fileName, request_list::kFileNameWidth);
    record.fullPath = fixedWidth(fullPath, request_list::kFullPathWidth);
    return record;
}

inline RequestRecord included(std::string_view fileName, std::string_view fullPath,
                              RequestState state = RequestState::accepted) {
    return requestRecord(DeliveryStatus::included, state, fileName, fullPath);
}

// An empty vector gives the header alone. With the 25-byte header and 128-byte records the tests
// count on, two records make 25 + 2 * 128 = 281 bytes.
inline std::string listBytes(const std::vector<RequestRecord>& records, std::string_view owner = kCaller) {
    std::string bytes = fixedWidth(owner, request_list::kHeaderSize);
    for (const RequestRecord& record : records) bytes += record.encode();
    return bytes;
}

// `before` with the status byte of the given records (from 1) set to completed.
inline std::string withCompleted(std::string before, const std::vector<std::int32_t>& numbers) {
    // The string came in by value, so the caller keeps the bytes from before the run. A number
    // must name a record the list holds, because operator[] does not check the index.
    for (std::int32_t number : numbers) {
        before[static_cast<std::size_t>(request_list::recordOffset(number)) +
               request_list::kDeliveryStatusOffset] = static_cast<char>(DeliveryStatus::completed);
    }
    return before;
}

class CompletionBoard {
public:
    CompletionBoard() : cwd_(dir.path()) {
        // Base and number together give kCallerLog, "CALLER" + "2". The base has no directory, so
        // the log lands in the board directory. The request list is left to each test.
        kit::BoardConfigDescription config;
        config.callerLogBase = "CALLER";
        config.callerLogNumber = "2";
        write(kBoardConfigurationFile, kit::boardConfigBytes(config));
        write(kUsersFile, kit::usersSysImage(kUsersBefore));
    }

    TempDir dir;
    testing::SystemHost host;

    void write(std::string_view name, std::string_view bytes) const { dir.write(name, bytes); }
    std::string read(std::string_view name) const { return dir.read(name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(dir.path() / name); }
    void writeList(const std::vector<RequestRecord>& records) const {
        write(kRequestListFile, listBytes(records));
    }
    UsersSysFields usersFields() const { return decodeUsersSysFields(read(kUsersFile)); }

    Session session(bool batchTransfer) const {
        kit::DoorInterfaceDescription door;
        // The slot follows from the same kProtocolZ that goes into protocolIndex below: 4 * 26 +
        // 17 = 121. If the two differed, the run would look for the name in another slot.
        door.strings[door::protocolLogVariableString(kProtocolZ)] = std::string(kLogVariable);
        Session result{SessionContext{}, DoorInterface::fromBlocks(kit::doorBlocks(door))};
        result.context.modeLetter = "R";
        result.context.userName = fixedWidth(kCaller, node_file::kUserNameWidth);
        result.context.protocolIndex = kProtocolZ;
        result.context.batchTransfer = batchTransfer;
        return result;
    }

private:
    // Must stay declared after dir. Members are built in order of declaration and destroyed in
    // reverse, so the directory exists when this takes its path and is still there when this is
    // destroyed.
    ScopedWorkingDirectory cwd_;
};

}  // namespace vkfreq::testing
