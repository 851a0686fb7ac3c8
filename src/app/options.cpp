/*
 * Parses zelk's own long options and keeps everything else for the game. parseRunOptions first
 * splits argv. Arguments that begin with "--" and have more after it go to getopt_long. The rest,
 * including a lone "--" and single-dash game switches, are kept in order as gameTokens. Each value
 * is checked as it is read, and the first bad one ends parsing with nullopt and a message in
 * `error`; a later repeat of an option overrides an earlier one. usageText describes these
 * options, and verboseNotes writes to standard error only under --verbose.
 */
#include "app/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelk::app {

// The text ends with a newline, so callers can print it with fputs, or after an error message,
// without adding one.
const char* usageText() {
    return "usage: zelk [OPTIONS] [GAME_FOLDER] [-v<cells>] [-cd<marker file>]\n"
           "\n"
           "Plays the game in GAME_FOLDER (the folder holding obj/autoexec.o or the\n"
           "archives; the game's obj/autoexec.o or one of its archives also names it).\n"
           "Without a folder the demo game is played.  See zelk(6).\n"
           "\n"
           "  --headless          no window and no sound device; message boxes and title\n"
           "                      changes are printed to standard error\n"
           "  --clock=real|virtual  virtual: time moves only by the main loop's sleeps\n"
           "                      (deterministic and as fast as the machine allows)\n"
           "  --run-ms=N          end the run normally after N ms of clock time\n"
           "  --disc=DIR|FILE     also look for the game disc in DIR (holding hoza_mel/),\n"
           "                      or in a disc image (.cue/.bin, .toc/.bin, .nrg, .iso)\n"
           "                      or a drive's device (/dev/sr0)\n"
           "  --save-dir=DIR      keep saves and settings in DIR instead of\n"
           "                      $XDG_DATA_HOME/Tarn/hoza_mel\n"
           "  --answer=ok|cancel|yes|no  answer for message boxes in headless runs\n"
           "  --screenshot=FILE   write the screen picture as PNG at the end of the run\n"
           "  --dump-frames=DIR   write every frame as PNG into DIR at the end of the run\n"
           "  --scale=N           enlarge the window by an integer factor\n"
           "  --memory-budget=MiB memory the game's script data may take (default 1024);\n"
           "                      beyond it the run ends with a script error\n"
           "  --backend=gdi|directdraw|direct3d  the display path of the run (default:\n"
           "                      the settings, Direct3D unless they say otherwise);\n"
           "                      no set-up dialog\n"
           "  --no-setup          no set-up dialog: the saved display choice\n"
           "  --audio-out=FILE    write everything the game plays to FILE as a WAV file\n"
           "                      (44100 Hz stereo 16-bit; exact under --clock=virtual)\n"
           "  --soundfont=FILE    General MIDI sound font for MIDI music (default:\n"
           "                      $ZELK_SOUNDFONT, then the system's default GM font)\n"
           "  --choose            without GAME_FOLDER, ask for one, offering the recent\n"
           "                      games and the demo first (the desktop menu entry)\n"
           "  --verbose           say on standard error which folders, fonts, sound font\n"
           "                      and display path the run chose, and why\n"
           "  --version           print the versions of zelk and its libraries and exit\n"
           "  --help              print this help and exit\n"
           "\n"
           "Game options: -v<number> sets the number of value cells, -cd<name> the name of\n"
           "the file that marks the game disc.\n";
}

platform::Diagnostics verboseNotes(const RunOptions& options) {
    return platform::Diagnostics(options.verbose ? stderr : nullptr);
}

