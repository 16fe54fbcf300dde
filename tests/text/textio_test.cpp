/*
 * Tests reading and writing text files through OpenFile, along with TextLines, countLines and
 * LineText. The fixture opens files through a recording host over the real disk, so a test can
 * count reads and writes or make a chosen one fail, and then compare the bytes on the disk through
 * `dir`. Reads move one offset that lines, fields and raw bytes share. Numbers written wait in the
 * OpenFile until a line, a length query or a close sends them out, which is why the order of calls
 * matters in the writing tests.
 */
#include "text/textio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_state.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

using namespace std::string_literals;
using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Files live in a directory of their own, which is the current one.
class TextFileTest : public ::testing::Test {
protected:
    // Each call writes F.TXT anew before opening it. The open is itself a file operation of
    // `host`, so faults are armed relative to fileOperations() and not from 1.
    OpenFile fileHolding(std::string_view bytes, platform::OpenMode mode = platform::OpenMode::readOnly) {
        dir.write("F.TXT", bytes);
        return OpenFile(host, "F.TXT", mode, false);
    }

    // The order of the members counts: the directory exists before it becomes the current one, and
    // `host` refers to `disk`. They are destroyed in reverse.
    TempDir dir;
    ScopedWorkingDirectory inDir{dir.path()};
    testing::SystemHost disk;
    testing::RecordingHost host{disk};
};

TEST_F(TextFileTest, ReadLineSplitsAtCarriageReturnsAndStopsAtCtrlZ) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Three chunks and 7 bytes more, so the line's end lies well beyond the first read.
    const std::string longLine(3 * kReadChunk + 7, 'x');
    const Case cases[] = {
        {"CR LF lines", "abc\r\ndef\r\n", {"abc", "def"}},
        {"a lone LF belongs to the line", "abc\ndef\r\n", {"abc\ndef"}},
        {"Ctrl-Z ends the text",
         "a\x1a"
         "b",
         {"a"}},
        {"CR CR LF is a line and an empty line", "a\r\r\nb", {"a", "", "b"}},
        {"a lone CR ends a line", "a\rb", {"a", "b"}},
        {"last line without CR", "last", {"last"}},
        {"empty file", "", {}},
        {"only Ctrl-Z", "\x1a\r\n", {}},
        {"Ctrl-Z in a later line ends it and the text", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
        {"a line longer than one read", longLine + "\r\nz", {longLine, "z"}},
    };
    for (const Case& c : cases) {
        OpenFile file = fileHolding(c.bytes);
        // The loop below takes at most one line more than expected, so an end that is never
        // reached fails the comparison instead of hanging the test.
        std::vector<std::string> lines;
        while (!file.atEnd() && lines.size() <= c.lines.size()) lines.push_back(file.readLine());
        EXPECT_EQ(lines, c.lines) << c.label;
        // Reading on at the end gives empty lines, however often it is done.
        EXPECT_EQ(file.readLine(), "") << c.label;

        // A text read whole is cut by the same rules.
        TextLines held(c.bytes);
        std::vector<std::string> heldLines;
        while (!held.atEnd() && heldLines.size() <= c.lines.size()) heldLines.emplace_back(held.readLine());
        EXPECT_EQ(heldLines, c.lines) << c.label << ", held whole";
        EXPECT_EQ(held.readLine(), "") << c.label << ", held whole";
    }
}

TEST_F(TextFileTest, WholeReadsTakeAsManyReadsAsTheyNeed) {
    // The Ctrl-Z at the end belongs to the expected bytes: a whole read does not stop there as
    // readLine does.
    const std::string bytes = "head" + std::string(3 * kReadChunk, 'x') + "\x1a";
    OpenFile file = fileHolding(bytes);
    file.seekTo(4);
    // A read that gives fewer bytes than asked for is not the end of the file; the rest has to be
    // fetched by further reads.
    host.injectFault(host.fileOperations() + 2, testing::FaultKind::shortRead);
    EXPECT_EQ(file.readToEnd(), bytes.substr(4));
    EXPECT_EQ(file.currentOffset(), static_cast<std::int64_t>(bytes.size()));
    // At the end of the file the result is an empty text, which stays distinct from the nullopt of
    // a failed read below.
    EXPECT_EQ(file.readToEnd(), "");

    file.seekTo(0);
    host.injectFault(host.fileOperations() + 1, testing::FaultKind::shortRead);
    // The byte already there shows that the call appends, and later that a failed call leaves the
    // text alone.
    std::string into = ">";
    EXPECT_TRUE(file.appendExactly(into, 4));
    EXPECT_EQ(into, ">head");
    // The offset is 4 by now, so asking for bytes.size() asks for four bytes more than are left.
    EXPECT_FALSE(file.appendExactly(into, bytes.size())) << "the file ends sooner";
    EXPECT_EQ(into, ">head") << "and what was there stays as it was";

    file.seekTo(0);
    host.injectFault(host.fileOperations() + 2, testing::FaultKind::readError);
    EXPECT_EQ(file.readToEnd(), std::nullopt) << "a read that fails gives nothing, not a piece";
}

