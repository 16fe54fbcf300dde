/*
 * Writes a large board whose names are all computed from numbers, so the path lists, indexes,
 * requests and request list agree without a shared table. writeLargeBoard checks the shape, lets a
 * Writer put out the files in one pass, and returns the board with the environment it runs in. The
 * Writer makes the download areas before the requests, because some requested archive files are
 * added to directories which that step creates. The same shape gives the same names each time, so
 * a change to one of the numbering helpers shifts every file that uses it.
 */
#include "kit/large_board.h"

#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/board_writer.h"
#include "kit/conference_file_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/file_index_builder.h"
#include "kit/kit_file.h"
#include "kit/request_file_writer.h"
#include "records/request_list.h"
#include "session/board_config.h"
#include "session/door_interface.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

using namespace large_board;

constexpr int kDirectoriesPerCd = 100;
constexpr int kArchiveDirectories = 50;
// Each conference's list starts this far into the pool after the one before.
constexpr int kListStride = 20;
// One earlier record in this many names a file that is still there.
constexpr int kPresentRecordEvery = 50;
// Must stay above kCallerSecurity (20), or the guarded entries of the security file would guard
// nothing from this caller.
constexpr std::int16_t kGuardedLevel = 50;

// A letter and seven digits fill the 8 characters an indexed name's base may have: 'F' and 45 give
// "F0000045". Numbers must stay below 10,000,000. The letter keeps the kinds apart: F for CD
// files, A for archive names, N for requests that match nothing and G for earlier files that are
// gone.
std::string numbered(char letter, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%07d", letter, number);
    return text;
}

// "C:\LISTS\DLPATH.0" for "LISTS/DLPATH.0": a conference record has room
// for 33 characters of a name, so the path lists are named on drive C
// whatever the board's form.
std::string nameOnDriveC(std::string_view relative) {
    std::string name = "C:\\";
    for (char c : upperCase(relative)) name += c == '/' ? '\\' : c;
    return name;
}

class Writer {
public:
    // Writes the board's files by the names relative to its directory; the
    // disk holds every name in lower case, the board's files in upper case,
    // on drive C or in host form below `root`.
    Writer(platform::ToolHost& host, std::string_view root, const LargeBoardShape& shape)
        : board_(host, shape.hostNames ? std::string(root) + "/" : std::string("C:\\"),
                 BoardWriter::DiskCase::lower),
          shape_(shape) {}

    void write() {
        writeBasics();
        writeDownloadAreas();
        writeRequests();
        writeRequestList();
    }
    // The form for names stored inside the board's files and in the environment; file and
    // directory take the relative name instead.
    std::string boardName(std::string_view relative) const { return board_.boardName(relative); }

private:
    // "cd03/d042/" for directory `p` of the pool.
    static std::string poolDirectory(int p) {
        char text[24];
        // CDs count from 1 and directories from 0, so p = 242 gives "cd03/d042/". Two digits for
        // the CD reach 99, which matches the limit of 9,900 directories checked in
        // writeLargeBoard.
        std::snprintf(text, sizeof text, "cd%02d/d%03d/", p / kDirectoriesPerCd + 1, p % kDirectoriesPerCd);
        return text;
    }
    static std::string archiveDirectory(int j) {
        char text[24];
        // The remainder deals names round the directories: name 123 belongs in "archive/a23/". A
        // directory's own number, being below 50, comes back unchanged, so the same helper serves
        // for names and for directories.
        std::snprintf(text, sizeof text, "archive/a%02d/", j % kArchiveDirectories);
        return text;
    }
    std::string cdFileName(int p, int n) const {
        // Numbers run on across the pool, so no two directories share a name: with 20 files each,
        // directory 3 holds F0000060.ZIP to F0000079.ZIP.
        return numbered('F', p * shape_.filesPerDirectory + n) + ".ZIP";
    }
    static std::string archiveFileName(int j) { return numbered('A', j) + ".ZIP"; }
    // The pool directory on line `d` (0-based, directory lines only) of
    // conference `c`'s list.
    int listedDirectory(int c, int d) const { return (c * kListStride + d) % shape_.poolDirectories; }
    int directoryLines() const { return shape_.pathListLines - 2; }

