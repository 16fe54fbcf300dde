/*
 * Judges a file index from two sides: what its bytes say, and what vkfreq's own lookup finds
 * through it. The entry point at the end reads the file whole, picks the layout and fills one
 * Index, header first and names second, which the checks then read without changing it. A file
 * shorter than its header, a standard index marked extended, or one that ends before its counted
 * names stops the run early, since later offsets would mean nothing. Otherwise the letter table,
 * the name order, the path entries and the directories on disk are compared in turn, and a real
 * lookup of the names comes last. Directories that prove usable are also recorded in the shared
 * board facts.
 */
#include "check/file_index_check.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "check/download_areas_check.h"
#include "common/file_text.h"
#include "common/index_building.h"
#include "common/name_translation.h"
#include "common/text_output.h"
#include "intake/file_index.h"
#include "kit/file_index_builder.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

using namespace file_index;

// One name entry as read from the file. The key keeps its raw fixed-width bytes, because order and
// letter bucket are judged on those and not on the request name, which can be empty.
struct NameEntry {
    std::int64_t number = 0;
    std::string key;
    std::int64_t pathNumber = 0;
    std::string name;  // the request name whose key this is; "" when there is none
};

// The parsed index. After a file that ends too early, names holds fewer entries than nameCount,
// and that difference is how the cut is noticed. names[0] is entry 1, or entry 0 when the file is
// numbered from 0, so an entry's own number must be used for its offset.
struct Index {
    std::string file;
    std::string bytes;
    const Layout* layout = &kStandard;
    std::int64_t nameCount = 0;
    std::array<std::int64_t, kLetterCount + 1> letterStart{};  // by letter bucket; [0] unused
    std::vector<NameEntry> names;
};

// Signed, so that it compares directly with the 64-bit offsets worked out from the file's counts.
std::int64_t length(const Index& index) {
    return static_cast<std::int64_t>(index.bytes.size());
}

// The request names shown of a directory's files: the first few.
constexpr std::size_t kNamedFiles = 3;
// The longest name a request can hold: 8 + 3 characters and the dot.
constexpr std::size_t kLongestRequestName = 12;

// The directories come from the index's own path entries and the kind from the layout in use, so
// the command recreates the same sort of index. It therefore needs an Index whose layout has
// already been set.
std::string rebuildCommand(const Index& index) {
    return indexRebuildCommand(index.file, indexDirectories(index.bytes),
                               index.layout->kind == IndexKind::extended);
}

// Four names A, B, C and D give "A, B, C, ...", while exactly three give no dots.
std::string someNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t k = 0; k < names.size() && k < kNamedFiles; ++k) text += (k == 0 ? "" : ", ") + names[k];
    return text + (names.size() > kNamedFiles ? ", ..." : "");
}

std::string_view kindName(const Layout& layout) {
    return layout.kind == IndexKind::extended ? "extended" : "standard";
}

// The counted names and then whole path entries from entry 1 on fill the
// file exactly, as they do in an index of this kind.
bool fitsLayout(std::string_view bytes, const Layout& layout) {
    // The count is read again with the given layout, not taken from an Index, so the same bytes
    // can be tried against both kinds.
    const std::int64_t firstPath = layout.pathEntryOffset(countAt(bytes, kNameCountOffset, layout), 1);
    const auto length = static_cast<std::int64_t>(bytes.size());
    // The length test comes first because a negative difference could also leave remainder 0. A
    // file that ends exactly where path entry 1 would start fits, with no path entries at all.
    return length >= firstPath && (length - firstPath) % static_cast<std::int64_t>(kPathEntrySize) == 0;
}

// The request name whose key is `key`, or "" when no name has that key.
std::string requestNameOf(std::string_view key) {
    // The two parts lose their padding blanks and are joined with a dot, or without one when the
    // extension is blank. The result is then turned back into a key, and any difference from the
    // original bytes means that no request could produce this key.
    std::string base = trimRight(key.substr(0, kKeyExtensionPosition));
    std::string extension = trimRight(key.substr(kKeyExtensionPosition));
    std::string name = extension.empty() ? base : base + "." + extension;
    return indexKey(name) == key ? name : "";
}

// A key without a request name is shown quoted, so that a report still identifies the entry.
std::string nameOf(const NameEntry& entry) {
    return entry.name.empty() ? tool::quoted(entry.key) : entry.name;
}