TEST_F(TextFileTest, ThePiecesOfALineGoOutInOneWrite) {
    // Shared, so that the file can be read meanwhile on every system.
    OpenFile file(host, "F.TXT", platform::OpenMode::create, true);
    // Forgets the open, so the counts below start with the first piece.
    host.clear();
    file.writeNumber(5);
    file.writeNumber(-70);
    // Nothing has reached the disk yet, but the offset already includes the pieces: "5 " and "-70
    // " are 2 + 4 = 6 bytes.
    EXPECT_EQ(host.count(testing::Operation::Kind::write), 0);
    EXPECT_EQ(file.currentOffset(), 6) << "the pieces count as written";
    EXPECT_TRUE(file.writeLine("end"));
    EXPECT_EQ(host.count(testing::Operation::Kind::write), 1);
    EXPECT_EQ(dir.read("F.TXT"), "5 -70 end\r\n");

    // Pieces not ended by a line go out before anything else touches the file.
    file.writeNumber(1);
    // The line before was 11 bytes and the waiting "1 " adds 2. The length is right because the
    // piece is written before the file is measured.
    EXPECT_EQ(file.fileLength(), 13);
    file.writeNumber(2);
    file.close();
    // The three writes are the finished line, the piece sent out by the length query and the one
    // sent out by the close.
    EXPECT_EQ(host.count(testing::Operation::Kind::write), 3);
    EXPECT_EQ(dir.read("F.TXT"), "5 -70 end\r\n1 2 ");
}

TEST_F(TextFileTest, ALinePutTogetherGoesOutWithItsEndAfterThePiecesBeforeIt) {
    OpenFile file(host, "F.TXT", platform::OpenMode::create, true);
    host.clear();
    EXPECT_TRUE(file.writeLine(LineText().text("a").number(1)));
    // This piece takes columns 0 and 1, which is why the line after it is laid out from column 2:
    // its zone then ends at 14, with "b" and 11 blanks.
    file.writeNumber(2);
    // Put together from the column the piece left.
    EXPECT_TRUE(file.writeLine(LineText(2).zoned("b")));
    EXPECT_TRUE(file.writeWholeLine(LineText().text(std::string(200, 'c'))));
    // Three lines make three writes, since the waiting "2 " goes out together with its line.
    EXPECT_EQ(host.count(testing::Operation::Kind::write), 3);
    file.close();
    EXPECT_EQ(dir.read("F.TXT"),
              "a1 \r\n2 b" + std::string(11, ' ') + "\r\n" + std::string(200, 'c') + "\r\n");

    dir.write("G.TXT", "one\r\n");
    OpenFile log(host, "G.TXT", platform::OpenMode::append, true);
    // The fault is armed once, for the line's write, so that cutting the file back and writing the
    // next line both work.
    host.injectFault(host.fileOperations() + 1, testing::FaultKind::diskFull, false);
    EXPECT_FALSE(log.writeWholeLine(LineText().text("two")));
    EXPECT_EQ(dir.read("G.TXT"), "one\r\n") << "a line cut short is cut off again";
    EXPECT_TRUE(log.writeWholeLine(LineText().text("three")));
    log.close();
    EXPECT_EQ(dir.read("G.TXT"), "one\r\nthree\r\n");
}

TEST_F(TextFileTest, AWholeLineCutOffAgainTakesItsPiecesWithIt) {
    dir.write("F.TXT", "one\r\n");
    OpenFile log(host, "F.TXT", platform::OpenMode::append, true);
    // Still waiting when the line comes, so "2 parts" and its line end are one write of 9 bytes,
    // of which the full disk takes 4.
    log.writeNumber(2);
    host.injectFault(host.fileOperations() + 1, testing::FaultKind::diskFull, false);
    EXPECT_FALSE(log.writeWholeLine("parts"));
    EXPECT_EQ(dir.read("F.TXT"), "one\r\n");
    // The failed line's number is gone and is not tried again: the next line holds the 3 but no 2.
    log.writeNumber(3);
    EXPECT_TRUE(log.writeWholeLine("parts"));
    log.close();
    EXPECT_EQ(dir.read("F.TXT"), "one\r\n3 parts\r\n");
}

