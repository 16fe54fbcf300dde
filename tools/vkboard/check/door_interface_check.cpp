#include "check/door_interface_check.h"

#include "common/file_text.h"
#include "common/name_translation.h"
#include "common/text_output.h"
#include "session/door_interface.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

struct Item {
    int number;
    std::string_view what;
};

constexpr Item kWords[] = {
    {door::kNodeNumberWord, "node number"},
    {door::kUserSecurityWord, "caller's security level"},
    {door::kTransferRateWord, "transfer rate"},
    {door::kMinutesLeftWord, "caller's minutes left"},
};

// Protocol letters A to Z are protocols 1 to 26.
constexpr int kFirstProtocol = 'A' - 64;
constexpr int kLastProtocol = 'Z' - 64;

class InterfaceCheck {
public:
    InterfaceCheck(BoardFacts& facts, FindingList& findings, DoorInterface door, std::string_view fileBytes)
        : facts_(facts),
          findings_(findings),
          door_(std::move(door)),
          sizes_(decodeDoorApiFile(fileBytes).sizes) {}

    void checkLength(std::size_t fileLength);
    void checkWords();
    void checkStrings();
    void checkProtocol();

private:
    std::size_t wordTableSize() const { return sizes_.wordTable; }
    std::size_t stringTableSize() const { return sizes_.stringTable; }
    void add(Severity severity, FindingCode code, int string, std::string problem, std::string advice = "") {
        findings_.add(severity, code, std::string(kDoorInterfaceFile), "string " + std::to_string(string),
                      std::move(problem), std::move(advice));
    }
    // How the entry reads: false when it reads empty through a fault.
    bool checkEntry(int number, std::string_view what);
    std::string checkedString(int number, std::string_view what);

    BoardFacts& facts_;
    FindingList& findings_;
    DoorInterface door_;
    DoorBlockSizes sizes_;
};

void InterfaceCheck::checkLength(std::size_t fileLength) {
    const std::size_t needed = door_api::kHeaderSize + sizes_.total();
    if (fileLength < needed) {
        findings_.add(Severity::error, "door-interface.short-blocks", std::string(kDoorInterfaceFile),
                      offsetPlace(static_cast<std::int64_t>(fileLength)),
                      "the block sizes " + std::to_string(sizes_.wordTable) + ", " +
                          std::to_string(sizes_.secondBlock) + " and " + std::to_string(sizes_.stringTable) +
                          " need " + counted(static_cast<std::int64_t>(needed), "byte", "bytes") +
                          ", but the file ends after " + std::to_string(fileLength) +
                          ": the missing bytes read as 0",
                      "let the door write the file again");
    }
}

void InterfaceCheck::checkWords() {
    const std::string file(kDoorInterfaceFile);
    for (const Item& word : kWords) {
        if (2 * static_cast<std::size_t>(word.number) > wordTableSize()) {
            findings_.add(Severity::warning, "door-interface.word-outside-table", file,
                          "word " + std::to_string(word.number),
                          "the " + std::string(word.what) + " lies outside the word table of " +
                              counted(static_cast<std::int64_t>(wordTableSize()), "byte", "bytes") +
                              ": vkfreq reads 0");
        }
    }
    auto value = [&](int number) { return static_cast<std::int16_t>(door_.fetchWord(number)); };
    const std::int16_t rate = value(door::kTransferRateWord);
    if (rate <= 0 && 2 * static_cast<std::size_t>(door::kTransferRateWord) <= wordTableSize()) {
        findings_.add(
            Severity::warning, "door-interface.transfer-rate", file,
            "word " + std::to_string(door::kTransferRateWord),
            "the transfer rate is " + std::to_string(rate) +
                " bytes per second: every transfer-time estimate is 0 seconds, so batch queues ignore the "
                "time left");
    }
    findings_.add(Severity::info, "door-interface.caller", file, "",
                  "node " + std::to_string(value(door::kNodeNumberWord)) + ", caller's security " +
                      std::to_string(value(door::kUserSecurityWord)) + ", " + std::to_string(rate) +
                      " bytes per second, " + std::to_string(value(door::kMinutesLeftWord)) +
                      " minutes left");
}