std::optional<RunOptions> parseRunOptions(int argc, char** argv, std::string& error) {
    RunOptions out;
    // getopt_long sees only our "--" options; the game's tokens ("-v1000", "-cdx.atm",
    // folders) are kept in order for the game's own command line.
    std::vector<char*> ours{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // A bare "--" fails the second test and becomes a game token, so getopt_long never sees it
        // as the end of options.
        if (std::strncmp(argv[i], "--", 2) == 0 && argv[i][2] != 0)
            ours.push_back(argv[i]);
        else
            out.gameTokens.emplace_back(argv[i]);
    }
    // The values start at 1 and stay far below '?', which getopt_long returns for an unknown
    // option, so no option case can be confused with that result.
    enum { kHeadless = 1, kClock, kRunMs, kDisc, kAnswer, kScreenshot, kDump, kScale, kBackend, kHelp, kVersion,
           kSaveDir, kAudioOut, kSoundFont, kMemory, kNoSetup, kVerbose, kChoose };
    static const option longOptions[] = {
        {"headless", no_argument, nullptr, kHeadless},
        {"clock", required_argument, nullptr, kClock},
        {"run-ms", required_argument, nullptr, kRunMs},
        {"disc", required_argument, nullptr, kDisc},
        {"save-dir", required_argument, nullptr, kSaveDir},
        {"answer", required_argument, nullptr, kAnswer},
        {"screenshot", required_argument, nullptr, kScreenshot},
        {"dump-frames", required_argument, nullptr, kDump},
        {"scale", required_argument, nullptr, kScale},
        {"memory-budget", required_argument, nullptr, kMemory},
        {"backend", required_argument, nullptr, kBackend},
        {"no-setup", no_argument, nullptr, kNoSetup},
        {"audio-out", required_argument, nullptr, kAudioOut},
        {"soundfont", required_argument, nullptr, kSoundFont},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"verbose", no_argument, nullptr, kVerbose},
        {"choose", no_argument, nullptr, kChoose},
        {nullptr, 0, nullptr, 0},
    };
    // The null terminator is pushed after the split, so the argument count given to getopt_long is
    // size() - 1.
    ours.push_back(nullptr);
    // optind is reset to 1 so that parsing always starts from the first argument. opterr = 0 keeps
    // getopt_long from printing, so the only message is the one put in `error`.
    optind = 1;
    opterr = 0;
    int c;
    // Accepts only whole non-negative decimals. "12" gives 12, while "" fails (end == text),
    // "12ms" fails (trailing text) and "-3" fails. Input too large for long long reads as its
    // maximum.
    auto number = [&](const char* text, long long& value) {
        char* end = nullptr;
        value = std::strtoll(text, &end, 10);
        return end && *end == 0 && end != text && value >= 0;
    };
    // The empty short-option string means no single-dash options exist. Only "--" arguments were
    // passed, and getopt_long also accepts a unique prefix such as "--head".
    while ((c = getopt_long(static_cast<int>(ours.size()) - 1, ours.data(), "", longOptions, nullptr)) != -1) {
        long long v = 0;
        switch (c) {
        case kHeadless: out.headless = true; break;
        case kClock:
            if (!std::strcmp(optarg, "virtual")) out.virtualClock = true;
            else if (!std::strcmp(optarg, "real")) out.virtualClock = false;
            else { error = "--clock must be real or virtual"; return std::nullopt; }
            break;
        case kRunMs:
            if (!number(optarg, v)) { error = "--run-ms needs a number of milliseconds"; return std::nullopt; }
            // v was checked to be non-negative, so the cast keeps its value.
            out.runMs = static_cast<uint64_t>(v);
            break;
        case kDisc: out.discFolder = optarg; break;
        case kSaveDir:
            // An empty --save-dir= is refused here; the other path options take any string, even
            // an empty one.
            if (!*optarg) { error = "--save-dir needs a folder"; return std::nullopt; }
            out.saveDir = optarg;
            break;
        case kAnswer:
            if (auto a = platform::parsePresetAnswer(optarg)) out.answer = *a;
            else { error = "--answer must be ok, cancel, yes or no"; return std::nullopt; }
            break;
        case kScreenshot: out.screenshot = optarg; break;
        case kDump: out.dumpFramesDir = optarg; break;
        case kScale:
            // --scale=0 and --scale=17 both fail the range test; a non-number fails before the
            // range is checked.
            if (!number(optarg, v) || v < 1 || v > 16) { error = "--scale must be 1 to 16"; return std::nullopt; }
            out.scale = static_cast<int>(v);
            break;
        case kMemory:
            // v is at least 1 before the cast, so the comparison in uint64_t is exact.
            if (!number(optarg, v) || v < 1 || static_cast<uint64_t>(v) > RunOptions::kMaxMemoryBudgetMiB) {
                error = "--memory-budget must be 1 to 1048576 (MiB)";
                return std::nullopt;
            }
            out.memoryBudgetMiB = static_cast<uint64_t>(v);
            break;
        case kBackend:
            if (!std::strcmp(optarg, "gdi")) out.backend = BackendChoice::Gdi;
            else if (!std::strcmp(optarg, "directdraw")) out.backend = BackendChoice::DirectDraw;
            else if (!std::strcmp(optarg, "direct3d")) out.backend = BackendChoice::Direct3D;
            else { error = "--backend must be gdi, directdraw or direct3d"; return std::nullopt; }
            break;
        case kNoSetup: out.noSetup = true; break;
        case kAudioOut: out.audioOut = optarg; break;
        case kSoundFont: out.soundFont = optarg; break;
        case kHelp: out.help = true; break;
        case kVersion: out.version = true; break;
        case kVerbose: out.verbose = true; break;
        case kChoose: out.choose = true; break;
        // Unknown options, and options missing a required value, both arrive here. optind has
        // already moved past the argument at fault, so optind - 1 names it, for example "--bogus".
        default:
            error = std::string("unknown option ") + ours[static_cast<size_t>(optind - 1)];
            return std::nullopt;
        }
    }
    return out;
}

} // namespace zelk::app