TEST_F(TextFileTest, ReadLineLeavesCtrlZUnconsumed) {
    OpenFile file = fileHolding(
        "a\x1a"
        "b");
    EXPECT_EQ(file.readLine(), "a");
    // The offset stays on the Ctrl-Z. That is what makes atEnd true, and it lets readBytes still
    // fetch the Ctrl-Z and the byte behind it.
    EXPECT_EQ(file.currentOffset(), 1);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.readBytes(2),
              "\x1a"
              "b");
}

// One item per field read: 't' text, 'i' 32-bit integer, 's' 16-bit integer.
TEST_F(TextFileTest, ReadFieldFollowsTheDelimiterRules) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string kinds;
        std::vector<std::string> values;
        std::vector<FieldEnd> ends;
    };
    using enum FieldEnd;
    // The 16-bit fields keep the low half: 65537 is 2^16 + 1 and gives 1, and -32769 ends in the
    // bits 7FFF, which is 32767. A field read at the end of the text is "" or 0 and ends with
    // `none`.
    const Case cases[] = {
        {"quoted, trailing blanks kept",
         "  abc  , \"q,1\" , x y \r\nnext",
         "ttt",
         {"abc  ", "q,1", "x y "},
         {comma, comma, lineEnd}},
        {"fields flow across line ends", "a,\r\nb\r\n", "ttt", {"a", "", "b"}, {comma, lineEnd, lineEnd}},
        {"a tab starts no number", "\t5", "i", {"0"}, {none}},
        {"a byte after a closing quote begins the next field",
         "\"abc\"def",
         "tt",
         {"abc", "def"},
         {none, none}},
        {"a blank ends an integer field", "12 34,", "ii", {"12", "34"}, {none, comma}},
        {"a quoted number", "\"42\",7", "ii", {"42", "7"}, {comma, none}},
        {"a lone LF ends a field", "a\nb", "tt", {"a", "b"}, {lineEnd, none}},
        {"CR without LF ends a field", "a\rb", "tt", {"a", "b"}, {lineEnd, none}},
        {"empty quoted field", "\"\",x", "tt", {"", "x"}, {comma, none}},
        {"fields at the end of the file", "a", "tti", {"a", "", "0"}, {none, none, none}},
        {"Ctrl-Z ends a quoted field",
         "\"ab\x1a"
         "cd\"",
         "tt",
         {"ab", ""},
         {none, none}},
        {"Ctrl-Z ends an unquoted field", "ab\x1a,c", "tt", {"ab", ""}, {none, none}},
        {"16-bit field keeps the low bits", "65537,-32769", "ss", {"1", "32767"}, {comma, none}},
        {"32-bit field", "&HFFFFFFFF,2147483648", "ii", {"-1", "-2147483648"}, {comma, none}},
    };
    for (const Case& c : cases) {
        OpenFile file = fileHolding(c.bytes);
        std::vector<std::string> values;
        std::vector<FieldEnd> ends;
        // Numbers are turned into text so that one list can hold the fields of all three kinds in
        // the order they were read.
        for (char kind : c.kinds) {
            // Set to `comma` before each read, so a read that forgot to report its end would show
            // wherever another end is expected.
            FieldEnd end = comma;
            if (kind == 't')
                values.push_back(file.readField(&end));
            if (kind == 'i')
                values.push_back(std::to_string(file.readInt32Field(&end)));
            if (kind == 's')
                values.push_back(std::to_string(file.readInt16Field(&end)));
            ends.push_back(end);
        }
        EXPECT_EQ(values, c.values) << c.label;
        EXPECT_EQ(ends, c.ends) << c.label;
    }
}

TEST_F(TextFileTest, ReadsOfEveryKindMixOnOneFile) {
    OpenFile file = fileHolding("a, 5\r\nrest of line\r\n\x01\x02tail");
    EXPECT_EQ(file.readField(), "a");
    EXPECT_EQ(file.readInt16Field(), 5);
    // "a, 5" and its CR LF are 6 bytes: the field took the line end with it, so readLine starts on
    // the next line and does not give an empty one.
    EXPECT_EQ(file.currentOffset(), 6);
    EXPECT_EQ(file.readLine(), "rest of line");
    EXPECT_EQ(file.readBytes(2), "\x01\x02");
    file.seekTo(0);
    // Skipping moves past the CR LF too, so the next read is the second line.
    file.skipLine();
    EXPECT_EQ(file.readLine(), "rest of line");
}

