/*
 * Builds the table's text line by line, checking each line's texts before appending it, so a bad
 * one throws and no partial table is returned.
 */
#include "kit/security_level_table_writer.h"

#include <stdexcept>

#include "kit/text_fields.h"
#include "text/text.h"

namespace vkfreq::kit {

std::string securityLevelTableText(std::span<const SecurityLevelLine> lines, SecurityTableFormat format) {
    std::string text;
    // Lines keep the caller's order: nothing here sorts them or looks for duplicate levels.
    for (const SecurityLevelLine& line : lines) {
        requireFieldText(line.password, "a security-level password");
        bool eighteen = format == SecurityTableFormat::eighteenFields;
        // With six fields the limit is 0, so even one further field throws.
        if (line.extraFields.size() > (eighteen ? kSecurityLevelExtraFields : 0)) {
            throw std::invalid_argument("security level " + decimalText(line.level) + " has " +
                                        std::to_string(line.extraFields.size()) +
                                        " further fields; the format holds " +
                                        (eighteen ? std::to_string(kSecurityLevelExtraFields) : "none"));
        }
        text += line.password + "," + decimalText(line.level) + "," + decimalText(line.time) + "," +
                decimalText(line.dailyKbLimit) + "," + decimalText(line.baseBaudRate) + "," +
                decimalText(line.batchLimit);
        if (eighteen) {
            // Runs the full count whatever was given, so each line has eighteen fields: with two
            // given, k = 0 and 1 copy them and k = 2 to 11 write "0".
            for (std::size_t k = 0; k < kSecurityLevelExtraFields; ++k) {
                std::string field = k < line.extraFields.size() ? line.extraFields[k] : "0";
                requireFieldText(field, "a further security-level field");
                text += "," + field;
            }
        }
        text += kLineEnd;
    }
    return text;
}

}  // namespace vkfreq::kit