bool InterfaceCheck::checkEntry(int number, std::string_view what) {
    const DoorInterface::LinkWalk walk = door_.walkLinks(number);
    const std::string subject = "the " + std::string(what);
    if (walk.cycle) {
        std::string chain;
        for (int entry : walk.entries) chain += std::to_string(entry) + ", ";
        add(Severity::error, "door-interface.link-cycle", number,
            subject + ": its \"#:\" links (strings " + chain + "then back) form a cycle, so it reads empty",
            "let the door write the file again");
        return false;
    }
    const int last = walk.entries.back();
    const std::string via =
        last == number ? "" : " (through its link to string " + std::to_string(last) + ")";
    if (StringEntry::kSize * (static_cast<std::size_t>(last) + 1) > stringTableSize()) {
        add(Severity::warning, "door-interface.string-outside-table", number,
            subject + via + " lies outside the string table of " +
                counted(static_cast<std::int64_t>(stringTableSize()), "byte", "bytes") + ": it reads empty");
        return false;
    }
    const StringEntry entry = door_.stringEntry(last);
    if (entry.length > 0 && entry.segment != 0) {
        add(Severity::warning, "door-interface.string-in-memory", number,
            subject + via + " points into the door's memory (segment " + std::to_string(entry.segment) +
                "), which VEKTA4.API does not carry: it reads empty");
        return false;
    }
    if (entry.length > 0 &&
        std::size_t{entry.offset} + static_cast<std::size_t>(entry.length) > stringTableSize()) {
        add(Severity::warning, "door-interface.string-cut", number,
            subject + via + ": its text runs past the end of the string table and is cut");
    }
    return true;
}

std::string InterfaceCheck::checkedString(int number, std::string_view what) {
    if (!checkEntry(number, what))
        return "";
    std::string value = door_.fetchString(number);
    if (value.starts_with(kLinkPrefix)) {
        add(Severity::warning, "door-interface.link-to-nothing", number,
            "the " + std::string(what) + " is the link " + tool::quoted(value) +
                " to no entry: vkfreq reads the link itself");
    }
    return value;
}

void InterfaceCheck::checkStrings() {
    for (int number : {door::kDoorHomeDirString, door::kPacketWorkDirString}) {
        const bool home = number == door::kDoorHomeDirString;
        const std::string what = home ? "door home directory" : "packet work directory";
        const std::string value = checkedString(number, what);
        const std::string uses =
            home ? "the display files and COPY.BAT" : "the request file and the copied files";
        if (value.empty()) {
            add(Severity::warning, "door-interface.directory-empty", number,
                "the " + what + " is empty: " + uses + " are looked for in the board's directory");
        } else if (!endsWithSeparator(value)) {
            add(Severity::warning, "door-interface.directory-without-separator", number,
                "the " + what + " " + tool::quoted(value) + " does not end with a separator: " + uses +
                    " are named by appending to it as it stands",
                "end it with \\");
        }
    }
    if (facts_.session) {
        const std::string& work = facts_.session->context.packetWorkDir;
        if (endsWithSeparator(work) && !facts_.tools.regularFilesIn(work) &&
            !facts_.onUnreadyDrive(findings_, work, std::string(kDoorInterfaceFile),
                                   "string " + std::to_string(door::kPacketWorkDirString))) {
            add(Severity::info, "door-interface.packet-directory-absent", door::kPacketWorkDirString,
                "the packet work directory " + tool::quoted(work) +
                    " does not exist now: the door must make it before vkfreq runs");
        }
    }
    for (int number : {door::kEstimateLowerString, door::kEstimateUpperString}) {
        const std::string value = checkedString(number, "transfer-time value");
        if (!isIntegerText(value)) {
            add(Severity::warning, "door-interface.estimate-not-a-number", number,
                "the transfer-time value " + tool::quoted(value) + " is not a number: it counts as 0");
        }
    }
    checkedString(door::kCallerNameString, "caller's name");
    if (checkedString(door::kBbsIdString, "BBS id").empty()) {
        add(Severity::warning, "door-interface.bbs-id-empty", door::kBbsIdString,
            "the BBS id is empty: the request file is looked for as \".REQ\"");
    }
}

