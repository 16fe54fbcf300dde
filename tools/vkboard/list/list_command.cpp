// vkboard list: the request list as a table, or as JSON for scripts, with
// why each record stands as it does: the rule that refused a refused one, and
// for a pending one what mode D does with it, from D's own walk.
#include <optional>
#include <ostream>
#include <sstream>

#include "common/board_session.h"
#include "common/command.h"
#include "common/delivery_rehearsal.h"
#include "common/json_writer.h"
#include "common/request_names.h"
#include "common/request_table.h"
#include "common/text_output.h"
#include "list/parked_listing.h"
#include "records/request_list.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

void printJson(std::ostream& out, const RequestListContents& list, const DeliveryRehearsal* delivery,
               const std::string& notDelivered) {
    JsonWriter json(out);
    json.beginObject();
    json.field("owner", list.owner);
    if (!notDelivered.empty())
        json.field("deliveryNotShown", notDelivered);
    json.key("records");
    json.beginArray();
    for (std::size_t number = 1; number <= list.records.size(); ++number) {
        const RequestRecord& record = list.records[number - 1];
        json.beginObject();
        json.field("number", static_cast<long long>(number));
        json.field("conference", record.conference);
        json.field("fileName", trimRight(record.fileName));
        json.field("state", stateName(record.state));
        json.field("stateCode", static_cast<int>(record.state));
        json.field("deliveryStatus", deliveryStatusName(record.deliveryStatus));
        json.field("deliveryStatusCode", static_cast<int>(record.deliveryStatus));
        json.field("fullPath", trimRight(record.fullPath));
        json.field("refusedBy", refusalRule(list, number));
        json.field("why", recordReason(list, delivery, number));
        if (delivery != nullptr && number <= delivery->records.size()) {
            json.key("delivery");
            json.beginObject();
            json.field("message", delivery->records[number - 1].message);
            json.field("reason", deliveryReason(*delivery, number));
            json.endObject();
        }
        json.endObject();
    }
    json.endArray();
    json.field("trailingBytes", static_cast<long long>(list.trailingBytes));
    json.endObject();
    out << "\n";
}

}  // namespace

int runList(CommandContext& context, std::span<const std::string> arguments) {
    static constexpr std::string_view kOptions[] = {"--json", "--batch", "--parked", "--older-than",
                                                    "--remove"};
    static constexpr std::string_view kValued[] = {"--older-than"};
    ParsedArguments parsed = parseArguments(joinOptionValues(arguments, kValued), kOptions);
    if (parsed.has("--parked"))
        return listParked(context, parsed);
    if (parsed.has("--older-than") || parsed.has("--remove"))
        throw CommandError("--older-than and --remove go with --parked");
    if (parsed.operands.size() > 1)
        throw CommandError("expects at most one FILE");
    std::string name = parsed.operands.empty() ? std::string(kRequestListFile) : parsed.operands[0];
    RequestListContents list = readRequestTable(context.host, context.tools, name);
    const std::string notAList = whyNotARequestList(list);
    if (!notAList.empty()) {
        context.err << "vkboard list: " << shown(name) << " is not a request list: " << notAList << "\n";
        return kExitWarnings;
    }
    // What D does with the list in the board of this directory, as the door
    // runs it for the caller of PCBOARD.SYS.
    std::optional<DeliveryRehearsal> delivery;
    std::string notDelivered;
    const std::optional<Session> session = startSession(context.host);
    if (session && !headerNamesUser(list.owner, session->context.userName)) {
        notDelivered =
            "the list names another caller than PCBOARD.SYS does, so mode D does not walk it: it deletes "
            "it, or parks it where VKFREQ_PARK names a park";
    } else if (session) {
        delivery = rehearseDelivery(context.host, context.tools, *session, list.bytes, parsed.has("--batch"));
        if (delivery->skipped)
            notDelivered = skipReason(context.host, *delivery->skipped);
    } else {
        notDelivered =
            "vkfreq does not start in this directory (no VEKTA4.API or PCBOARD.SYS): mode D is not shown";
    }
    const DeliveryRehearsal* walk = delivery && !delivery->skipped ? &*delivery : nullptr;
    if (parsed.has("--json")) {
        printJson(context.out, list, walk, notDelivered);
    } else {
        std::ostringstream table;
        printRequestTable(table, list, walk);
        if (!notDelivered.empty())
            table << "note: " << notDelivered << "\n";
        writeShown(context.out, table.str());
    }
    return kExitOk;
}

}  // namespace vkfreq::tool