    void directory(std::string_view relative) { board_.directory(relative); }
    void file(std::string_view relative, std::string_view bytes) { board_.file(relative, bytes); }
    void downloadFile(const std::string& directoryOnDisk, const std::string& name) {
        file(directoryOnDisk + name, "This is " + name + ", a file of a CD of the board.\r\n");
    }

    void writeBasics() {
        BoardBasics basics;
        basics.door.words = {{door::kNodeNumberWord, 1},
                             {door::kUserSecurityWord, static_cast<std::uint16_t>(kCallerSecurity)},
                             {door::kTransferRateWord, 3000},
                             {door::kMinutesLeftWord, 60}};
        // The letter's place in the alphabet: 'Z' is 90, so this is 26.
        constexpr int kZmodem = 'Z' - 64;
        // The log variable named in the last string, DSZLOG, must be the one writeLargeBoard puts
        // into the environment.
        basics.door.strings = {{door::kPacketWorkDirString, boardName(std::string(kPacketWorkDir) + "/")},
                               {door::kEstimateLowerString, "0"},
                               {door::kEstimateUpperString, "0"},
                               {door::kCallerNameString, std::string(kCallerName)},
                               {door::kProtocolLetterString, "Z"},
                               {door::kBbsIdString, "BIG"},
                               {door::protocolDescriptionString(kZmodem), "Zmodem batch"},
                               {door::protocolLogVariableString(kZmodem), "DSZLOG"}};
        basics.displayTexts = {"*** File requests ***\r\nWhat became of the files you asked for:\r\n",
                               "*** File delivery ***\r\nThe files of this mail packet:\r\n",
                               "*** Files attached ***\r\n", "End of the requested files.\r\n"};
        basics.callerName = std::string(kCallerName);
        basics.users = {0, 120, 0, 40000000};
        basics.callerLog = "\x1a";
        basics.levels = {{"", 10, 30, 1000, 2400, 10, {}},
                         {"", kCallerSecurity, 60, 2000000, 2400, 20, {}},
                         {"", 100, 120, 9000000, 2400, 99, {}}};
        // Entries for the first directories of the pool: some free, some
        // guarded above the caller's level.
        for (int p = 0; p < shape_.securityEntries; ++p) {
            // Entries 5, 15, 25 and so on are guarded, and every seventh is FREE; both meet at 35.
            // Entries beyond the pool's size start again at directory 0, so a directory can be
            // listed twice.
            std::int16_t level = p % 10 == 5 ? kGuardedLevel : 10;
            basics.security.push_back({boardName(poolDirectory(p % shape_.poolDirectories)), "*.*", level,
                                       p % 7 == 0 ? "FREE" : "-"});
        }
        writeBoardBasics(board_, std::move(basics));
    }

