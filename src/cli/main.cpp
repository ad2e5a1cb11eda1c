// tavexdl-cli: the command-line front end.

#include "cli/check/check_command.h"
#include "cli/output/console_output.h"
#include "cli/download/download_command.h"
#include "cli/exit_codes.h"
#include "cli/host/file_names.h"
#include "cli/host/standard_descriptors.h"
#include "cli/host/stop_signals.h"
#include "cli/output/terminal_text.h"
#include "platform/system_image_files.h"
#include "cli/ports/ports_command.h"
#include "cli/version_text.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed to stderr with a usage exit when the command is missing or unknown, and to stdout with
// exit 0 for --help or -h.
constexpr const char* kUsage =
    "usage: tavexdl-cli check FILE [--hardware V] [--image-sha256 HEX] [--json] [--flash-out FILE]\n"
    "       tavexdl-cli download FILE (--device PATH | --com N)... [--wait SECONDS]\n"
    "                                [--loop] [--log FILE] [--image-sha256 HEX] [--json] [--trace]\n"
    "       tavexdl-cli identify (--device PATH | --com N)... [--wait SECONDS] [--json] [--trace]\n"
    "       tavexdl-cli ports [--json]\n"
    "       tavexdl-cli --version\n"
    "\n"
    "  check   reads and verifies an .s19 or .s20 firmware image as a download\n"
    "          would, without a keyboard. --hardware V checks for keyboard\n"
    "          hardware version V (an .s19 image takes 0 or 1; default 0); an\n"
    "          .s20 image without it is checked for every version it declares.\n"
    "          --json prints one JSON object; --flash-out writes the keyboard's\n"
    "          flash after a download, as tavexdl-kbsim lists it (an .s20\n"
    "          image needs --hardware). --image-sha256 HEX refuses any image but\n"
    "          the approved one. Exit 0 valid, 1 invalid, 2 usage.\n"
    "  download  writes the image into the keyboard on the serial device PATH,\n"
    "          or on COM port N (1 to 16; on Windows the port COMN, on Linux the\n"
    "          device named by TAVEXDL_COM<N>, else /dev/ttyS<N-1>). --json prints\n"
    "          one JSON event a line; --trace writes every frame and reply on\n"
    "          stderr. Exit 0 for a good download, 1 for a failed one, 2 usage,\n"
    "          130 cancelled (Ctrl-C, SIGTERM or SIGHUP cancels, on Windows also\n"
    "          Ctrl-Break and closing the console; a second one closes at once).\n"
    "          Several --device (or --com 1,3,5) download to every keyboard at\n"
    "          once, each on its own thread; --wait SECONDS waits for a device to\n"
    "          appear; --loop flashes one keyboard after another (the device goes\n"
    "          away and comes back, or Enter), --log FILE writes a CSV line each.\n"
    "          --image-sha256 HEX refuses, before any frame, an image whose\n"
    "          SHA-256 is not HEX (with --loop, checked for each keyboard).\n"
    "  identify  greets the keyboard on each device as a download does (PING,\n"
    "          then at 57600 baud) and reads its identity; writes nothing. Exit\n"
    "          0 when every keyboard answered, 1 when one did not, 2 usage.\n"
    "  ports   lists the serial ports the system knows, with their USB ids,\n"
    "          maker, product, serial number and driver, the COM numbers that\n"
    "          name them, and the process that holds one (where a lock file\n"
    "          tells). It never opens a port. --json prints one object a line.\n"
    "\n"
    "  \"--\" ends the options: an image called \"--fw.s20\" follows it.\n";

} // namespace

namespace {

// Picks the command by the first argument alone; everything after it goes to that command as a
// span, and download and identify also get argv[0], the program's name as the UTF-8 list gives it.
int RunCommand(int argc, char** argv)
{
    // Views into the strings main converted, which outlive this call; argv[0] is left out, so
    // arguments[0] is the command.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::fputs(kUsage, stderr);
        return tavex::kExitUsage;
    }
    if (arguments[0] == "--help" || arguments[0] == "-h") {
        std::fputs(kUsage, stdout);
        return tavex::kExitOk;
    }
    // Goes through WriteOut, unlike the usage text; both still get checked, since ExitAfterOutput
    // flushes what stdio holds through the writer.
    if (arguments[0] == "--version" || arguments[0] == "-V") {
        tavex::WriteOut(tavex::VersionText());
        return tavex::kExitOk;
    }
    // Drops the command name: for "check a.s19 --json" the command sees a.s19 and --json.
    const std::span<const std::string_view> commandArguments = std::span(arguments).subspan(1);
    if (arguments[0] == "download") {
        return tavex::RunDownloadCommand(argv[0], commandArguments);
    }
    if (arguments[0] == "identify") {
        return tavex::RunIdentifyCommand(argv[0], commandArguments);
    }
    if (arguments[0] == "check") {
        // A check only reads: two checks of one file at once do not get in
        // each other's way, while a download, which has its image to itself,
        // still keeps a check out and is kept out by one.
        tavex::SystemImageFiles files(tavex::SystemImageFiles::Sharing::SharedAmongReaders);
        return tavex::RunCheckCommand(commandArguments, files);
    }
    if (arguments[0] == "ports") {
        return tavex::RunPortsCommand(commandArguments);
    }
    // argv[1] is the same text as arguments[0], taken as a C string for %s and passed through
    // TerminalSafe because it is whatever was typed.
    std::fprintf(stderr, "tavexdl-cli: unknown command '%s'\n\n%s", tavex::TerminalSafe(argv[1]).c_str(), kUsage);
    return tavex::kExitUsage;
}

} // namespace

// The order matters: descriptors and SIGPIPE are set before any output, stop signals before the
// command starts, and WorkHasEnded only after the command has returned, before the wait for the
// output.
int main(int argc, char** argv)
{
    // Every argument in UTF-8, whatever the system's own encoding of them.
    std::vector<std::string> arguments = tavex::CommandLineArguments(argc, argv);
    // A C-style argv over the converted strings, ending in a null pointer as argv does; the
    // pointers stay valid while `arguments` is neither resized nor destroyed, which holds to the
    // end of main.
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments) {
        utf8Argv.push_back(argument.data());
    }
    utf8Argv.push_back(nullptr);
    // argc follows the converted list, so argv[argc] is the closing null.
    argc = static_cast<int>(arguments.size());
    argv = utf8Argv.data();
    // This failure returns at once, past ExitAfterOutput, with its message going out through stdio
    // directly.
    if (!tavex::OpenClosedStandardDescriptors()) {
        std::fputs("tavexdl-cli: a closed standard descriptor could not be opened on /dev/null\n", stderr);
        return tavex::kExitFailed;
    }
    tavex::IgnoreBrokenPipes();
    tavex::CatchStopSignals();
    const int exitCode = RunCommand(argc, argv);
    // On Windows, a stop before this point is handed on to the system's handler, which ends the
    // process; after it, the stop is only recorded. ExitAfterOutput asks StoppedAfterTheEnd while
    // waiting for the output and, once it answers true, ends the process with the command's exit
    // code instead of waiting for a stalled reader.
    tavex::WorkHasEnded();
    return tavex::ExitAfterOutput(exitCode, tavex::StoppedAfterTheEnd);
}
