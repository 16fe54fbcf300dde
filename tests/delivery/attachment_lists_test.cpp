/*
 * Checks, byte for byte, the two texts that a walk over the request list leaves in the packet
 * directory. The fixture prepares the display texts, and walk() makes the calls in their order:
 * open, list the records, append the closing text, close. ATTACHED.LST gets the conference, a flag
 * of 0 for included or -1 for refused, and the name twice; SESSION.TXT gets the name in a column
 * with the size or the reason behind it. The tests read the files after walk() has closed them.
 */
#include "delivery/attachment_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "delivery_board.h"
#include "session/display_file.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::BoardDirectory;

// The stored path is left blank, so a size in the texts can come only from the path or the size a
// test passes to listIncluded.
RequestRecord record(std::int16_t conference, std::string_view name, RequestState state) {
    RequestRecord r;
    r.state = state;
    r.conference = conference;
    r.fileName = fixedWidth(name, request_list::kFileNameWidth);
    r.fullPath = fixedWidth("", request_list::kFullPathWidth);
    return r;
}

class AttachmentListsTest : public ::testing::Test {
protected:
    AttachmentListsTest() {
        context.doorHomeDir = "door/";
        context.packetWorkDir = "pkt/";
        board.write("door/TEXT/F-VEKTA1", "Your files\r\n");
        // Has no line end, yet the tests expect "Enjoy\r\n": appending a display text completes
        // its last line.
        board.write("door/TEXT/F-VEKTA2", "Enjoy");
        // Brings the directory pkt/ into being, since the lists are not written when it is
        // missing.
        board.write("pkt/.keep", "");
    }

    // One walk's calls between the opening and the closing text.
    void walk(const std::function<void(AttachmentLists&)>& listings) {
        // Built here and not in the fixture, so that what a test changes in context before it
        // calls walk() takes effect.
        AttachmentLists lists(board.disk, context);
        lists.openAttachmentLists();
        listings(lists);
        lists.appendDisplayText("door/" + std::string(display_text::kSessionClosing));
        lists.closeAttachmentLists();
    }

    BoardDirectory board;
    SessionContext context;
};

TEST_F(AttachmentListsTest, CopiedFileIsListedWithTheSizeOfTheCopy) {
    board.write("pkt/DEMO.ZIP", std::string(12345, 'x'));
    walk([](AttachmentLists& lists) {
        lists.listIncluded(record(5, "DEMO.ZIP", RequestState::accepted), "pkt/DEMO.ZIP", std::nullopt);
    });
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"), "5 ,0,DEMO.ZIP,DEMO.ZIP\r\n");
    // Nine blanks, the name padded up to column 28, the number right-aligned in ten places and "
    // bytes": 28 + 10 + 6 = 44.
    const std::string line =
        "         DEMO.ZIP           "
        "    12,345 bytes";
    EXPECT_EQ(line.size(), 44u);
    EXPECT_EQ(board.read("pkt/SESSION.TXT"), "Your files\r\n" + line + "\r\nEnjoy\r\n");
}

TEST_F(AttachmentListsTest, QueuedFileIsListedWithTheSizeMeasuredAtItsStoredPath) {
    walk([](AttachmentLists& lists) {
        // This test writes no pkt/DEMO.ZIP, so the 12,345 can only be the size passed in.
        lists.listIncluded(record(5, "DEMO.ZIP", RequestState::accepted), "pkt/DEMO.ZIP", 12345);
    });
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"), "5 ,0,DEMO.ZIP,DEMO.ZIP\r\n");
    EXPECT_EQ(board.read("pkt/SESSION.TXT"),
              "Your files\r\n         DEMO.ZIP               12,345 bytes\r\nEnjoy\r\n");
}

