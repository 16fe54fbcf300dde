// A whole door session on the sample board whose files hold DOS names
// (C:\DL\...), run by vkboard demo through the real vkfreq: every file of the
// board afterwards, on every system, is the one recorded here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

// FNV-1a: a hash that fits a line of the image.
std::uint64_t hashOf(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return hash;
}

// Every file of the board in `temp`, in byte order of its name written with
// "/": the name, the size and the hash of its bytes, a line each.
std::string imageOf(const TempDir& temp, const std::string& board) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path() / board)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name =
            std::filesystem::relative(entry.path(), temp.path() / board).generic_string();
        files[name] = temp.read(board + "/" + name);
    }
    std::ostringstream image;
    for (const auto& [name, bytes] : files) {
        image << name << " " << bytes.size() << " " << std::hex << std::setw(16) << std::setfill('0')
              << hashOf(bytes) << std::dec << "\n";
    }
    return image.str();
}

// The board after the demo's session, the caller taking the files in the
// mail packet and with a batch protocol. The board's own files are here too,
// so a change to the sample board shows here: the failure shows the new image.
constexpr std::string_view kPacketSession = R"(.vkboard-sample-board 21 474d37e6bb8edb57
CNAMES.@@@ 2194 528f452ec8b9e1e3
DL/ARCHIVE/ARCHIVE.ZIP 30000 809b2da230f59a15
DL/ARCHIVE/BACKUP.ZIP 12000 49b562e9a659bf1b
DL/CDROM/CDGUIDE.TXT 1500 06b59c79a4e31479
DL/CDROM/DISK1.ZIP 7000 0e7b2f2285fea308
DL/FREE/FREEBIE.ZIP 120000 34fa97395c60f0a5
DL/FREE/MOVIE.ZIP 600000 e493aea5ecadbd95
DL/GAMES/BIGGAME.ZIP 90000 7e47f8f45d479405
DL/GAMES/STUCK.ZIP 5000 932e2debe44a1225
DL/INDEX/CDROM.IDX 294 ed6d1f9d97d57919
DL/INDEX/MAIN.IDX 295 bd38641186e98e58
DL/MAIN/README.TXT 2000 d97a420961b6e35e
DL/MAIN/WELCOME.TXT 800 2956b7d46ec19b65
DL/SYSOP/SECRET.ZIP 4000 78ee90421bac2e23
DLPATH.0 60 4475388cb409e9da
DLPATH.1 27 764bbf59cb09ea1d
DLPATH.2 14 4e72cf87b1cd80de
DLSEC 48 2f685f471965904f
DOOR/TEXT/F-DOWN 55 b449d29e59c9cbbd
DOOR/TEXT/F-UP 64 13a7a710c026d8e7
DOOR/TEXT/F-VEKTA1 57 e36c1f39b01d0bbe
DOOR/TEXT/F-VEKTA2 29 ca0451d8e51513ac
LOGS/CALLER1 385 11f7d2e157c9150d
PCBOARD.DAT 384 436fe6c0d113c43c
PCBOARD.SYS 128 c943e175c5d38a3e
PWRD 135 d4ef73ea26494b04
USERS.SYS 400 86b8ccef1a4eaa8e
VEKTA4.API 3520 5b83c423a7ebff5a
VEKTA4.TXT 846 041d868d44acf011
VK-FREQ.1 122 fc971a5e5b23c0d8
VK-FREQS.LST 1945 f3004ddc496dedb9
WORK1/ATTACHED.LST 354 49e46fbed37fbec6
WORK1/CDGUIDE.TXT 1500 06b59c79a4e31479
WORK1/DEMO.REQ 270 5cd89d89632af59b
WORK1/FREEBIE.ZIP 120000 34fa97395c60f0a5
WORK1/MOVIE.ZIP 600000 e493aea5ecadbd95
WORK1/README.TXT 2000 d97a420961b6e35e
WORK1/SESSION.TXT 659 91d62bc4a4533efd
WORK1/archive.zip 30000 809b2da230f59a15
)";

constexpr std::string_view kBatchSession = R"(.vkboard-sample-board 21 474d37e6bb8edb57
CNAMES.@@@ 2194 528f452ec8b9e1e3
DL/ARCHIVE/ARCHIVE.ZIP 30000 809b2da230f59a15
DL/ARCHIVE/BACKUP.ZIP 12000 49b562e9a659bf1b
DL/CDROM/CDGUIDE.TXT 1500 06b59c79a4e31479
DL/CDROM/DISK1.ZIP 7000 0e7b2f2285fea308
DL/FREE/FREEBIE.ZIP 120000 34fa97395c60f0a5
DL/FREE/MOVIE.ZIP 600000 e493aea5ecadbd95
DL/GAMES/BIGGAME.ZIP 90000 7e47f8f45d479405
DL/GAMES/STUCK.ZIP 5000 932e2debe44a1225
DL/INDEX/CDROM.IDX 294 ed6d1f9d97d57919
DL/INDEX/MAIN.IDX 295 bd38641186e98e58
DL/MAIN/README.TXT 2000 d97a420961b6e35e
DL/MAIN/WELCOME.TXT 800 2956b7d46ec19b65
DL/SYSOP/SECRET.ZIP 4000 78ee90421bac2e23
DLPATH.0 60 4475388cb409e9da
DLPATH.1 27 764bbf59cb09ea1d
DLPATH.2 14 4e72cf87b1cd80de
DLSEC 48 2f685f471965904f
DOOR/TEXT/F-DOWN 55 b449d29e59c9cbbd
DOOR/TEXT/F-UP 64 13a7a710c026d8e7
DOOR/TEXT/F-VEKTA1 57 e36c1f39b01d0bbe
DOOR/TEXT/F-VEKTA2 29 ca0451d8e51513ac
DSZ.LOG 382 baba8be47fb48af1
LOGS/CALLER1 66 8438b7cd2ac307e9
PCBOARD.DAT 384 436fe6c0d113c43c
PCBOARD.SYS 128 c943e175c5d38a3e
PWRD 135 d4ef73ea26494b04
USERS.SYS 400 fe1cc43ce3abb5ed
VEKTA4.API 3520 5b83c423a7ebff5a
VEKTA4.TXT 846 273492107ec2ad11
VK-FREQ.1 122 fc971a5e5b23c0d8
VK-FREQS.LST 1945 490d47b046f8004e
VKDSZ.LST 122 cd9b1e6ff685927e
WORK1/ATTACHED.LST 354 3c7975f4720a613f
WORK1/DEMO.REQ 270 5cd89d89632af59b
WORK1/MOVIE.ZIP 4096 85197517c7c6a559
WORK1/SESSION.TXT 659 c848c6892a22bf76
)";

struct SessionCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string_view image;
};

TEST(SessionImage, IsTheSameOnEverySystem) {
    const SessionCase cases[] = {
        {"packet", {"demo", "board", "--dos-names"}, kPacketSession},
        {"batch", {"demo", "board", "--dos-names", "--batch"}, kBatchSession},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir temp;
        const platform::ChildResult demo = runVkboard(temp.path(), c.arguments);
        ASSERT_EQ(demo.exitCode, tool::kExitOk) << demo.standardError;
        EXPECT_EQ(imageOf(temp, "board"), c.image);
    }
}

}  // namespace
}  // namespace vkfreq::testing
