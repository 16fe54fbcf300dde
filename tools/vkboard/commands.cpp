/*
 * Ties the name of each vkboard subcommand to its one-line summary, its usage text and the
 * function that runs it, and hands the table out as a read-only span. The functions are only
 * declared here: the table stores their addresses, and nothing in this code calls them. They share
 * one signature, taking a context, which carries things such as the host and the output stream,
 * and the arguments, and returning an int. The table is built at compile time, so a new subcommand
 * needs a declaration and an entry but no registration at run time.
 */
#include "common/command.h"

namespace vkfreq::tool {

// Serves two forms under one name: a single request list, or with --parked the lists of the park
// directory. The usage text binds it to open a list shared and read-only, leaving --remove as the
// one option that deletes, and then not a list that is in use or was written since.
// checkParkDirectory prints this command with --parked, --older-than 90 and --remove as its
// advice, so renaming one of these options means changing that text too.
int runList(CommandContext& context, std::span<const std::string> arguments);
// Writes a whole board, which is why the usage text restricts DIR to a new directory or an earlier
// sample board. The order of the modes matters: U takes in the requests of the reply packet, D
// delivers before the mail packet, R follows it. With --batch the protocol's log has to exist
// before R starts, and the demo writes it itself. With --dosbox, exit status 1 means that the two
// boards differ.
int runDemo(CommandContext& context, std::span<const std::string> arguments);
// Throws CommandError for a second DIR or for a path that is no directory. DIR is made absolute
// before the working directory changes, and WorkingDirectory keeps the change only while
// checkBoard runs, so the board's relative names resolve there and the old directory is back
// before printing starts. The result is findings.exitStatus(), which the usage text gives as 0, 1
// or 2 for infos only, warnings and errors.
int runCheck(CommandContext& context, std::span<const std::string> arguments);
// Works in both directions, and the usage text promises that a file made by write comes back byte
// for byte after a dump. A change to the text format therefore has to be made on both sides at
// once. Mind the two ways of counting: words are numbered from 1, string entries from 0. A word
// may be given in signed form, so -1 and 65535 stand for the same two bytes.
int runApi(CommandContext& context, std::span<const std::string> arguments);
// Runs until SIGINT or SIGTERM and then waits for the calls in progress, so it does not return
// after one piece of work. The default address is the loopback one, which only this machine
// reaches; a wider --listen lets other machines run vkfreq here, and --key makes each call present
// a key. Connections beyond the limit are closed at once and not queued: with --connections 2 a
// third DOSBox is turned away.
int runBridge(CommandContext& context, std::span<const std::string> arguments);
// Stores each DIR as written, not as its host path, because vkfreq appends the file's name to that
// very text. Hence the added separator: C:\DL\MAIN is stored as C:\DL\MAIN\. The plain kind ends
// at 65,535 names, the largest 16-bit count, and one name more needs --extended. README.HTML, with
// its four-letter extension, is skipped and makes the exit status 1 although the index is written,
// so a 1 does not mean that there is no index.
int runIndex(CommandContext& context, std::span<const std::string> arguments);
// Follows one request through intake and then delivery, by its usage text with vkfreq's own code,
// so that a rule changed there shows here without a second copy to keep in step. The records
// before the request have to be walked as well, since what they take from the byte limit decides
// what is left for this one. Mode U would store the resulting state; here nothing may be written
// or locked.
int runExplain(CommandContext& context, std::span<const std::string> arguments);
// Entries have a fixed size, so three operands give 3 * 18 = 54 bytes, which checkRequestFile
// counts back as (54 + 17) / 18 = 3 requests; no operands give an empty file and a count of 0. The
// range of CONF is that of a signed 16-bit number, and 12 bytes hold a full DOS name such as
// FILENAME.EXT. OUT needs the board id as its name, or checkRequestFile reports it as a file that
// mode U passes over.
int runRequest(CommandContext& context, std::span<const std::string> arguments);

namespace {
// The fields go by position, and the entries stand in alphabetical order. Check, explain and list,
// the three whose usage offers --json, give a fifth value, true; the others leave it out and get
// the member's default. Each usage text is a run of adjacent literals that the language joins: a
// lost \n runs two lines of help together, and a stray comma between two pieces starts a new
// field. Backslashes and quotes meant for the reader are escaped once more here.
constexpr Command kCommands[] = {
    {"api", "show the door interface file (VEKTA4.API) as text, or write one from text",
     "usage: vkboard api dump [FILE]\n"
     "       vkboard api write OUT DESCRIPTION\n\n"
     "dump shows the door interface file FILE (default VEKTA4.API in the current directory)\n"
     "as text, one item a line, with the items vkfreq reads named in comments. write makes\n"
     "the door interface file OUT from such a text, read from DESCRIPTION or, for -, from\n"
     "standard input. A file that api write made is dumped to a text it writes back byte\n"
     "for byte.\n\n"
     "The text, one item a line; \"#\" outside a quoted text starts a comment:\n"
     "  leading-word = 0          the file's first word, which vkfreq does not read\n"
     "  word 106 = 1              word N (from 1) of the word table: 0 to 65535, or\n"
     "                            -32768 to -1 for its two's complement\n"
     "  string 294 = \"JOHN DOE\"   entry N (from 0) of the string table and its text; a\n"
     "                            text \"#:N\" links to entry N; write \\\\, \\\" and \\xHH for a\n"
     "                            backslash, a quote and a byte below 32 or above 126\n"
     "  raw 7 = segment 0x4000 offset 0 length 5\n"
     "                            an entry as stored, for texts the file does not hold\n"
     "  second-block = 00 01 02   bytes of the second block, added line by line\n"
     "Words and entries not named are 0 and empty. Numbers may be written 0x and\n"
     "hexadecimal digits.\n",
     runApi},
    {"bridge", "serve VKFREQ.COM, the DOS side a door inside DOSBox calls, over DOSBox's serial port",
     "usage: vkboard bridge --drive LETTER=DIR [--drive ...] [--listen ADDR:PORT] [--key FILE]\n"
     "                      [--connections N]\n\n"
     "Runs in the foreground and serves the DOS program VKFREQ.COM (installed beside the\n"
     "manual, in share/vkfreq/dos/), which a door inside DOSBox calls as it calls vkfreq\n"
     "(VKFREQ U, VKFREQ D /BATCH ...). DOSBox connects its serial port to the bridge once,\n"
     "when it starts, with a line such as\n"
     "  serial2=nullmodem server:127.0.0.1 port:5000 transparent:1\n"
     "For each call the bridge runs the vkfreq beside it, in the host directory that the\n"
     "DOS current directory names through the drive mappings, with the DOS environment\n"
     "(never COMSPEC, nor the DOS side's VKFREQ_DRIVE_, VKFREQ_DOOR_MEMORY, PATH or the\n"
     "loader's variables) and VKFREQ_DRIVE_LETTER=DIR for each mapping, and sends back\n"
     "what vkfreq prints as it prints it. A call with IP= on its command line has its door\n"
     "interface read from the DOS side's memory. One line per call goes to standard error:\n"
     "the node's connection, the mode, the host directory, the result and the time.\n"
     "SIGINT and SIGTERM end the bridge once the calls that run have finished. DOSBox does\n"
     "not connect again by itself: after the bridge was restarted, restart each DOSBox.\n\n"
     "  --drive LETTER=DIR   the host directory of a DOS drive, as DOSBox mounts it\n"
     "  --listen ADDR:PORT   where to listen (default 127.0.0.1:5000); an address other\n"
     "                       than 127.0.0.1 lets other machines run vkfreq on this one\n"
     "  --key FILE           refuse every call that does not give the key in FILE (its\n"
     "                       first line, 1 to 64 bytes); VKFREQ.COM sends the key it\n"
     "                       finds in VKFREQ.KEY beside it\n"
     "  --connections N      serve at most N connections at once, one a DOSBox (default\n"
     "                       64); one more is closed at once\n\n"
     "VKFREQ.COM takes the port from the DOS variable VKFREQ_BRIDGE (COM1 to COM4, default\n"
     "COM2). It refuses to wait for ever: a bridge that is not there, or that falls silent\n"
     "for 5 seconds, gives one line on the DOS screen, and the door goes on.\n",
     runBridge},
    {"check", "diagnose a board: what vkfreq would find wrong, file by file",
     "usage: vkboard check [DIR] [--json] [--dosbox CONF [--bridge FILE]]\n\n"
     "Reads the board's files as vkfreq does when it runs in DIR (default: the current\n"
     "directory), through the same name translation (drives mapped with VKFREQ_DRIVE_X),\n"
     "and tells what would go wrong: PCBOARD.DAT lines 30 to 33 and 91, the conference\n"
     "file, the download path lists and file indexes (each against the directories it\n"
     "names), every download directory (none may be the board's, the door's or the packet\n"
     "work directory, a parent of them, the root or a system directory) and the files in\n"
     "it (links to files outside, names no request reaches), the download security file,\n"
     "the security-level table, VEKTA4.API, the packet work directory and the request\n"
     "file, PCBOARD.SYS, USERS.SYS, the display files, and the line ends of each (CR LF).\n"
     "Each finding names its severity (error, warning, info), the file, the line or\n"
     "offset, what is wrong, what vkfreq will do because of it, and what to do, as a\n"
     "command where one does it. Nothing is written.\n\n"
     "  --json          one JSON object instead of the text; each finding has a stable code\n"
     "  --dosbox CONF   the node's DOSBox configuration, for a door inside DOSBox that\n"
     "                  calls VKFREQ.COM: its serial port (the one VKFREQ_BRIDGE names,\n"
     "                  COM2 without it) must connect to where vkboard bridge listens,\n"
     "                  with transparent:1, and the drives it mounts must be the\n"
     "                  bridge's; whether the bridge listens now\n"
     "  --bridge FILE   the bridge's settings, as VKBOARD_BRIDGE_OPTIONS=\"...\" in FILE\n"
     "                  (default /etc/default/vkboard-bridge, the service's, if it exists)\n\n"
     "Exit status: 0 when nothing is wrong (infos only), 1 with warnings, 2 with errors.\n",
     runCheck, true},
    {"demo", "write a sample board and run a whole door session on it",
     "usage: vkboard demo [DIR] [--batch] [--dos-names] [--dosbox]\n\n"
     "Writes a complete sample board into DIR (default: vkfreq-sample-board in the current\n"
     "directory), then runs a door session on it as the door does: vkfreq U after the reply\n"
     "packet, D before the mail packet, R after it, and shows what each mode wrote.\n"
     "DIR must be new or an earlier sample board; any other directory is left alone.\n\n"
     "  --batch       the caller transfers with a batch protocol: files are queued, and the\n"
     "                demo writes the protocol's log before mode R\n"
     "  --dos-names   the board's files name drive C:, mapped with VKFREQ_DRIVE_C\n"
     "  --dosbox      the door runs inside DOSBox (headless; it must be installed) and calls\n"
     "                VKFREQ.COM, which reaches vkfreq through a vkboard bridge of the demo's\n"
     "                own; then the same session runs natively on a second sample board, and\n"
     "                the demo tells whether both boards are the same, byte for byte (exit\n"
     "                status 1 when they are not)\n",
     runDemo},
    {"explain", "why a request comes out as it does: vkfreq's steps for it, one by one",
     "usage: vkboard explain CONF:NAME [--security N] [DIR] [--json]\n\n"
     "Runs vkfreq's own intake code for a request of the file NAME in conference CONF, on\n"
     "the board in DIR (default: the current directory), and shows each step: the\n"
     "conference record and its download path list; every line of the list tried, with\n"
     "the name as formed, its host path (drive mapping, letter case from the disk) and\n"
     "whether the file exists there; every file index consulted, its search range, the\n"
     "entries probed and the hit; the download security entry that decided, against the\n"
     "caller's security level; the earlier request that makes it a duplicate; the state\n"
     "U would store and its report line; when nothing is found, where a file of that name\n"
     "lies. Then what D does with it, from D's own code over the request list that holds\n"
     "it: the byte limit (security-level table and USERS.SYS), the records before it and\n"
     "what each takes, its size, the copy command, and D's message with its reason, in\n"
     "the packet and, for a batch protocol, as with /BATCH.\n"
     "Nothing is written and nothing is locked.\n\n"
     "  --security N   the caller's security level, instead of the door interface's\n"
     "  --json         one JSON object instead of the text\n",
     runExplain, true},
    {"index", "build a file index from download directories",
     "usage: vkboard index OUT DIR... [--extended]\n\n"
     "Builds the file index OUT from the regular files of the download directories DIR,\n"
     "each written as the board's files name it (C:\\DL\\MAIN\\ with drive C: mapped by\n"
     "VKFREQ_DRIVE_C, or a host path) and read through the same name translation as vkfreq.\n"
     "Each DIR is stored in the index as written, with a separator added when it has none\n"
     "at its end, so that vkfreq finds a file by appending its name. A download path list\n"
     "names the index on a line of \"%\" followed by OUT.\n\n"
     "An index holds DOS names only (a base of 1 to 8 characters, an extension of at most\n"
     "3): a file of another name is skipped with a warning, the index is written without\n"
     "it, and the exit status is 1. A DIR is at most 64 bytes. Each directory's count of\n"
     "files, and the total, go to standard error.\n\n"
     "  --extended   the extended kind, with 4-byte counts and each file's size, for more\n"
     "               than 65,535 names (CD-ROM collections); without it an index holds at\n"
     "               most 65,535 names\n",
     runIndex},
    {"list", "show a request list (VK-FREQS.LST), or the parked lists, as a table or as JSON",
     "usage: vkboard list [FILE] [--batch] [--json]\n"
     "       vkboard list --parked [DIR] [--older-than DAYS [--remove]] [--json]\n\n"
     "Shows the request list FILE (default VK-FREQS.LST in the current directory): its owner,\n"
     "then each record's number, conference, name, state, delivery status and path, and why:\n"
     "for a refused request the rule that refused it, as far as the record tells it\n"
     "(vkboard explain tells the rest), for a pending one what mode D does with it on the\n"
     "board in the current directory, from D's own walk over the list. The list is opened\n"
     "shared and read-only, so a running door session is not disturbed. A file that is no\n"
     "request list is not shown: the exit status is then 1. A parked list is shown as any\n"
     "list.\n\n"
     "With --parked, shows the lists parked in the park directory DIR (default the one\n"
     "VKFREQ_PARK names, translated as vkfreq translates it): each one's file, its owner,\n"
     "its records, how many of its requests still wait for the owner (accepted and not\n"
     "booked yet), and how many days ago it was last written.\n\n"
     "  --batch            D as the door runs it with /BATCH, for a caller's batch protocol\n"
     "  --json             one JSON object instead of the table\n"
     "  --parked           the parked lists instead of one list\n"
     "  --older-than DAYS  only the parked lists last written more than DAYS days ago\n"
     "  --remove           removes those, each held as vkfreq holds a list it moves, so no\n"
     "                     node takes it meanwhile; one in use or written since is left,\n"
     "                     and the exit status is then 1\n",
     runList, true},
    {"request", "write a caller's request file",
     "usage: vkboard request OUT CONF:NAME...\n\n"
     "Writes the request file OUT as a caller's reply packet carries it (vkfreq U reads it\n"
     "from the packet work directory, named by the board id and .REQ): one 18-byte entry for\n"
     "each CONF:NAME, in order, asking for the file NAME in conference CONF (-32768 to\n"
     "32767). NAME is taken as written, case and all, and is at most 12 bytes; an empty NAME\n"
     "makes an entry of blanks. Without entries, OUT is made empty.\n",
     runRequest},
};
}  // namespace

// The span takes its length from the array's type, so a new entry is included with no count to
// update. The table has static storage, so the span stays valid for the whole run. This function
// stands outside the unnamed namespace because kCommands cannot be named from other source files.
std::span<const Command> commands() {
    return kCommands;
}

}  // namespace vkfreq::tool