TEST_F(TextFileTest, EachLineAndFieldIsOnePositionedRead) {
    constexpr int kLines = 10000;
    std::string bytes;
    for (int i = 0; i < kLines; ++i) bytes += "line " + std::to_string(i) + ",x,\"q\"\r\n";

    OpenFile lines = fileHolding(bytes);
    // Cleared after the open, so the record holds just what the loop does.
    host.clear();
    // ASSERT ends the test at the first wrong line, where EXPECT could report ten thousand of
    // them.
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(lines.readLine(), "line " + std::to_string(i) + ",x,\"q\"");
    // One read for each line is the rule, although short lines like these could share one. The
    // atEnd call is left out of the loop, so the count is of readLine alone.
    EXPECT_EQ(host.count(testing::Operation::Kind::read), kLines);
    lines.close();

    OpenFile fields = fileHolding(bytes);
    host.clear();
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(fields.readField(), "line " + std::to_string(i));
        ASSERT_EQ(fields.readField(), "x");
        ASSERT_EQ(fields.readField(), "q");
    }
    // Three fields to a line make 30000 reads; the quotes, commas and line ends are taken along
    // with the fields and cost no read of their own.
    EXPECT_EQ(host.count(testing::Operation::Kind::read), 3 * kLines);
}

TEST_F(TextFileTest, CountLinesCountsCarriageReturnsAndAnUnterminatedLine) {
    struct Case {
        std::string bytes;
        std::int16_t lines;
    };
    // Bytes after the last CR make one more line unless they are all line feeds: "a\r\n\n" counts
    // 1 and "\n\n" counts 0. A Ctrl-Z is like other bytes here, so "a\r\x1a" counts 2.
    const Case cases[] = {
        {"a\r\nb", 2},  {"a\r\n", 1}, {"a", 1},    {"", 0},        {"\n\n", 0},
        {"a\r\n\n", 1}, {"a\nb", 1},  {"\r\r", 2}, {"a\r\x1a", 2},
    };
    for (const Case& c : cases) {
        dir.write("F.TXT", c.bytes);
        EXPECT_EQ(countLines(host, "F.TXT"), c.lines) << ::testing::PrintToString(c.bytes);
    }
    // -1 tells a file that cannot be counted from an empty one, which gives 0.
    EXPECT_EQ(countLines(host, "MISSING.TXT"), -1);
    EXPECT_EQ(countLines(host, ""), -1);
    // One character over the limit. The file is really written, so the -1 comes from the length of
    // its name and not from a missing file.
    const std::string longName(platform::kMaxMeasuredNameLength + 1, 'A');
    dir.write(longName, "a\r\n");
    EXPECT_EQ(countLines(host, longName), -1);
}

TEST_F(TextFileTest, AppendWritesOverTheCtrlZBytesThatEndAFile) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string after;
    };
    // Writing starts at the first of the Ctrl-Z bytes that end the file and cuts nothing off: one
    // byte over two of them leaves the second standing.
    const Case cases[] = {
        {"two Ctrl-Z bytes", "ab\x1a\x1a", "abX\x1a"},
        {"only Ctrl-Z bytes", "\x1a\x1a", "X\x1a"},
        {"no Ctrl-Z", "ab", "abX"},
        {"a Ctrl-Z inside stays",
         "a\x1a"
         "b",
         "a\x1a"
         "bX"},
    };
    for (const Case& c : cases) {
        OpenFile file = fileHolding(c.bytes, platform::OpenMode::append);
        file.writeBlock("X");
        // The file was opened unshared, so it is closed before the test reads it back.
        file.close();
        EXPECT_EQ(dir.read("F.TXT"), c.after) << c.label;
    }
    // Append mode makes a file that is not there yet.
    OpenFile created(host, "NEW.TXT", platform::OpenMode::append, false);
    EXPECT_TRUE(created.writeLine("x"));
    created.close();
    EXPECT_EQ(dir.read("NEW.TXT"), "x\r\n");
}