std::string described(const NameEntry& entry) {
    return nameOf(entry) + " (entry " + std::to_string(entry.number) + ")";
}

// Expects a bucket from 1 on: bucket 1 gives 'A' and bucket 2 gives 'B'. Bucket 0 would give the
// character before 'A'.
std::string letterName(std::size_t bucket) {
    if (bucket == kLetterCount)
        return "Z (and the names after Z)";
    return std::string(1, static_cast<char>('A' + bucket - 1));
}

// Bytes that read as a file name's key: what an index numbered from 0 holds
// at its first entry, where one numbered from 1 holds none.
bool holdsKey(std::string_view bytes, std::size_t offset) {
    // A file too short for a whole key holds none. This also keeps substr from being asked for a
    // start past the end.
    if (bytes.size() < offset + kKeyWidth)
        return false;
    std::string_view key = bytes.substr(offset, kKeyWidth);
    // The first character must be more than a blank, while later ones may be blanks, as padding
    // is. The cast keeps a byte above 127 from counting as negative here, but the test of all
    // characters refuses it anyway.
    return static_cast<unsigned char>(key.front()) > ' ' &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= ' ' && c < '\x7f'; });
}

// Has to run before readNames, which takes both the layout and the count from the Index. The
// caller makes sure that the file is at least as long as the header.
void readHeader(Index& index, const Layout& layout) {
    index.layout = &layout;
    index.nameCount = countAt(index.bytes, kNameCountOffset, layout);
    for (std::size_t letter = 1; letter <= kLetterCount; ++letter) {
        index.letterStart[letter] = countAt(index.bytes, layout.letterStartOffset(letter), layout);
    }
}

void readNames(Index& index, std::int64_t firstNumber) {
    const Layout& layout = *index.layout;
    // The count says how many entries to read, not the number of the last one: with a count of 3
    // the loop reads entries 1 to 3, or 0 to 2 when firstNumber is 0.
    for (std::int64_t m = firstNumber; m < firstNumber + index.nameCount; ++m) {
        auto offset = static_cast<std::size_t>(layout.nameEntryOffset(m));
        // An entry that does not lie wholly in the file ends the reading, so a huge count in a
        // damaged header cannot run past the bytes. The caller sees the shortfall by comparing the
        // number of names with the count.
        if (offset + layout.nameEntrySize > index.bytes.size())
            break;
        NameEntry entry;
        entry.number = m;
        entry.key = index.bytes.substr(offset, kKeyWidth);
        entry.pathNumber =
            pathNumberOf(std::string_view(index.bytes).substr(offset, layout.nameEntrySize), layout);
        entry.name = requestNameOf(entry.key);
        index.names.push_back(std::move(entry));
    }
}

