// vkboard check --dosbox: a node's DOSBox configuration against the bridge's
// settings, each mismatch that would keep the door from reaching vkfreq
// named where it is.
#include "check/dosbox_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tcp_socket.h"
#include "support/temp_dir.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;
using vkfreq::testing::TempDir;

// Gives checkDosboxSettings a DOSBox configuration and a bridge settings file, both written into a
// temporary directory, and compares the errors and warnings that come back. The fixture opens a
// real listener on the loopback address and writes settings that name its port, so the two sides
// fit until a test changes one. Tests change the DOSBox side through config and the bridge's side
// through bridge, then call check, which reads both files anew.
class DosboxSettings : public ::testing::Test {
protected:
    // The listener is already open here, because member initializers run before the body. The port
    // must be read from it before bridge writes the settings that name it.
    DosboxSettings() {
        port_ = std::to_string(listener_->port());
        temp_.write("c/PCB/NODE1/PCBOARD.SYS", "");
        temp_.write("stub/VKFREQ.COM", "");
        bridge("--drive C=" + temp_.file("c") + " --listen 127.0.0.1:" + port_);
    }
    void bridge(const std::string& options) {
        temp_.write("bridge", "# settings\nVKBOARD_BRIDGE_OPTIONS=\"" + options + "\"\n");
    }
    std::string serialLine() const {
        return "serial2=nullmodem server:127.0.0.1 port:" + port_ + " transparent:1";
    }
    std::string config(const std::string& serial, const std::string& autoexec = "") const {
        return "[sdl]\noutput=surface\n[serial]\nserial1=disabled\n" + serial + "\n[autoexec]\nmount c " +
               temp_.file("c") + "\nmount d " + temp_.file("stub") + "\nc:\n" + autoexec;
    }
    // The findings other than infos, as "severity: place: problem".
    std::vector<std::string> check(const std::string& text) {
        temp_.write("dosbox.conf", text);
        FindingList findings;
        checkDosboxSettings(findings, temp_.path() / "dosbox.conf", temp_.path() / "c" / "PCB" / "NODE1",
                            temp_.path() / "bridge");
        std::vector<std::string> shown;
        for (const Finding& finding : findings.all()) {
            // Infos are skipped so that a fitting node gives an empty list. A finding without a
            // place shows as two colons in a row, as in "error: : has no serial2 line".
            if (finding.severity != Severity::info)
                shown.push_back(std::string(severityName(finding.severity)) + ": " + finding.place + ": " +
                                finding.problem);
        }
        return shown;
    }

    static std::optional<platform::TcpListener> listen() {
        std::string error;
        // Port 0 lets the system choose a free port, so test runs side by side do not compete for
        // a fixed one.
        return platform::TcpListener::open({"127.0.0.1", 0}, error);
    }

    TempDir temp_;
    // Where the bridge of the settings listens.
    std::optional<platform::TcpListener> listener_ = listen();
    std::string port_;
};

TEST_F(DosboxSettings, AFittingNodeHasNothingToSay) {
    EXPECT_EQ(check(config(serialLine())), std::vector<std::string>{});
    // substr(8) cuts off "serial2=" and keeps the value. The capital SERIAL3 and the small com3
    // show that the case of neither matters, and that the variable moves the check to another
    // port.
    EXPECT_EQ(check(config("SERIAL3=" + serialLine().substr(8), "SET VKFREQ_BRIDGE=com3\n")),
              std::vector<std::string>{});
}

