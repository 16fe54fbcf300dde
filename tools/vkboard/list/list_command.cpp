// vkboard list: the request list as a table, or as JSON for scripts.
#include <ostream>

#include "common/command.h"
#include "common/json_writer.h"
#include "common/request_names.h"
#include "common/request_table.h"
#include "list/parked_listing.h"
#include "records/request_list.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

void printJson(std::ostream& out, const RequestListContents& list) {
    JsonWriter json(out);
    json.beginObject();
    json.field("owner", list.owner);
    json.key("records");
    json.beginArray();
    int number = 0;
    for (const RequestRecord& record : list.records) {
        json.beginObject();
        json.field("number", ++number);
        json.field("conference", record.conference);
        json.field("fileName", trimRight(record.fileName));
        json.field("state", stateName(record.state));
        json.field("stateCode", static_cast<int>(record.state));
        json.field("deliveryStatus", deliveryStatusName(record.deliveryStatus));
        json.field("deliveryStatusCode", static_cast<int>(record.deliveryStatus));
        json.field("fullPath", trimRight(record.fullPath));
        json.field("refusedBy", refusalRule(list, static_cast<std::size_t>(number)));
        json.endObject();
    }
    json.endArray();
    json.field("trailingBytes", static_cast<long long>(list.trailingBytes));
    json.endObject();
    out << "\n";
}

}  // namespace

int runList(CommandContext& context, std::span<const std::string> arguments) {
    static constexpr std::string_view kOptions[] = {"--json", "--parked", "--older-than", "--remove"};
    static constexpr std::string_view kValued[] = {"--older-than"};
    ParsedArguments parsed = parseArguments(joinOptionValues(arguments, kValued), kOptions);
    if (parsed.has("--parked"))
        return listParked(context, parsed);
    if (parsed.has("--older-than") || parsed.has("--remove"))
        throw CommandError("--older-than and --remove go with --parked");
    if (parsed.operands.size() > 1)
        throw CommandError("expects at most one FILE");
    std::string name = parsed.operands.empty() ? std::string(kRequestListFile) : parsed.operands[0];
    RequestListContents list = readRequestList(context.tools, name);
    const std::string notAList = whyNotARequestList(list);
    if (!notAList.empty()) {
        context.err << "vkboard list: " << name << " is not a request list: " << notAList << "\n";
        return kExitWarnings;
    }
    if (parsed.has("--json")) {
        printJson(context.out, list);
    } else {
        printRequestTable(context.out, list);
    }
    return kExitOk;
}

}  // namespace vkfreq::tool
