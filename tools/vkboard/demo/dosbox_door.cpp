/*
 * Runs each mode in a DOSBox process of its own, while one bridge serves them all from a thread
 * that lives as long as the DosboxDoor. The constructor finds the tools, fills a private
 * directory, opens a socket and starts the thread. runMode then writes a configuration that ties
 * COM2 to that socket, waits for DOSBox to end and reads the screen text it left in a file. The
 * board and the context are held by reference and must outlive the object.
 */
#include "demo/dosbox_door.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/child_process.h"

namespace vkfreq::tool {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStub = "VKFREQ.COM";
constexpr std::string_view kScreen = "SCREEN.TXT";

// Where an installation keeps VKFREQ.COM, seen from the directory of the
// programs: the build tree, the Windows zip, the prefix of an install.
fs::path stubBeside(const fs::path& programs) {
    for (const fs::path& directory :
         {programs / "dos", programs / ".." / "dos", programs / ".." / "share" / "vkfreq" / "dos"}) {
        std::error_code error;
        // The first match wins. With the error code, a directory that cannot be looked at counts
        // as having no stub and the search goes on instead of throwing.
        if (fs::is_regular_file(directory / kStub, error))
            return fs::canonical(directory / kStub, error);
    }
    return {};
}

std::string quotedForDosbox(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw CommandError("cannot write " + file.string());
}

}  // namespace

DosboxDoor::Tools DosboxDoor::findTools(const CommandContext& context) {
    Tools tools{platform::programOnSearchPath("dosbox"), {}};
    if (tools.dosbox.empty())
        throw CommandError(
            "--dosbox needs DOSBox, which is not installed: install it (on Debian and Ubuntu: "
            "sudo apt install dosbox) and run the demo again");
    const fs::path programs = fs::path(context.vkfreqProgram).parent_path();
    tools.stub = stubBeside(programs);
    if (tools.stub.empty())
        throw CommandError("--dosbox needs VKFREQ.COM, which is not installed beside vkboard (" +
                           programs.string() + "; it is built where nasm is installed)");
    return tools;
}

DosboxDoor::DosboxDoor(CommandContext& context, const kit::SampleBoard& board)
    : context_(context), board_(board), tools_(findTools(context)) {
    if (work_.path().empty())
        throw CommandError("cannot make a temporary directory for DOSBox");
    // "home" serves as DOSBox's home directory, "stub" becomes its drive D: and "screens" its
    // drive E:.
    for (const std::string_view directory : {"home", "stub", "screens"})
        fs::create_directories(work_.path() / directory);
    fs::copy_file(tools_.stub, work_.path() / "stub" / kStub);

    std::error_code error;
    settings_.drives['C'] = fs::canonical(board.root, error);
    settings_.vkfreq = context.vkfreqProgram;
    if (const char* path = std::getenv("PATH"))
        settings_.ownEnvironment["PATH"] = path;
    std::string listenError;
    // Port 0 lets the system pick a free port, which runMode asks of the listener. The address
    // keeps the bridge within this machine.
    std::optional<platform::TcpListener> listener =
        platform::TcpListener::open({"127.0.0.1", 0}, listenError);
    if (!listener)
        throw CommandError("cannot listen on 127.0.0.1 for the bridge: " + listenError);
    listener_.emplace(std::move(*listener));
    stopWhen_ = [this] { return stop_.load(); };
    // Started last, because the thread uses the listener, the settings and stopWhen_ at once. An
    // error thrown earlier also leaves no running thread behind, whose destruction would end the
    // program.
    server_ = std::thread(
        [this] { bridge::serveConnections(*listener_, settings_, log_, context_.host, stopWhen_); });
}

DosboxDoor::~DosboxDoor() {
    // The flag must be set before the join, which would otherwise wait for a server that is never
    // told to stop. The join in turn keeps the members alive until the thread is done with them.
    stop_ = true;
    server_.join();
}

std::string DosboxDoor::runMode(char mode) {
    std::string config =
        "[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
        "[serial]\nserial1=disabled\nserial2=nullmodem server:127.0.0.1 port:" +
        std::to_string(listener_->port()) + " transparent:1\n[autoexec]\nmount c " +
        quotedForDosbox(board_.root) + "\nmount d " + quotedForDosbox(work_.path() / "stub") + "\nmount e " +
        quotedForDosbox(work_.path() / "screens") + "\nc:\n";
    // The VKFREQ_DRIVE_ variables map drives to directories of the host. Inside DOSBox drive C: is
    // mounted instead, and the bridge has its own mapping in settings_.drives.
    for (const auto& [name, value] : board_.environment) {
        if (!name.starts_with("VKFREQ_DRIVE_"))
            config += "SET " + name + "=" + value + "\n";
    }
    config += "D:\\" + std::string(kStub) + " " + board_.commandLine(mode) + " > E:\\" +
              std::string(kScreen) + "\nexit\n";
    writeFile(work_.path() / "dosbox.conf", config);
    // Removes the last mode's text, so that a run which writes none returns an empty string and
    // not the old screen. On the first mode there is no such file, which remove does not treat as
    // an error.
    fs::remove(work_.path() / "screens" / kScreen);

    platform::ChildRequest request;
    request.program = tools_.dosbox;
    request.arguments = {"-conf", (work_.path() / "dosbox.conf").string()};
    request.workingDirectory = work_.path();
    // A home of its own, so DOSBox neither reads nor writes the sysop's
    // settings; no window and no sound.
    request.environment = {{"HOME", (work_.path() / "home").string()},
                           {"LOCALAPPDATA", (work_.path() / "home").string()},
                           {"SDL_VIDEODRIVER", "dummy"},
                           {"SDL_AUDIODRIVER", "dummy"}};
    for (const char* name : {"PATH", "SystemRoot"}) {
        if (const char* value = std::getenv(name))
            request.environment[name] = value;
    }
    request.timeout = std::chrono::seconds(120);
    const platform::ChildResult result = platform::runChildProcess(request);
    if (!result.started)
        throw CommandError("cannot run " + tools_.dosbox.string());
    if (result.timedOut)
        throw CommandError("DOSBox did not end in time");
    std::ifstream screen(work_.path() / "screens" / kScreen, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(screen), {});
}

std::string DosboxDoor::bridgeLines() {
    return log_.takeLines();
}

}  // namespace vkfreq::tool
