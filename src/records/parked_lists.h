// Request lists of callers who are not online, kept in a directory that the
// nodes of a board share (named by VKFREQ_PARK), so that requests wait for
// their caller's next call on whichever node it comes in, however many other
// callers use the node meanwhile.
//
// A parked list is the list file unchanged, under a name made from its
// header: eight hexadecimal digits of the header's hash, ".P" and a slot
// number, so that owners whose headers hash alike each get a name of their
// own; the header inside tells whose it is. A list moves between the node's
// directory and the park in one step while it is held open without sharing:
// it is never in two places, never lost and never torn, and a second node of
// the same caller finds it in use and goes on without it. Whatever cannot be
// done leaves the node's list as a run without a park finds it, and the mode
// then does what it does without one.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "records/request_list.h"
#include "session/session_context.h"
#include "text/textio.h"

namespace vkfreq {

inline constexpr std::string_view kParkVariable = "VKFREQ_PARK";

namespace parked_list {
// Slots per header hash: owners whose headers hash alike, and lists of one
// caller left on two nodes at once, each take one.
inline constexpr int kSlots = 16;
// The name, without a directory, of slot `slot` (0 to kSlots - 1) for a list
// whose header is `header`: "3FA2C81D.P00".
std::string fileName(std::string_view header, int slot);
// A name that matches every slot of the header's lists.
std::string filePattern(std::string_view header);
// True for a name made by fileName (in any letter case).
bool isParkedName(std::string_view name);
// True when a request still waits for its caller: accepted, and not booked
// (pending, or included in a packet or queue that may not have reached the
// caller).
bool waitsForCaller(RequestState state, DeliveryStatus status);
}  // namespace parked_list

// The directory `value` names, with a separator at its end for names to be
// joined to; "" for "".
std::string parkDirectoryNamed(std::string_view value);
// The park directory as the environment names it; "" when VKFREQ_PARK is not
// set.
std::string parkDirectory(platform::Host& host);

// Which rule tells the caller's list from another caller's: intake keeps
// only a header that is exactly the caller's name, delivery and completion
// one equal to it after trimming.
enum class OwnerRule { exact, trimmed };

class ParkedLists {
public:
    // Nothing is done without VKFREQ_PARK, or for a run that knows no caller.
    ParkedLists(platform::Host& host, const SessionContext& context);

    // For the start of delivery: true when the park may hold a list of the
    // caller, so that a node without a list still has one to walk.
    bool mayHoldCallersList();
    // For intake and delivery, before they open the node's list: a list of
    // another caller is parked (or removed when nothing in it waits for its
    // caller, as the mode would empty or delete it), and the caller's own
    // parked list, if there is one, is brought back in its place. False when
    // the node holds no list afterwards; true without a park.
    bool takeBackCallersList(OwnerRule rule);
    // For completion, which leaves another caller's list alone: one in which
    // a request waits for its caller is parked instead.
    void parkOtherCallersList();

private:
    enum class NodeList { none, callers, setAside, left };
    // Parks (or, when `removeUnwaited`, removes) the node's list when it
    // names another caller by `rule`.
    NodeList setAsideOtherCallersList(OwnerRule rule, bool removeUnwaited);
    // Moves the held list into the park under the first free name its header
    // gives; false when none could be had.
    bool park(OpenFile& list, std::string_view header);
    bool bringBack();

    platform::Host& host_;
    std::string directory_;  // "" when nothing is parked
    std::string ownerName_;
    std::string userName_;
};

}  // namespace vkfreq