    void writeDownloadAreas() {
        std::vector<IndexedDirectory> cds;
        for (int p = 0; p < shape_.poolDirectories; ++p) {
            directory(poolDirectory(p));
            IndexedDirectory indexed{boardName(poolDirectory(p)), {}};
            for (int n = 0; n < shape_.filesPerDirectory; ++n) {
                downloadFile(poolDirectory(p), cdFileName(p, n));
                indexed.fileNames.push_back(cdFileName(p, n));
            }
            for (int n = 0; n < shape_.prefixNamesPerDirectory; ++n) {
                char release[40];
                // The text before the number is the 21 letters these names share. They have no 8.3
                // key and are therefore kept out of indexed.fileNames, where buildFileIndex would
                // throw for them.
                std::snprintf(release, sizeof release, "release-of-the-board-%05d.tar.xz", n);
                file(poolDirectory(p) + release, "");
            }
            cds.push_back(std::move(indexed));
        }
        std::vector<IndexedDirectory> archive;
        for (int a = 0; a < kArchiveDirectories; ++a) {
            directory(archiveDirectory(a));
            archive.push_back({boardName(archiveDirectory(a)), {}});
        }
        // Only the index learns these names here; writeRequests later creates the few files that
        // are to be on disk. With 30,000 names each directory gets 600.
        for (int j = 0; j < shape_.archiveNames; ++j) {
            archive[static_cast<std::size_t>(j % kArchiveDirectories)].fileNames.push_back(
                archiveFileName(j));
        }
        directory("index");
        file("index/ARCHIVE.IDX", buildFileIndex(archive));
        file("index/CDS.IDX", buildFileIndex(cds));

        directory("lists");
        std::vector<std::string> listNames;
        for (int c = 0; c < shape_.conferences; ++c) {
            std::vector<std::string> lines;
            for (int d = 0; d < directoryLines(); ++d) {
                // The index goes in ahead of directory line d. In a list of 200 lines that is d =
                // 99, which makes it the 100th line, with 99 directories before it and 99 after.
                // In the shortest list, of 4 lines, it stands second.
                if (d == shape_.pathListLines / 2 - 1)
                    lines.push_back(indexLine(boardName("INDEX/ARCHIVE.IDX")));
                lines.push_back(boardName(poolDirectory(listedDirectory(c, d))));
            }
            lines.push_back(indexLine(boardName("INDEX/CDS.IDX")));
            std::string name = "LISTS/DLPATH." + std::to_string(c);
            // Names are added in conference order, so position c in the conference file belongs to
            // conference c.
            listNames.push_back(nameOnDriveC(name));
            file(name, downloadPathListText(lines));
        }
        file(std::string(board_files::kConferenceFile) + std::string(kConferenceFileSuffix),
             conferenceFileBytes(listNames));
    }

    // Ten kinds of request, one of each for every conference in turn: found
    // on the first lines, on the last ones, only through the archive index,
    // in an index but gone from disk, nowhere, refused, and asked again.
    void writeRequests() {
        directory(kPacketWorkDir);
        std::vector<RequestFileEntry> entries;
        std::set<int> archived;
        // The last digit of k picks the kind, the rest the conference, and n moves on only when
        // every conference has had its turn. With 50 conferences and 20 files a directory, k = 523
        // is kind 3 for conference 2 with n = 1.
        for (int k = 0; k < shape_.requests; ++k) {
            int c = (k / 10) % shape_.conferences;
            int n = (k / 10 / shape_.conferences) % shape_.filesPerDirectory;
            std::string name;
            switch (k % 10) {
                case 0:
                    // No file and no index entry begins with N, and k makes each of these names
                    // different.
                    name = numbered('N', k) + ".ZIP";
                    break;
                case 1:
                    name = cdFileName(listedDirectory(c, 0), n);
                    break;
                case 2:
                    // Asked in lower case, while the index and the board's own names are in upper
                    // case.
                    name = lowerCase(cdFileName(listedDirectory(c, 2), n));
                    break;
                case 3:
                    name = cdFileName(listedDirectory(c, directoryLines() - 1), n);
                    break;
                case 4:
                    name = cdFileName(listedDirectory(c, directoryLines() - 2), n);
                    break;
                // Multiplying by 37 spreads the requests over the index, and doubling keeps j
                // even. With 30,000 names k = 15 gives 555 and so j = 1110: A0001110.ZIP in
                // archive/a10/.
                case 5:
                case 6: {
                    // Even numbers lie on disk, odd ones are gone.
                    int j = 2 * ((k * 37) % (shape_.archiveNames / 2));
                    // Different k can lead to the same j; the set keeps a file from being written
                    // twice.
                    if (archived.insert(j).second)
                        downloadFile(archiveDirectory(j), archiveFileName(j));
                    name = archiveFileName(j);
                    break;
                }
                case 7:
                    // The added 1 makes the number odd, so it never meets a file written for kinds
                    // 5 and 6. It still stays below archiveNames (at most 29,999 of 30,000), so
                    // the index does hold the name.
                    name = archiveFileName(2 * ((k * 37) % (shape_.archiveNames / 2)) + 1);
                    break;
                case 8:
                    name = cdFileName(listedDirectory(c, 5), n);
                    break;
                default:
                    // A fixed 0 stands in place of n, so a conference asks for the same file
                    // whenever its turn comes round: with 50 conferences, k = 9 and k = 509 give
                    // one name.
                    name = cdFileName(listedDirectory(c, 1), 0);
                    break;
            }
            entries.push_back({name, static_cast<std::int16_t>(c)});
        }
        // Each repeats the name that request 1 has already asked for in conference 0.
        for (int k = 0; k < shape_.repeatedRequests; ++k)
            entries.push_back({cdFileName(listedDirectory(0, 0), 0), 0});
        file(std::string(kPacketWorkDir) + "/BIG.REQ", requestFileBytes(entries));
    }

