// vkboard list: the request list as a table, or as JSON for scripts, with
// why each record stands as it does: the rule that refused a refused one, and
// for a pending one what mode D does with it, from D's own walk. Each record
// is printed as D's walk hands it on, so a list of any length is shown in the
// memory of a few records.
#include <memory>
#include <optional>
#include <ostream>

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

// The list as it is printed: begun once it is known whether D's walk is
// shown, then a record at a time.
class ListOutput {
public:
    virtual ~ListOutput() = default;
    // `notDelivered`: why D's walk is not shown; "" when it is.
    virtual void begin(const std::string& notDelivered) = 0;
    // `delivery`: how D's walk handled the record, for `reason`; nullptr
    // when the walk did not reach it.
    virtual void record(std::size_t number, const RequestRecord& record, const RecordDelivery* delivery,
                        const std::string& reason) = 0;
    virtual void end() = 0;
};

class TableOutput final : public ListOutput {
public:
    TableOutput(std::ostream& out, const RequestListScan& scan, ListDuplicates& duplicates)
        : shown_(out), scan_(scan), duplicates_(duplicates) {}

    void begin(const std::string& notDelivered) override {
        notDelivered_ = notDelivered;
        table_.emplace(shown_, scan_);
    }
    void record(std::size_t number, const RequestRecord& record, const RecordDelivery* delivery,
                const std::string& reason) override {
        table_->row(number, record, recordReason(record, number, duplicates_, delivery, reason));
    }
    void end() override {
        table_->finish();
        if (!notDelivered_.empty())
            shown_ << "note: " << notDelivered_ << "\n";
        shown_.flush();
    }

private:
    ShownStream shown_;
    const RequestListScan& scan_;
    ListDuplicates& duplicates_;
    std::string notDelivered_;
    std::optional<RequestTable> table_;
};

class JsonOutput final : public ListOutput {
public:
    JsonOutput(std::ostream& out, const RequestListScan& scan, ListDuplicates& duplicates)
        : out_(out), json_(out), scan_(scan), duplicates_(duplicates) {}

    void begin(const std::string& notDelivered) override {
        json_.beginObject();
        json_.field("owner", scan_.owner);
        if (!notDelivered.empty())
            json_.field("deliveryNotShown", notDelivered);
        json_.key("records");
        json_.beginArray();
    }
    void record(std::size_t number, const RequestRecord& record, const RecordDelivery* delivery,
                const std::string& reason) override {
        json_.beginObject();
        json_.field("number", static_cast<long long>(number));
        json_.field("conference", record.conference);
        json_.field("fileName", trimRight(record.fileName));
        json_.field("state", stateName(record.state));
        json_.field("stateCode", static_cast<int>(record.state));
        json_.field("deliveryStatus", deliveryStatusName(record.deliveryStatus));
        json_.field("deliveryStatusCode", static_cast<int>(record.deliveryStatus));
        json_.field("fullPath", trimRight(record.fullPath));
        json_.field("refusedBy", refusalRule(record, number, duplicates_));
        json_.field("why", recordReason(record, number, duplicates_, delivery, reason));
        if (delivery != nullptr) {
            json_.key("delivery");
            json_.beginObject();
            json_.field("message", delivery->message);
            json_.field("reason", reason);
            json_.endObject();
        }
        json_.endObject();
    }
    void end() override {
        json_.endArray();
        json_.field("trailingBytes", static_cast<long long>(scan_.trailingBytes));
        json_.endObject();
        out_ << "\n";
    }

private:
    std::ostream& out_;
    JsonWriter json_;
    const RequestListScan& scan_;
    ListDuplicates& duplicates_;
};

// Prints each record as D's walk hands it on.
class PrintedWalk final : public DeliveryWatch {
public:
    PrintedWalk(ListOutput& output, platform::Host& board, const RequestListScan& scan)
        : output_(output), board_(board), scan_(scan) {}

    void started(const DeliveryRehearsal& walk) override {
        output_.begin(walk.skipped ? skipReason(board_, *walk.skipped) : "");
    }
    void handled(const DeliveryRehearsal& walk, std::int32_t number, const RecordDelivery& record) override {
        // What D finds beyond the records read before was written since.
        if (number <= scan_.records)
            output_.record(static_cast<std::size_t>(number), record.record, &record,
                           deliveryReason(walk, record));
    }

private:
    ListOutput& output_;
    platform::Host& board_;
    const RequestListScan& scan_;
};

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
    const RequestListScan scan = scanRequestList(context.host, context.tools, name);
    if (!scan.notAList.empty()) {
        context.err << "vkboard list: " << shown(name) << " is not a request list: " << scan.notAList << "\n";
        return kExitWarnings;
    }
    ListDuplicates duplicates(context.host, context.tools, name, scan);
    std::unique_ptr<ListOutput> output;
    if (parsed.has("--json"))
        output = std::make_unique<JsonOutput>(context.out, scan, duplicates);
    else
        output = std::make_unique<TableOutput>(context.out, scan, duplicates);
    // What D does with the list in the board of this directory, as the door
    // runs it for the caller of PCBOARD.SYS.
    std::int32_t walked = 0;
    const std::optional<Session> session = startSession(context.host);
    if (session && !headerNamesUser(scan.owner, session->context.userName)) {
        output->begin(
            "the list names another caller than PCBOARD.SYS does, so mode D does not walk it: it deletes "
            "it, or parks it where VKFREQ_PARK names a park");
    } else if (session) {
        PrintedWalk printed(*output, context.host, scan);
        const DeliveryRehearsal walk =
            rehearseDelivery(context.host, context.tools, *session, PlacedList{name, scan.length, ""},
                             parsed.has("--batch"), printed);
        if (!walk.skipped)
            walked = walk.recordsHandled;
    } else {
        output->begin(
            "vkfreq does not start in this directory (no VEKTA4.API or PCBOARD.SYS): mode D is not shown");
    }
    // The records D's walk did not reach, as the list holds them.
    OpenFile list(context.host, name, platform::OpenMode::readOnly, true);
    forEachListRecord(list, walked + 1, [&](std::string_view bytes, std::int32_t number) {
        if (number > scan.records)
            return false;
        output->record(static_cast<std::size_t>(number), RequestRecord::decode(bytes), nullptr, "");
        return true;
    });
    output->end();
    return kExitOk;
}

}  // namespace vkfreq::tool
