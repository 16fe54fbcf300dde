/*
 * Turns the state and delivery codes of a request record into fixed words by plain switches that
 * keep no state.
 */
#include "common/request_names.h"

namespace vkfreq::tool {

std::string stateName(RequestState state) {
    switch (state) {
        case RequestState::ignored:
            return "ignored";
        case RequestState::conferenceOutOfRange:
            return "conferenceOutOfRange";
        case RequestState::downloadPathNotAvailable:
            return "downloadPathNotAvailable";
        case RequestState::fileNotFound:
            return "fileNotFound";
        case RequestState::insufficientSecurity:
            return "insufficientSecurity";
        case RequestState::duplicateRequest:
            return "duplicateRequest";
        case RequestState::acceptedFree:
            return "acceptedFree";
        case RequestState::accepted:
            return "accepted";
    }
    // A value read from a file can match no case, so control can reach this line. The list check
    // in request_table.cpp compares against this exact word to detect foreign codes; changing it,
    // or naming a new code, changes which lists pass.
    return "unknown";
}

std::string deliveryStatusName(DeliveryStatus status) {
    switch (status) {
        case DeliveryStatus::pending:
            return "pending";
        case DeliveryStatus::included:
            return "included";
        case DeliveryStatus::completed:
            return "completed";
        case DeliveryStatus::refused:
            return "refused";
    }
    return "unknown";
}

}  // namespace vkfreq::tool
