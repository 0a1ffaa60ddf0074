// Each option takes its value from the next word; numbers are whole and checked here.
#include "play/PlayOptions.h"

#include <functional>
#include <map>
#include <regex>

namespace play {

namespace {

// A whole number (no sign, no other characters), at least `least`.
bool wholeNumber(const std::string& text, int least, int& value) {
    // Nine digits at most stay within an int, so stoi cannot throw; an empty text does not match.
    static const std::regex digits("[0-9]{1,9}");
    if (!std::regex_match(text, digits)) return false;
    // Written even when the number turns out too small, so the value counts only if the result is
    // true.
    value = std::stoi(text);
    return value >= least;
}

} // namespace

// Works in two passes: the loop puts words into strings and switches, then the checks turn the
// strings into numbers and settle what the options mean together. An error comes back without
// options, and the first one found ends the parse. Of a repeated option the last value stands.
ParsedOptions parsePlayOptions(const std::vector<std::string>& args,
                               const std::string& defaultBinary) {
    PlayOptions options;
    options.binary = defaultBinary;
    // Kept as text until the loop is over, so that one table of string pointers serves numbers and
    // paths alike, and the defaults pass the same checks as typed values.
    std::string runs = "3", seconds = "20", boxSeconds = "10", size = "1024x768", rate = "0";
    // The pointers lead to locals of this call, so the table cannot be static or outlive it.
    const std::map<std::string, std::string*> valued = {
        {"-b", &options.binary},
        {"--binary", &options.binary},
        {"-r", &runs},
        {"--runs", &runs},
        {"-t", &seconds},
        {"--seconds", &seconds},
        {"--box-seconds", &boxSeconds},
        {"-g", &size},
        {"--size", &size},
        {"--floor", &options.floor},
        {"--floor-mode", &options.floorMode},
        {"--pointer-rate", &rate},
        {"--pointer-stream", &options.pointerStream},
        {"--sound-server", &options.soundServer},
        {"--sdl-driver", &options.sdlDriver}};
    const std::map<std::string, std::function<void()>> flags = {
        {"--audio", [&] { options.audio = Audio::Native; }},
        {"--pulse", [&] { options.soundServer = "pulseaudio"; }},
        {"--no-floor", [&] { options.noFloor = true; }},
        {"--sound", [&] { options.sound = true; }},
        {"--no-probes", [&] { options.probes = false; }},
        {"--keep", [&] { options.keep = true; }},
        {"-v", [&] { options.verbose = true; }},
        {"--verbose", [&] { options.verbose = true; }},
        {"-h", [&] { options.help = true; }},
        {"--help", [&] { options.help = true; }}};
    for (size_t i = 0; i < args.size(); ++i) {
        if (const auto flag = flags.find(args[i]); flag != flags.end()) {
            flag->second();
            // Help returns before the checks: "--runs 0 --help" still gives the help. A wrong word
            // ahead of it is reported instead, as the words are read in order.
            if (options.help) return {options, {}};
            continue;
        }
        const auto option = valued.find(args[i]);
        if (option == valued.end()) return {{}, "unknown argument " + args[i] + " (see --help)"};
        // Looked at before the index moves on, so that the last word never reads past the end.
        if (i + 1 == args.size()) return {{}, args[i] + " needs a value (see --help)"};
        *option->second = args[++i];
    }
    if (!wholeNumber(runs, 1, options.runs) || !wholeNumber(seconds, 1, options.seconds) ||
        !wholeNumber(boxSeconds, 1, options.boxSeconds))
        return {{}, "--runs, --seconds and --box-seconds take whole numbers above 0"};
    std::smatch parts;
    // Five digits a side keep stoi within range. The whole text has to match, so "1024x768" gives
    // 1024 and 768, while "1024x768x24" is refused.
    static const std::regex geometry("([0-9]{1,5})x([0-9]{1,5})");
    if (!std::regex_match(size, parts, geometry)) return {{}, "--size wants WxH"};
    options.width = std::stoi(parts[1]);
    options.height = std::stoi(parts[2]);
    // Has to come before the server's check below, which then turns the default into
    // Audio::Server. A server named on the command line is kept: "--sound --sound-server pipewire"
    // stays with pipewire.
    if (options.sound && options.soundServer.empty()) options.soundServer = "pulseaudio";
    if (options.sound) options.noFloor = true; // nothing is compared with a floor
    // Checked even when no sound server is asked for.
    if (options.sdlDriver != "pulseaudio" && options.sdlDriver != "pipewire")
        return {{}, "--sdl-driver is pulseaudio or pipewire"};
    // Decided after the loop, so a named server wins over --audio whichever came first: "--pulse
    // --audio" still ends as Audio::Server.
    if (!options.soundServer.empty()) {
        if (options.soundServer != "pulseaudio" && options.soundServer != "pipewire")
            return {{}, "--sound-server is pulseaudio or pipewire"};
        options.audio = Audio::Server;
    }
    // Zero is allowed here, unlike above: it is the default and means no pointer stream.
    if (!wholeNumber(rate, 0, options.pointerRate))
        return {{}, "--pointer-rate takes a whole number"};
    return {options, {}};
}

std::string usageText(const std::string& program, const std::string& defaultBinary) {
    // The raw string is printed as it stands, line breaks and columns included. Apart from the
    // game's path, the defaults are written out by hand, so a change to one in parsePlayOptions()
    // has to be made here too.
    return "Usage: " + program + " [options]\n" +
           "  -b, --binary PATH     the game (default: " + defaultBinary + ")\n" +
           R"(  -r, --runs N          runs, then the median of each figure (default 3)
  -t, --seconds S       seconds of play (default 20)
      --box-seconds S   seconds of counting wake-ups while the box waits (default 10)
  -g, --size WxH        screen size (default 1024x768)
      --audio           let SDL pick its real audio driver (default: dummy)
      --sound-server pulseaudio|pipewire  start a private sound server with a null
                        sink and play through it (a real server, no sound card needed)
      --sdl-driver pulseaudio|pipewire  SDL's audio driver with --sound-server
                        (default pulseaudio: on PipeWire through pipewire-pulse)
      --pulse           the same as --sound-server pulseaudio
      --sound           the sound measurement instead of the play's: how soon each
                        effect is heard after its request, on --sound-server (default
                        pulseaudio); its silence counted over --box-seconds
      --floor PATH      the floor program (default: the project's, bench/floors)
      --floor-mode MODE what the floor does: tick64 (the cheapest honest 64 Hz game,
                        the default) or idle (only waits for events)
      --no-floor        no floor run, no ratios
      --pointer-rate N  also play with N pointer moves a second on top (e.g. 1000)
      --pointer-stream PATH  the program that makes them (default: the project's,
                        bench/floors)
      --no-probes       no uprobes: no exact first frame and no tick figures
      --keep            keep the logs and screen grabs (printed at the end)
  -v, --verbose         progress on stderr
  -h, --help
)";
}

} // namespace play
