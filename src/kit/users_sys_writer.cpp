/*
 * Lays the four fields over an offset-dependent filler to make a user-file image, and tells field
 * offsets from filler ones.
 */
#include "kit/users_sys_writer.h"

#include <algorithm>

#include "text/text.h"

namespace vkfreq::kit {

using namespace users_sys;

char usersSysFiller(std::size_t offset) {
    // Letters a to z in turn: readable in a dump, and a byte moved by one
    // offset no longer matches.
    return static_cast<char>('a' + offset % 26);
}

bool isUsersSysField(std::size_t offset) {
    // The count and the byte counter are tested as one range, which holds only while they adjoin.
    return offset == kCompletionFlagOffset ||
           (offset >= kDownloadCountOffset && offset < kDownloadBytesOffset + kCounter32Width) ||
           (offset >= kDownloadBytesTotalOffset && offset < kFieldsEnd);
}

std::string usersSysImage(const UsersSysFields& fields, std::size_t size) {
    // Room for all the fields even when `size` is 0: a replace starting past the end would throw,
    // and one reaching past it would lengthen the image.
    std::string image(std::max(size, kFieldsEnd), kNul);
    for (std::size_t offset = 0; offset < image.size(); ++offset) image[offset] = usersSysFiller(offset);
    image[kCompletionFlagOffset] = static_cast<char>(fields.completionFlag);
    image.replace(kDownloadCountOffset, kCounter16Width, packInt16(fields.downloadCount));
    image.replace(kDownloadBytesOffset, kCounter32Width, packInt32(fields.downloadBytes));
    image.replace(kDownloadBytesTotalOffset, kCounter32Width, packInt32(fields.downloadBytesTotal));
    image.resize(size);
    return image;
}

}  // namespace vkfreq::kit