TEST_F(DosboxSettings, EachMismatchIsNamedOnItsLine) {
    // The neighbouring port, except that 65535 has none above it and wraps to 1, which keeps the
    // number a valid port.
    const std::string other = std::to_string(listener_->port() == 65535 ? 1 : listener_->port() + 1);
    const struct {
        std::string label;
        std::string config;
        std::string problem;
    } cases[] = {
        {"no serial line", config("serial3=" + serialLine().substr(8)), "error: : has no serial2 line"},
        {"another kind of port", config("serial2=modem listenport:23"),
         "error: line 5: serial2 is no nullmodem"},
        {"DOSBox as the server", config("serial2=nullmodem port:" + port_ + " transparent:1"),
         "error: line 5: serial2 names no server"},
        {"DOSBox's own bytes", config("serial2=nullmodem server:127.0.0.1 port:" + port_),
         "error: line 5: serial2 lacks transparent:1"},
        {"the first call lost", config(serialLine() + " usedtr:1"), "warning: line 5: serial2 has usedtr:1"},
        {"another port", config("serial2=nullmodem server:127.0.0.1 port:" + other + " transparent:1"),
         "error: line 5: serial2 connects to 127.0.0.1:" + other +
             ", but the bridge listens on 127.0.0.1:" + port_},
        {"DOSBox's default port", config("serial2=nullmodem server:127.0.0.1 transparent:1"),
         "error: line 5: serial2 connects to 127.0.0.1:23"},
        {"the variable names a port DOSBox lacks", config(serialLine(), "SET VKFREQ_BRIDGE=COM3\n"),
         "error: : has no serial3 line"},
        {"the variable names no port", config(serialLine(), "SET VKFREQ_BRIDGE=LPT1\n"),
         "error: line 10: VKFREQ_BRIDGE is \"LPT1\""},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> found = check(c.config);
        // Exactly one finding: a mismatch must not bring others along. The assertion also guards
        // the access to found[0], whose beginning alone is compared.
        ASSERT_EQ(found.size(), 1u) << c.label << ": " << ::testing::PrintToString(found);
        EXPECT_TRUE(found[0].starts_with(c.problem)) << c.label << ": " << found[0];
    }
}

TEST_F(DosboxSettings, DosboxsDrivesMustBeTheBridges) {
    // Written only so that the directory exists; the bridge then maps drive C to it while DOSBox
    // still mounts the old one.
    temp_.write("elsewhere/x", "");
    bridge("--drive C=" + temp_.file("elsewhere") + " --listen 127.0.0.1:" + port_);
    const std::vector<std::string> found = check(config(serialLine()));
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_TRUE(found[0].starts_with("error: line 7: DOSBox mounts drive C: from " + temp_.file("c") +
                                     ", the bridge maps it to " + temp_.file("elsewhere")))
        << found[0];

    const std::string unmounted =
        "[serial]\n" + serialLine() + "\n[autoexec]\nmount d " + temp_.file("stub") + "\n";
    // Puts the fitting bridge settings back, so the missing mount of drive C is the only fault
    // left.
    bridge("--drive C=" + temp_.file("c") + " --listen 127.0.0.1:" + port_);
    const std::vector<std::string> notThere = check(unmounted);
    ASSERT_EQ(notThere.size(), 1u) << ::testing::PrintToString(notThere);
    EXPECT_TRUE(notThere[0].starts_with("warning: : no drive DOSBox mounts holds the board's directory"))
        << notThere[0];
}

TEST_F(DosboxSettings, ABridgeThatIsNotThereAndSettingsItCannotTake) {
    // Closes the port but leaves its number in port_, so both files still agree on a port where
    // nobody answers.
    listener_.reset();
    const std::vector<std::string> found = check(config(serialLine()));
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_TRUE(found[0].starts_with("warning: line 5: nothing listens on 127.0.0.1:" + port_)) << found[0];

    bridge("--drive C=" + temp_.file("c") + " --port 5000");
    const std::vector<std::string> wrong = check(config(serialLine()));
    // Further findings may follow the unknown option, so only the first one is compared.
    ASSERT_FALSE(wrong.empty());
    EXPECT_TRUE(wrong[0].starts_with("error: line 2: VKBOARD_BRIDGE_OPTIONS holds unknown option --port"))
        << wrong[0];
}

}  // namespace
}  // namespace vkfreq::tool
