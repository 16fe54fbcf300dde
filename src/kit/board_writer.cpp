/*
 * Keeps two spellings of one relative name in step: boardName makes the text stored inside the
 * board's files, with drive and backslashes, and onDisk makes the name under which a file is
 * created. writeBoardBasics takes both from the same constants, so a path written into the
 * configuration leads to the file written beside it.
 */
#include "kit/board_writer.h"

#include "kit/board_config_writer.h"
#include "kit/kit_file.h"
#include "kit/node_file_writer.h"
#include "kit/users_sys_writer.h"
#include "session/board_config.h"
#include "session/display_file.h"
#include "session/door_api_file.h"
#include "session/door_interface.h"
#include "session/node_file.h"
#include "text/text.h"

namespace vkfreq::kit {

namespace {

// A display text's name below the door's home directory, "TEXT\F-UP", as a
// name relative to the board's directory.
std::string displayTextFile(std::string_view text) {
    // "TEXT\F-UP" becomes "DOOR/TEXT/F-UP", the form with forward slashes that BoardWriter::file
    // takes.
    std::string relative = std::string(board_files::kDoorHomeDir) + "/";
    for (char c : text) relative += c == '\\' ? '/' : c;
    return relative;
}

}  // namespace

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // Bytes outside A to Z pass through unchanged, whatever the locale.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

BoardWriter::BoardWriter(platform::ToolHost& host, std::string_view drive, DiskCase diskCase)
    : host_(host), drive_(drive), diskCase_(diskCase) {}

std::string BoardWriter::boardName(std::string_view relative) const {
    std::string name = drive_;
    // With the drive "C:\", "LOGS/CALLER" becomes "C:\LOGS\CALLER". In lower mode the stored name
    // is put in upper case while onDisk lowers the same name, so the two differ in their letters'
    // case.
    for (char c : diskCase_ == DiskCase::lower ? upperCase(relative) : std::string(relative))
        name += c == '/' ? '\\' : c;
    return name;
}

std::string BoardWriter::onDisk(std::string_view relative) const {
    return diskCase_ == DiskCase::lower ? lowerCase(relative) : std::string(relative);
}

void BoardWriter::directory(std::string_view relative) {
    makeKitDirectories(host_, onDisk(relative));
}

void BoardWriter::file(std::string_view relative, std::string_view bytes) {
    writeKitFile(host_, onDisk(relative), bytes);
}

void writeBoardBasics(BoardWriter& board, BoardBasics basics) {
    using namespace board_files;
    // Must come before doorApiFile encodes the strings. It replaces whatever the description held
    // at this entry, in this function's own copy of basics. The trailing slash stays, as a
    // backslash.
    basics.door.strings[door::kDoorHomeDirString] = board.boardName(std::string(kDoorHomeDir) + "/");
    board.file(kDoorInterfaceFile, doorApiFile(basics.door));
    // The order pairs each name with the element of displayTexts at the same index, so reordering
    // one without the other swaps the texts.
    const std::string_view texts[] = {display_text::kIntakeReport, display_text::kDeliveryReport,
                                      display_text::kSessionOpening, display_text::kSessionClosing};
    board.directory(std::string(kDoorHomeDir) + "/TEXT");
    for (std::size_t k = 0; k < basics.displayTexts.size(); ++k)
        board.file(displayTextFile(texts[k]), basics.displayTexts[k]);

    board.file(kNodeFile, nodeFileBytes({'N', "", basics.callerName}));
    BoardConfigDescription config;
    // Only the base goes here; with the number set below, "LOGS/CALLER" and "1" together name the
    // file kCallerLog.
    config.callerLogBase = board.boardName(kCallerLogBase);
    config.conferenceFile = board.boardName(kConferenceFile);
    config.securityLevelFile = board.boardName(kSecurityLevelFile);
    config.downloadSecurityFile = board.boardName(kDownloadSecurityFile);
    config.callerLogNumber = std::string(kCallerLogNumber);
    board.file(kBoardConfigurationFile, boardConfigBytes(config));
    board.file(kUsersFile, usersSysImage(basics.users));
    board.directory(kCallerLogDir);
    board.file(kCallerLog, basics.callerLog);
    board.file(kSecurityLevelFile,
               securityLevelTableText(basics.levels, SecurityTableFormat::eighteenFields));
    board.file(kDownloadSecurityFile, downloadSecurityText(basics.security));
}

}  // namespace vkfreq::kit