// Works out the table that the names call for and compares it with the one in the header. A letter
// gets one finding at most, the first that applies: past the names, out of order, or different
// from the expected start.
void checkLetterTable(const Index& index, FindingList& findings) {
    std::array<std::int64_t, kLetterCount + 1> expected{};
    for (const NameEntry& entry : index.names) {
        auto bucket = static_cast<std::size_t>(letterBucket(entry.key));
        // The first entry met in a bucket is its start, and 0 stays for a letter without names.
        // Names in bucket 0 belong to no letter and are passed over.
        if (bucket > 0 && expected[bucket] == 0)
            expected[bucket] = entry.number;
    }
    // The name at an entry number, for the messages. Subtracting 1 is right because this check
    // runs only on an index numbered from 1; a number outside the list gives no text.
    auto nameAt = [&](std::int64_t number) {
        return number >= 1 && number <= static_cast<std::int64_t>(index.names.size())
                   ? " (" + nameOf(index.names[static_cast<std::size_t>(number - 1)]) + ")"
                   : std::string();
    };
    std::int64_t previousStart = 0;
    for (std::size_t letter = 1; letter <= kLetterCount; ++letter) {
        const std::int64_t start = index.letterStart[letter];
        const std::string place =
            offsetPlace(static_cast<std::int64_t>(index.layout->letterStartOffset(letter)));
        const std::string what = "letter " + letterName(letter);
        // With 5 names, a start of 6 ends up here. It must be tested before the order, or a wild
        // value would be reported as a matter of order.
        if (start > index.nameCount) {
            findings.add(Severity::error, "index.letter-past-names", index.file, place,
                         what + " starts at entry " + std::to_string(start) + ", past the last of the " +
                             counted(index.nameCount, "name", "names"));
        } else if (start != 0 && start <= previousStart) {
            // An equal start counts as out of order too, because two letters cannot share their
            // first name. A start of 0 means that the letter has none and takes no part in the
            // order.
            findings.add(Severity::error, "index.letter-out-of-order", index.file, place,
                         what + " starts at entry " + std::to_string(start) +
                             ", not after the letter before it (entry " + std::to_string(previousStart) +
                             "): the letter table is out of order");
        } else if (start != expected[letter]) {
            if (start == 0) {
                findings.add(Severity::error, "index.letter-without-start", index.file, place,
                             what + " has no start, but names begin with it from entry " +
                                 std::to_string(expected[letter]) + nameAt(expected[letter]) +
                                 ": none of them is found");
            } else if (expected[letter] == 0) {
                // Here the start is in range and in order, but the names hold nothing for the
                // letter.
                findings.add(Severity::warning, "index.letter-without-names", index.file, place,
                             what + " starts at entry " + std::to_string(start) + nameAt(start) +
                                 ", but no name begins with it: the search of the letter before ends there");
            } else {
                findings.add(Severity::error, "index.letter-start-wrong", index.file, place,
                             what + " starts at entry " + std::to_string(start) + nameAt(start) +
                                 ", but its first name is entry " + std::to_string(expected[letter]) +
                                 nameAt(expected[letter]));
            }
        }
        // A start past the names does not move the mark, so one wild value does not put the
        // letters after it in the wrong: of 5 names, starts 1, 9, 3 report just the 9. The maximum
        // keeps the highest start seen, so for 4, 2, 3 both the 2 and the 3 are reported against
        // 4.
        if (start != 0 && start <= index.nameCount)
            previousStart = std::max(previousStart, start);
    }
}

// One pass over the names feeds two capped reports, so a flood of order errors does not use up the
// room for path errors.
void checkOrderAndPaths(const Index& index, FindingList& findings) {
    CappedReport order(findings, Severity::error, "index.names-out-of-order", index.file,
                       "names out of order");
    CappedReport paths(findings, Severity::error, "index.path-number-out-of-range", index.file,
                       "names with a path number out of range");
    const Layout& layout = *index.layout;
    for (std::size_t i = 0; i < index.names.size(); ++i) {
        const NameEntry& entry = index.names[i];
        const std::string place = offsetPlace(layout.nameEntryOffset(entry.number));
        // Compares raw keys of neighbours with a strict less-than, so two equal keys in a row are
        // not reported.
        if (i > 0 && entry.key < index.names[i - 1].key) {
            order.add(place, described(entry) + " sorts before " + described(index.names[i - 1]) +
                                 ": the search relies on names in ascending order");
        }
        if (entry.pathNumber < 1) {
            paths.add(place,
                      described(entry) + " names path entry " + std::to_string(entry.pathNumber) +
                          (entry.pathNumber == 0 ? ", which shares its bytes with the last name entry"
                                                 : ": a negative number is never found"),
                      "path entries are numbered from 1");
        } else if (layout.pathEntryOffset(index.nameCount, entry.pathNumber) >= length(index)) {
            // Only the start of the path entry is tested. One that starts inside the file but is
            // cut off by its end passes here and shows up in the length check below.
            paths.add(place, described(entry) + " names path entry " + std::to_string(entry.pathNumber) +
                                 ", which lies past the end of the file");
        }
    }
    // The closing counts can be given only after the loop, when the totals are known.
    order.finish();
    paths.finish();
    // The first condition leaves out a file that ends before path entry 1, since its names have
    // already been reported as leading past the end. What remains is a file with a broken last
    // path entry, or one whose count shifts where the path entries begin.
    if (length(index) >= layout.pathEntryOffset(index.nameCount, 1) && !fitsLayout(index.bytes, layout)) {
        findings.add(Severity::warning, "index.length-mismatch", index.file, "",
                     "the length " + std::to_string(length(index)) + " does not fit " +
                         counted(index.nameCount, "name", "names") + " and whole path entries of " +
                         std::to_string(kPathEntrySize) + " bytes: the name count may be wrong");
    }
}