TEST_F(TextFileTest, AWholeLineThatCannotBeWrittenWholeIsCutOffAgain) {
    dir.write("F.TXT", "one\r\n");
    // Shared, so that the test may read the file while it is open.
    OpenFile log(host, "F.TXT", platform::OpenMode::append, true);
    // Of the 5 bytes of "two" and its line end the full disk takes 2, so "tw" stands in the file
    // until the failed call cuts it off.
    host.injectFault(host.fileOperations() + 1, testing::FaultKind::diskFull, false);
    EXPECT_FALSE(log.writeWholeLine("two"));
    EXPECT_EQ(dir.read("F.TXT"), "one\r\n");
    // This line has to begin where the failed one did, with no remnant before it.
    EXPECT_TRUE(log.writeWholeLine("three"));
    log.close();
    EXPECT_EQ(dir.read("F.TXT"), "one\r\nthree\r\n");
}

TEST_F(TextFileTest, AFileThatFailedToOpenReadsEmptyAndWritesNothing) {
    OpenFile missing(host, "MISSING.TXT", platform::OpenMode::readOnly, true);
    // Never given a file at all; it has to behave just like one whose open failed.
    OpenFile never;
    for (OpenFile* file : {&missing, &never}) {
        EXPECT_FALSE(file->isOpen());
        EXPECT_TRUE(file->atEnd());
        EXPECT_EQ(file->readLine(), "");
        // Starts as another value, so the `none` below must come from the call.
        FieldEnd end = FieldEnd::comma;
        EXPECT_EQ(file->readField(&end), "");
        EXPECT_EQ(end, FieldEnd::none);
        EXPECT_EQ(file->readInt32Field(), 0);
        EXPECT_EQ(file->readBytes(4), "");
        // Without a file there is nothing to move in, so the offset stays 0.
        file->seekTo(10);
        EXPECT_EQ(file->currentOffset(), 0);
        EXPECT_EQ(file->fileLength(), 0);
        EXPECT_FALSE(file->writeLine("x"));
        EXPECT_FALSE(file->writeBlock("x"));
        file->close();
    }
    // The refused writes must not bring the file into being either.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "MISSING.TXT"));
}

TEST_F(TextFileTest, AtEndSeesCtrlZInBinaryFilesToo) {
    // The s suffix keeps the NUL at the front; without it the text would be empty.
    OpenFile file = fileHolding("\x00\x1a\x00"s);
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.readBytes(1), "\0"s);
    EXPECT_TRUE(file.atEnd());
    // Raw reads pass the Ctrl-Z and stop at the real end, so 5 bytes asked for give the 2 that are
    // left.
    EXPECT_EQ(file.readBytes(5), "\x1a\0"s);
    EXPECT_TRUE(file.atEnd());
}

TEST(LineTextTest, ZonesColumnsAndNumbersLayOutALine) {
    struct Case {
        const char* label;
        LineText line;
        std::string expected;
    };
    // Zones are 14 columns wide, and a text that ends just on a zone's edge gets a whole further
    // zone of blanks, as does an empty one. padToColumn counts from 1: after 32 characters, column
    // 45 needs 12 blanks, so the next character is the 45th. In the last case, "c" from column 2
    // fills up to 14, and 5 blanks more lead to column 20.
    const Case cases[] = {
        {"zoned text at column 0", LineText().zoned("abc"), "abc" + std::string(11, ' ')},
        {"zoned 14 characters at column 0", LineText().zoned("abcdefghijklmn"),
         "abcdefghijklmn" + std::string(14, ' ')},
        {"zoned empty text at column 0", LineText().zoned(""), std::string(14, ' ')},
        {"zoned from a later column", LineText(2).zoned("c"), "c" + std::string(11, ' ')},
        {"pad to column 45 from 32", LineText().text(std::string(32, 'x')).padToColumn(45),
         std::string(32, 'x') + std::string(12, ' ')},
        {"pad from beyond the column adds nothing",
         LineText().text(std::string(50, 'x')).padToColumn(45).text("y"), std::string(50, 'x') + "y"},
        {"a number and its blank", LineText().number(7).number(-5), "7 -5 "},
        {"the widest numbers", LineText().number(INT64_MIN).number(INT64_MAX),
         "-9223372036854775808 9223372036854775807 "},
        {"control bytes of a caller's name as _", LineText().safeText("A\r\nB\x1a").safeZoned("\x01"),
         "A__B__" + std::string(8, ' ')},
        {"a line longer than the room kept at hand", LineText().zoned(std::string(100, 'x')).safeText("\t"),
         std::string(100, 'x') + std::string(12, ' ') + "_"},
        {"all of them", LineText(2).zoned("c").padToColumn(20).number(-5).text("d"),
         "c" + std::string(11, ' ') + std::string(5, ' ') + "-5 d"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.line.str(), c.expected) << c.label;
}

}  // namespace
}  // namespace vkfreq