    void writeRequestList() {
        std::string list = fixedWidth(kCallerName, request_list::kHeaderSize);
        for (int r = 0; r < shape_.earlierRecords; ++r) {
            RequestRecord record;
            record.deliveryStatus = DeliveryStatus::completed;
            record.state = RequestState::accepted;
            if (r % kPresentRecordEvery == 0) {
                int m = r / kPresentRecordEvery;
                int c = m % shape_.conferences;
                std::string name =
                    cdFileName(listedDirectory(c, 1), (m / shape_.conferences) % shape_.filesPerDirectory);
                record.conference = static_cast<std::int16_t>(c);
                record.fileName = name;
                record.fullPath = boardName(poolDirectory(listedDirectory(c, 1))) + name;
            } else {
                int c = r % shape_.conferences;
                std::string name = numbered('G', r) + ".ZIP";
                record.conference = static_cast<std::int16_t>(c);
                record.fileName = name;
                // A file that was not found has no directory to record, so its path is the bare
                // name. The other gone files get a path into a directory that exists, where no
                // file of that name was ever written.
                if (r % 5 == 1) {
                    record.deliveryStatus = DeliveryStatus::refused;
                    record.state = RequestState::fileNotFound;
                    record.fullPath = name;
                } else {
                    record.fullPath =
                        boardName(poolDirectory(listedDirectory(c, r % directoryLines()))) + name;
                }
            }
            list += record.encode();
        }
        file(std::string(kRequestListFile), list);
    }

    BoardWriter board_;
    LargeBoardShape shape_;
};

}  // namespace

std::string LargeBoard::commandLine(char mode) const {
    return std::string(1, mode) + (shape.batchTransfer ? " /BATCH" : "");
}

LargeBoard writeLargeBoard(std::string_view root, const LargeBoardShape& shape) {
    // Guards the arithmetic of the Writer. Conferences, files and half the archive names serve as
    // divisors and must not be zero, and a pool no smaller than a list keeps a list from naming a
    // directory twice. It comes before boardHost, so a refused shape leaves no directory behind.
    if (shape.conferences < 1 || shape.pathListLines < 4 || shape.poolDirectories < shape.pathListLines ||
        shape.poolDirectories > 99 * kDirectoriesPerCd || shape.filesPerDirectory < 1 ||
        shape.archiveNames < 2 || shape.requests < 1 || shape.prefixNamesPerDirectory < 0 ||
        shape.repeatedRequests < 0) {
        throw std::invalid_argument(
            "a large board needs at least one conference, four lines a list, a pool of "
            "directories no smaller than a list and at most 9,900, files and requests");
    }
    const std::unique_ptr<platform::NativeHost> host = boardHost(root);
    Writer writer(*host, root, shape);
    writer.write();
    LargeBoard board;
    board.root = std::string(root);
    board.shape = shape;
    // Needed with host names too, since the conference file names the path lists on drive C in
    // either case.
    board.environment["VKFREQ_DRIVE_C"] = board.root;
    board.environment["DSZLOG"] = writer.boardName(kProtocolLog);
    return board;
}

}  // namespace vkfreq::kit