// The directories of the path entries the names lead to: each is a download
// area, and one that is empty or names no directory leads nowhere.
void checkPathEntries(BoardFacts& facts, const Index& index, FindingList& findings) {
    // Grouping by path number gives one finding for a directory, however many names lead to it.
    std::map<std::int64_t, std::vector<std::string>> named;  // path number -> its names
    for (const NameEntry& entry : index.names) {
        // The same range as in checkOrderAndPaths: numbers outside it were reported there and
        // would give an offset that cannot be read here.
        if (entry.pathNumber >= 1 &&
            index.layout->pathEntryOffset(index.nameCount, entry.pathNumber) < length(index))
            named[entry.pathNumber].push_back(nameOf(entry));
    }
    for (const auto& [number, names] : named) {
        const std::int64_t offset = index.layout->pathEntryOffset(index.nameCount, number);
        // A path entry has a fixed size and its text ends at the first NUL. For an entry cut off
        // by the end of the file, substr gives the bytes that are there.
        const std::string directory =
            cutAtNul(std::string_view(index.bytes).substr(static_cast<std::size_t>(offset), kPathEntrySize));
        const std::string place = offsetPlace(offset) + " (path entry " + std::to_string(number) + ")";
        const std::string whose = counted(static_cast<std::int64_t>(names.size()), "name", "names") + " (" +
                                  names.front() + (names.size() > 1 ? ", ..." : "") + ")";
        if (directory.empty()) {
            findings.add(Severity::error, "index.path-entry-empty", index.file, place,
                         "the path entry is empty: vkfreq finds none of its " + whose +
                             " (joined to an empty directory, a name would be the board's own file)",
                         "rebuild the index: " + rebuildCommand(index));
        } else if (!hostDirectoryOf(facts.tools, directory)) {
            // The drive is asked about first, so that a directory which onUnreadyDrive accounts
            // for is not also reported as missing, with advice to create it.
            if (facts.onUnreadyDrive(findings, directory, index.file, place))
                continue;
            findings.add(Severity::error, "index.directory-missing", index.file, place,
                         "the directory " + tool::quoted(directory) +
                             " does not exist: vkfreq finds none of its " + whose +
                             " (an index built while a drive was mapped otherwise?)",
                         "create the directory, or rebuild the index: " + rebuildCommand(index));
        } else {
            addDownloadArea(facts, directory, index.file, place);
        }
    }
}

