/*
 * Tests the text helpers one by one, mostly through tables of inputs and expected results: parsing
 * and formatting numbers, trimming, searching, packing integers into bytes and mending control
 * bytes. The helpers share no state, so the tests can run in any order. Where a helper works on
 * several bytes at a time, the test moves the interesting byte through many lengths and positions.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vkfreq {
namespace {

using namespace std::string_literals;

TEST(ParseInteger, ReadsTheLeadingInteger) {
    struct Case {
        const char* label;
        std::string text;
        std::int32_t expected;
    };
    // Overflow keeps the low 32 bits: 4294967297 is 2^32 + 1 and gives 1, and &H1FFFFFFFF keeps
    // FFFFFFFF, which is -1 as a signed number.
    const Case cases[] = {
        {"blanks before a sign are skipped", "  -12", -12},
        {"plus sign", "+7", 7},
        {"lone minus sign", "-", 0},
        {"only blanks", "   ", 0},
        {"empty text", "", 0},
        {"a tab is no blank", "\t5", 0},
        {"a blank between sign and digits", "- 5", 0},
        {"text after the digits is ignored", "12abc", 12},
        {"a blank ends the digits", "1 2", 1},
        {"leading zeros", "0012", 12},
        {"digits wrap modulo 2^32", "4294967297", 1},
        {"2^31 wraps to the lowest value", "2147483648", INT32_MIN},
        {"hexadecimal", "&HFF", 255},
        {"hexadecimal in lower case", "&hff", 255},
        {"hexadecimal stops at the first other byte", "&H1G", 1},
        {"hexadecimal wraps modulo 2^32", "&H1FFFFFFFF", -1},
        {"&H without digits", "&H", 0},
        {"& and another letter", "&X12", 0},
        {"& at the end", "&", 0},
        {"blanks before &H", "  &H10", 16},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInteger(c.text), c.expected) << c.label;
}

TEST(DecimalText, HasNoBlanksAndASignOnlyWhenNegative) {
    EXPECT_EQ(decimalText(7), "7");
    EXPECT_EQ(decimalText(-5), "-5");
    EXPECT_EQ(decimalText(0), "0");
    // The lowest value has no positive counterpart in 32 bits, so it cannot simply be negated and
    // printed.
    EXPECT_EQ(decimalText(INT32_MIN), "-2147483648");
}

TEST(FormatGroupedNumber, FillsTheTenCharacterField) {
    struct Case {
        std::int32_t value;
        std::string expected;
    };
    // A text too long for the field keeps its last nine characters behind a '%': "123,456,789" has
    // eleven, so "3,456,789" remains. A minus sign can be lost that way, as with -10000000.
    const Case cases[] = {
        {0, "         0"},         {999, "       999"},       {1000, "     1,000"},
        {12345, "    12,345"},     {-1, "        -1"},        {-1234, "    -1,234"},
        {1234567, " 1,234,567"},   {10000000, "10,000,000"},  {123456789, "%3,456,789"},
        {-10000000, "%0,000,000"}, {INT32_MIN, "%7,483,648"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatGroupedNumber(c.value), c.expected) << c.value;
}

TEST(Trim, RemovesBlanksAndNulsButKeepsTabs) {
    // The s suffix keeps the NULs in the string; a plain literal would end at the first one.
    EXPECT_EQ(trimRight("ab\0\0"s), "ab");
    EXPECT_EQ(trimRight("ab \0 "s), "ab");
    EXPECT_EQ(trimRight("ab\t"), "ab\t");
    EXPECT_EQ(trimLeft("\tab"), "\tab");
    EXPECT_EQ(trimLeft("\0 ab "s), "ab ");
    EXPECT_EQ(trimBoth("  a b  "), "a b");
    EXPECT_EQ(cutAtNul("AB\0X"s), "AB");
}

// Fixed-width fields are trimmed a word at a time: wherever the text ends in
// a word, and whatever mix of blanks and NULs pads it, only the padding goes.
TEST(Trim, FindsTheEndOfTextInLongPadding) {
    // The odd bytes are near misses of the padding: 0xa0 and 0x80 differ from blank and NUL in the
    // high bit alone, '!' and 0x01 in the lowest bit alone.
    const std::string text = "C:\\DL\\A B\t\xa0\x80Z!\x01.ZIP";  // inner blank, tab, high and low bytes
    for (std::size_t length = 0; length <= text.size(); ++length) {
        // A cut text can itself end in a blank, as the first 8 bytes do, so the expected text is
        // trimmed too, one byte at a time.
        std::string kept = text.substr(0, length);
        while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\0')) kept.pop_back();
        for (const std::string& padding :
             {std::string(19, ' '), std::string(9, '\0'), " \0 \0\0  \0  \0\0 \0"s}) {
            EXPECT_EQ(trimmedRight(text.substr(0, length) + padding), kept)
                << length << " " << padding.size();
        }
    }
}

TEST(Search, FindsPatternsAsTheBoardsFormatsCount) {
    struct Case {
        const char* label;
        bool wildcard;
        std::size_t start;
        std::string text;
        std::string pattern;
        std::size_t expected;
    };
    // Positions count from 1, and 0 means not found: "?.zip" meets "E.ZIP" at position 4 of
    // "FILE.ZIP".
    const Case cases[] = {
        {"empty pattern at 1 of a text", false, 1, "RSZ", "", 1},
        {"empty pattern in an empty text", false, 1, "", "", 0},
        {"search from the middle", false, 2, "abcabc", "abc", 4},
        {"start 0 finds nothing", false, 0, "abc", "a", 0},
        {"case counts", false, 1, "ABC", "b", 0},
        {"wildcard ignores case", true, 1, "Line FREE x", "free", 6},
        {"wildcard past the text", true, 3, "abcd", "bc", 0},
        {"question mark matches any byte", true, 1, "FILE.ZIP", "?.zip", 4},
        {"wildcard pattern must fit", true, 1, "ab", "abc", 0},
        {"wildcard empty pattern gives start", true, 2, "abc", "", 2},
        {"wildcard empty text", true, 1, "", "", 0},
    };
    for (const Case& c : cases) {
        std::size_t found =
            c.wildcard ? findWildcard(c.start, c.text, c.pattern) : findText(c.start, c.text, c.pattern);
        EXPECT_EQ(found, c.expected) << c.label;
    }
}

TEST(CountWildcard, CountsNonOverlappingOccurrences) {
    // The search goes on behind each match: "aaaa" holds two pairs, while in "aaa" one letter is
    // left over. Unlike findWildcard, counting heeds case, and an empty pattern counts as 0.
    EXPECT_EQ(countWildcard("aaaa", "aa"), 2);
    EXPECT_EQ(countWildcard("aaa", "aa"), 1);
    EXPECT_EQ(countWildcard("ABC", "abc"), 0);
    EXPECT_EQ(countWildcard("abcabc", "a?c"), 2);
    EXPECT_EQ(countWildcard("FILE.ZIP", "?.ZIP"), 1);
    EXPECT_EQ(countWildcard("", "a"), 0);
    EXPECT_EQ(countWildcard("a", ""), 0);
}

TEST(UpperCase, ChangesOnlyAsciiLetters) {
    // '{' comes right after 'z' in ASCII, so it would show a range that reaches one too far.
    EXPECT_EQ(upperCase("az{\xe4@"), "AZ{\xe4@");
    EXPECT_EQ(firstCharCode(""), -1);
    // The byte counts as unsigned; otherwise 0xff would give the -1 that stands for an empty text.
    EXPECT_EQ(firstCharCode("\xff"), 255);
}

TEST(Pack, IsLittleEndianAndShortInputsHaveZeroHighBytes) {
    EXPECT_EQ(packInt16(0x1234), "\x34\x12");
    EXPECT_EQ(packInt32(-2), "\xfe\xff\xff\xff");
    EXPECT_EQ(unpackInt16("\xff\xff"), -1);
    EXPECT_EQ(unpackUint16("\xff\xff"), 65535);
    // A missing high byte is zero, so the lone 0xff is 0x00ff, or 255, and not -1.
    EXPECT_EQ(unpackInt16("\xff"), 255);
    EXPECT_EQ(unpackInt32("\x01\x02"), 0x0201);
    EXPECT_EQ(unpackInt32(""), 0);
}

// Bytes are looked at eight at a time, the last ones in a word that takes
// some before them again: a control byte at any place of a text of any
// length is mended, and every other byte is kept.
TEST(LineSafe, MendsAControlByteWhereverItStands) {
    // Up to 20 bytes covers texts shorter than a word, whole words of 8 and 16, and tails of every
    // length between.
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char control : {'\0', '\r', '\x1a', '\x1f'}) {
                // The filler has its high bit set, so a comparison of signed bytes would take it
                // for something below a blank.
                std::string text(length, '\xe9');
                text[at] = control;
                std::string expected(length, '\xe9');
                expected[at] = '_';
                EXPECT_EQ(lineSafe(text), expected) << length << " bytes, a control byte at " << at;
            }
        }
        // A blank, 0x20, comes right after the last control byte tried, 0x1f, and must stay.
        EXPECT_EQ(lineSafe(std::string(length, ' ')), std::string(length, ' ')) << length << " blanks";
    }
}

TEST(ReplaceFirstHash, ReplacesOnlyTheFirst) {
    EXPECT_EQ(replaceFirstHash("C:\\PKT#\\", "3"), "C:\\PKT3\\");
    EXPECT_EQ(replaceFirstHash("C:\\N#\\P#\\", "3"), "C:\\N3\\P#\\");
    EXPECT_EQ(replaceFirstHash("C:\\PKT\\", "3"), "C:\\PKT\\");
    // The number put in may be longer than the '#' it replaces.
    EXPECT_EQ(replaceFirstHash("#", "-5"), "-5");
}

}  // namespace
}  // namespace vkfreq