TEST_F(AttachmentListsTest, LinesFollowListOrderWithTheirFlagsAndTexts) {
    // A copy whose name is too long to measure shows 0 bytes, never -1.
    const std::string longCopy = "pkt/" + std::string(61, 'L');
    // The file holds 3 bytes, so the 0 in the text shows that its size was not taken.
    board.write(longCopy, "abc");
    // The flag follows the call and not the state of the record: TWELVE.CHARS is accepted but
    // passed to listRefused, and gets -1. The leading blank of " LEAD.ZIP" is part of the name and
    // stays in both files.
    walk([&](AttachmentLists& lists) {
        lists.listRefused(record(12, "DEMO.ZIP", RequestState::duplicateRequest), "Duplicate request");
        lists.listRefused(record(300, "X", RequestState::conferenceOutOfRange), "Conference out of range");
        lists.listIncluded(record(-1, " LEAD.ZIP", RequestState::acceptedFree), longCopy, std::nullopt);
        lists.listRefused(record(7, "TWELVE.CHARS", RequestState::accepted), "Request processed");
    });
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"),
              "12 ,-1,DEMO.ZIP,DEMO.ZIP\r\n"
              "300 ,-1,X,X\r\n"
              "-1 ,0, LEAD.ZIP, LEAD.ZIP\r\n"
              "7 ,-1,TWELVE.CHARS,TWELVE.CHARS\r\n");
    EXPECT_EQ(board.read("pkt/SESSION.TXT"),
              "Your files\r\n"
              "         DEMO.ZIP           Duplicate request\r\n"
              "         X                  Conference out of range\r\n"
              "          LEAD.ZIP                   0 bytes\r\n"
              "         TWELVE.CHARS       Request processed\r\n"
              "Enjoy\r\n");
}

// The door splits an ATTACHED.LST line at its commas: one in a requested
// name would give it more fields than it reads. SESSION.TXT, which the
// caller reads, keeps the name's commas.
TEST_F(AttachmentListsTest, ACommaOfANameStandsAsAnUnderscoreInTheAttachedList) {
    walk([](AttachmentLists& lists) {
        lists.listIncluded(record(0, "A,0,EVIL.ZIP", RequestState::accepted), "pkt/A,0,EVIL.ZIP", 7);
        lists.listRefused(record(1, "X,\r\n1 ,0,Y", RequestState::fileNotFound), "File not found");
    });
    // CR and LF become underscores in both files, so that a name cannot begin a line of its own.
    // In "X,\r\n1 ,0,Y" the first three characters after X give three underscores here, but a
    // comma and two underscores in SESSION.TXT.
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"),
              "0 ,0,A_0_EVIL.ZIP,A_0_EVIL.ZIP\r\n"
              "1 ,-1,X___1 _0_Y,X___1 _0_Y\r\n");
    EXPECT_EQ(board.read("pkt/SESSION.TXT"),
              "Your files\r\n"
              "         A,0,EVIL.ZIP                7 bytes\r\n"
              "         X,__1 ,0,Y         File not found\r\n"
              "Enjoy\r\n");
}

TEST_F(AttachmentListsTest, AttachedListStartsAnewAndSessionTextGrows) {
    board.write("pkt/ATTACHED.LST", "1 ,0,OLD.ZIP,OLD.ZIP\r\n");
    // The Ctrl-Z bytes at the end must go before new text is appended, or a reader that stops at
    // the first one would never reach it.
    board.write("pkt/SESSION.TXT", "earlier\r\n\x1a\x1a");
    walk([](AttachmentLists&) {});
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"), "");
    EXPECT_EQ(board.read("pkt/SESSION.TXT"), "earlier\r\nYour files\r\nEnjoy\r\n");
}

TEST_F(AttachmentListsTest, DisplayTextsFollowTheCallersLanguageAndGraphics) {
    context.graphicsMode = true;
    context.languageExtension = ".DE";
    board.write("door/TEXT/F-VEKTA1G.DE", "Ihre Dateien\r\n");
    // There is no F-VEKTA2G.DE, so the closing text falls back to the one in the caller's language
    // without graphics, and not to the fixture's F-VEKTA2.
    board.write("door/TEXT/F-VEKTA2.DE", "Ende\r\n");
    walk([](AttachmentLists&) {});
    EXPECT_EQ(board.read("pkt/SESSION.TXT"), "Ihre Dateien\r\nEnde\r\n");
}

TEST_F(AttachmentListsTest, MissingPacketDirectoryWritesNothing) {
    context.packetWorkDir = "gone/";
    walk([](AttachmentLists& lists) {
        lists.listRefused(record(1, "A.ZIP", RequestState::fileNotFound), "File not found");
    });
    // The walk makes all its calls without the directory, and none of them may create it.
    EXPECT_FALSE(board.exists("gone"));
}

}  // namespace
}  // namespace vkfreq