// Each directory of the index against what it holds now: a file added since
// the index was built is found by no request through the index, and a name
// it lists that is gone finds nothing.
void compareWithDirectories(platform::ToolHost& tools, const Index& index, FindingList& findings) {
    // The list position k stands for path entry k + 1, so the directory at k = 0 is compared with
    // the names whose path number is 1.
    const std::vector<std::string> directories = indexDirectories(index.bytes);
    std::map<std::int64_t, std::set<std::string>> listed;  // path number -> the names, upper case
    for (const NameEntry& entry : index.names) {
        // Upper case on both sides makes the comparison blind to case: a file Readme.txt matches
        // the listed README.TXT. Entries without a request name are left out, as there is no file
        // name to compare.
        if (!entry.name.empty())
            listed[entry.pathNumber].insert(upperCase(entry.name));
    }
    for (std::size_t k = 0; k < directories.size(); ++k) {
        const auto number = static_cast<std::int64_t>(k + 1);
        const std::string& directory = directories[k];
        if (directory.empty())
            continue;
        const platform::Outcome<std::vector<std::string>> files = tools.regularFilesIn(directory);
        if (!files)
            continue;  // told with the path entry
        // For a path entry that no name leads to, this creates an empty set, so the indexable
        // files of that directory all count as missing from the index.
        const std::set<std::string>& names = listed[number];
        std::set<std::string> present;
        std::vector<std::string> missing;
        std::vector<std::string> unindexable;
        for (const std::string& file : *files) {
            const std::string upper = upperCase(file);
            present.insert(upper);
            if (names.contains(upper))
                continue;
            // An unlisted file falls into one of three groups: it could be indexed, it is short
            // enough to be requested but fits no index, or it is too long for a request. For
            // example, longername.c has 12 characters, the most a request holds, but 10 of them
            // stand before the dot, more than the 8 allowed.
            if (kit::fitsFileIndex(file))
                missing.push_back(file);
            else if (file.size() <= kLongestRequestName)
                unindexable.push_back(file);  // a longer one is told with the download area
        }
        std::vector<std::string> gone;
        // The set keeps the vanished names sorted and in upper case, and that is how the finding
        // shows them.
        std::copy_if(names.begin(), names.end(), std::back_inserter(gone),
                     [&](const std::string& name) { return !present.contains(name); });
        const std::string place = offsetPlace(index.layout->pathEntryOffset(index.nameCount, number)) +
                                  " (path entry " + std::to_string(number) + ")";
        const std::string what = "the directory " + tool::quoted(directory) + " holds ";
        if (!missing.empty()) {
            findings.add(Severity::warning, "index.stale", index.file, place,
                         what + counted(static_cast<std::int64_t>(missing.size()), "file", "files") +
                             " the index does not list (" + someNames(missing) + "): no request finds " +
                             (missing.size() == 1 ? "it" : "them") + " through this index",
                         "rebuild the index in the board's directory: " + rebuildCommand(index));
        }
        if (!unindexable.empty()) {
            findings.add(
                Severity::warning, "index.names-unindexable", index.file, place,
                what + counted(static_cast<std::int64_t>(unindexable.size()), "name", "names") +
                    " that no index can hold, not being 8.3 names (" + someNames(unindexable) +
                    "): a request finds them only through a path list's line that names the directory",
                "rename them to names of at most 8 characters and an extension of at most 3, or name "
                "the directory on a line of the path list");
        }
        // Info, not a warning, so vanished names alone do not change the exit status.
        if (!gone.empty()) {
            findings.add(Severity::info, "index.names-gone", index.file, place,
                         "the index lists " +
                             counted(static_cast<std::int64_t>(gone.size()), "name", "names") + " that " +
                             tool::quoted(directory) + " no longer holds (" + someNames(gone) +
                             "): a request for one finds nothing there",
                         "rebuild the index in the board's directory: " + rebuildCommand(index));
        }
    }
}

// Every name through vkfreq's own lookup, as a request would ask for it.
void verifyLookups(BoardFacts& facts, const Index& index, FindingList& findings) {
    // Goes through the index by its board name and the host's lookup, not through the bytes parsed
    // here, so it also catches faults that the structural checks have no rule for.
    CappedReport missed(findings, Severity::error, "index.name-not-found", index.file,
                        "names that cannot be found");
    for (const NameEntry& entry : index.names) {
        const std::string place = offsetPlace(index.layout->nameEntryOffset(entry.number));
        if (entry.name.empty()) {
            // Without a request name there is nothing to look up, so the entry is reported and
            // passed over.
            missed.add(place, described(entry) + " cannot be requested: its key is no file name's");
            continue;
        }
        // The lookup is given upper case, so a key stored as "Readme" is asked for as "README".
        // When such a lookup fails, the difference between the two spellings is what adds the
        // remark on lower-case letters.
        const std::string requested = upperCase(entry.name);
        if (std::optional<std::string> directory = lookupInIndex(facts.host, index.file, requested)) {
            // Stored in upper case, so that one directory spelled in two ways is held once.
            facts.downloadDirectories.insert(upperCase(*directory));
        } else {
            missed.add(place, described(entry) +
                                  " cannot be found: a request for it finds nothing through this index" +
                                  (requested != entry.name ? " (its key holds lower-case letters)" : ""));
        }
    }
    missed.finish();
}

// Byte 127 says extended, but the rest of the file is the standard kind's:
// vkfreq goes by the byte. How many of the standard reading's names its
// lookup still finds shows what that costs.
void reportStandardMarkedExtended(BoardFacts& facts, const Index& index, FindingList& findings) {
    // A second Index is needed because the caller's was read with the extended layout, and its
    // count and letter starts are wrong for these bytes.
    Index standard;
    standard.file = index.file;
    standard.bytes = index.bytes;
    readHeader(standard, kStandard);
    readNames(standard, 1);
    // The names come from the standard reading, but lookupInIndex reads the file itself and
    // follows byte 127. A match is therefore a name that is found in spite of the wrong mark.
    const auto found =
        std::count_if(standard.names.begin(), standard.names.end(), [&](const NameEntry& entry) {
            return !entry.name.empty() && lookupInIndex(facts.host, index.file, upperCase(entry.name));
        });
    findings.add(Severity::error, "index.kind-mismatch", index.file, offsetPlace(kKindOffset),
                 "byte 127 holds 1, the mark of the extended kind, but the file is laid out in the standard "
                 "kind (2-byte counts, " +
                     std::to_string(kStandard.nameEntrySize) +
                     "-byte name entries: " + counted(standard.nameCount, "name", "names") +
                     " and whole path entries fill it): vkfreq reads it as the extended kind, so its lookups "
                     "miss (" +
                     std::to_string(found) + " of the " +
                     counted(standard.nameCount, "name is", "names are") + " found)",
                 "set byte 127 to 0, or rebuild the index");
}

}  // namespace

