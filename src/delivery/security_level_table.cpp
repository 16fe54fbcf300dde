#include "delivery/security_level_table.h"

#include "text/text.h"

namespace vkfreq {

SecurityLevelEntry readSecurityLevelEntry(OpenFile& table) {
    SecurityLevelEntry entry;
    entry.offset = table.currentOffset();
    entry.password = table.readField();
    entry.levelText = table.readIntegerText();
    entry.level = static_cast<std::int16_t>(parseInteger(entry.levelText));
    entry.timeLimit = table.readInt16Field();
    entry.limitText = table.readIntegerText();
    entry.limitKb = parseInteger(entry.limitText);
    entry.baudRate = table.readInt32Field();
    FieldEnd end = FieldEnd::none;
    entry.batchLimit = table.readInt16Field(&end);
    // A line of more than six fields would otherwise shift every later entry
    // onto the wrong fields.
    if (end == FieldEnd::comma) {
        table.skipLine();
        entry.restOfLineSkipped = true;
    }
    return entry;
}

SecurityLevelEntry findSecurityLevel(platform::Host& host, std::string_view tableName,
                                     std::int16_t userSecurity) {
    OpenFile table(host, tableName, platform::OpenMode::readOnly, true);
    // The first entry is read before the end test: an empty table still
    // yields one entry, of zeros.
    SecurityLevelEntry entry = readSecurityLevelEntry(table);
    while (userSecurity > entry.level && !table.atEnd()) entry = readSecurityLevelEntry(table);
    return entry;
}

std::int64_t byteLimitOf(const SecurityLevelEntry& entry) {
    return entry.limitKb * security_level_table::kBytesPerKb;
}

std::int64_t readByteLimit(platform::Host& host, std::string_view tableName, std::int16_t userSecurity) {
    return byteLimitOf(findSecurityLevel(host, tableName, userSecurity));
}

}  // namespace vkfreq