void InterfaceCheck::checkProtocol() {
    const std::string letter = checkedString(door::kProtocolLetterString, "protocol letter");
    if (letter.empty()) {
        add(Severity::info, "door-interface.no-protocol", door::kProtocolLetterString,
            "no protocol letter: there is no batch transfer, the files travel in the mail packet");
        return;
    }
    const int protocol = firstCharCode(letter) - 64;
    if (protocol < kFirstProtocol || protocol > kLastProtocol) {
        add(Severity::warning, "door-interface.protocol-letter-invalid", door::kProtocolLetterString,
            "the protocol letter " + tool::quoted(letter.substr(0, 1)) +
                " is no letter from A to Z: it names no protocol");
        return;
    }
    const int description = door::protocolDescriptionString(protocol);
    const std::string name = "protocol " + letter.substr(0, 1);
    const std::string text = checkedString(description, name + "'s description");
    if (!facts_.session || !facts_.session->context.batchTransfer) {
        add(Severity::info, "door-interface.protocol-not-batch", description,
            name + " (" + tool::quoted(text) +
                ") is no batch protocol, its description does not say BATCH: the files "
                "travel in the mail packet");
        return;
    }
    add(Severity::info, "door-interface.protocol-batch", description,
        name + " (" + tool::quoted(text) +
            ") is a batch protocol: with /BATCH on vkfreq's command line files are queued for it");
    const int logString = door::protocolLogVariableString(protocol);
    const std::string variable = checkedString(logString, name + "'s log variable");
    if (variable.empty()) {
        add(Severity::warning, "door-interface.no-log-variable", logString,
            name + " names no log variable: mode R cannot tell which queued files were sent");
        return;
    }
    const std::string log = facts_.host.environmentValue(variable);
    add(Severity::info, "door-interface.log-variable", logString,
        log.empty() ? "the log variable " + variable + " is not set here: the door must set it for vkfreq"
                    : "the log variable " + variable + " names the protocol's log " + tool::quoted(log));
}

}  // namespace

void checkDoorInterface(BoardFacts& facts, FindingList& findings) {
    platform::Host& host = facts.host;
    platform::ToolHost& tools = facts.tools;
    const std::string file(kDoorInterfaceFile);
    if (!host.fileExists(file)) {
        findings.add(
            Severity::warning, "door-interface.missing", file, "",
            "is missing: vkfreq then needs the door's memory (\"IP=\" on its command line), and the door "
            "interface and the display files are not checked",
            "check while the door's interface file is there");
        return;
    }
    std::optional<DoorInterface> door = DoorInterface::loadInterfaceFile(host);
    const std::string bytes = readWholeFile(tools, file);
    if (!door) {
        findings.add(Severity::error, "door-interface.unopenable", file, "",
                     "cannot be opened: vkfreq ends at once");
        return;
    }
    if (bytes.size() < door_api::kHeaderSize) {
        findings.add(Severity::error, "door-interface.short-header", file, "",
                     "is " + counted(static_cast<std::int64_t>(bytes.size()), "byte", "bytes") +
                         " long, shorter than its " + std::to_string(door_api::kHeaderSize) +
                         "-byte header: every word reads 0 and every string empty",
                     "let the door write the file again");
        return;
    }
    InterfaceCheck check(facts, findings, std::move(*door), bytes);
    check.checkLength(bytes.size());
    check.checkWords();
    check.checkStrings();
    check.checkProtocol();
}

}  // namespace vkfreq::tool