// The order of the steps matters: length, layout, header, kind, names, and then the checks that
// rely on all of these.
void checkFileIndex(BoardFacts& facts, FindingList& findings, const std::string& indexName) {
    Index index;
    index.file = indexName;
    index.bytes = readWholeFile(facts.tools, indexName);
    // Must come before the layout and the header are read, as their fields lie at fixed offsets.
    // The advice carries no command, since no directories can be read from so short a file.
    if (index.bytes.size() < kHeaderSize) {
        findings.add(Severity::error, "index.short-header", indexName, "",
                     "is " + counted(length(index), "byte", "bytes") + " long, shorter than its " +
                         std::to_string(kHeaderSize) + "-byte header: no name is found through it",
                     "rebuild the index");
        return;
    }
    const Layout& layout = layoutOf(index.bytes);
    readHeader(index, layout);
    findings.add(Severity::info, "index.kind", indexName, offsetPlace(kKindOffset),
                 "an index of the " + std::string(kindName(layout)) + " kind (" +
                     std::to_string(layout.countWidth) + "-byte counts, " +
                     std::to_string(layout.nameEntrySize) + "-byte name entries) of " +
                     counted(index.nameCount, "name", "names"));
    // Both conditions are needed. If the bytes fit the extended kind, the mark is believed even
    // when they would also fit the standard kind; if they fit neither, the checks go on with the
    // extended layout.
    if (layout.kind == IndexKind::extended && !fitsLayout(index.bytes, kExtended) &&
        fitsLayout(index.bytes, kStandard)) {
        reportStandardMarkedExtended(facts, index, findings);
        return;
    }
    // Entry 0 would lie one entry size before entry 1. A readable key at that place shows that the
    // numbering starts there.
    const bool numberedFromZero = holdsKey(index.bytes, static_cast<std::size_t>(layout.nameEntryOffset(0)));
    readNames(index, numberedFromZero ? 0 : 1);
    if (static_cast<std::int64_t>(index.names.size()) < index.nameCount) {
        // Every path entry is found through the count, so nothing else of
        // the file can be judged.
        findings.add(Severity::error, "index.cut-short", indexName, offsetPlace(kNameCountOffset),
                     "the header counts " + counted(index.nameCount, "name", "names") +
                         ", but the file ends after " + std::to_string(index.names.size()) +
                         ": lookups read past its end",
                     "rebuild the index");
        return;
    }
    if (numberedFromZero) {
        findings.add(Severity::error, "index.numbered-from-zero", indexName,
                     offsetPlace(layout.nameEntryOffset(0)),
                     "the first name entry lies at offset " + std::to_string(layout.nameEntryOffset(0)) +
                         ": the entries are numbered from 0, but vkfreq's lookup reads entry m at " +
                         std::to_string(kHeaderSize) + " + " + std::to_string(layout.nameEntrySize) +
                         " m from m = 1, so names are missed",
                     "build the index with its first name entry at offset " +
                         std::to_string(layout.nameEntryOffset(1)));
    } else {
        // These four checks take entry 1 as the first, so they are left out for an index numbered
        // from 0, where they would mostly repeat that one fault. checkPathEntries comes before
        // compareWithDirectories, which silently skips a directory it cannot list.
        checkLetterTable(index, findings);
        checkOrderAndPaths(index, findings);
        checkPathEntries(facts, index, findings);
        compareWithDirectories(facts.tools, index, findings);
    }
    // Runs for both numberings: for an index numbered from 0 it shows which names are really
    // missed.
    verifyLookups(facts, index, findings);
}

}  // namespace vkfreq::tool
