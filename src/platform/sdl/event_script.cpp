/*
 * Parses an event script line by line into timed SDL events, set-up dialog events and preset
 * answers. One LineParser serves the whole text and writes into one EventScript. The pointer
 * position it remembers is shared across lines, so a button line takes its coordinates from the
 * latest move line before it. Parsing stops at the first bad line, and the caller then gets
 * nullopt with the line number and reason.
 */
#include "platform/sdl/event_script.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>

namespace zelk::platform::sdl {
namespace {

// Stores the message and returns false, so a caller can report a fault and return in one
// statement.
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Builds the events of one line; false with a message when the line is wrong.
class LineParser {
  public:
    LineParser(EventScript& script, int& lastX, int& lastY)
        : script_(script), lastX_(lastX), lastY_(lastY) {}

    bool parse(const std::string& line, std::string& error);

  private:
    bool timed(uint64_t ms, const std::string& verb, std::istringstream& in,
               const std::string& rest, std::string& error);
    void add(uint64_t ms, const SDL_Event& event) { script_.events.push_back({ms, event}); }
    // Text events hold at most 31 bytes; longer text is split between characters.
    void addText(uint64_t ms, Uint32 type, std::string_view text);

    EventScript& script_;
    int& lastX_;
    int& lastY_;
};

// Only one separating space is removed; any further leading spaces stay part of the text.
std::string restOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return rest;
}

void LineParser::addText(uint64_t ms, Uint32 type, std::string_view text) {
    // One byte of the event's text field is left for the terminating zero, which the zeroed event
    // already holds.
    constexpr size_t kMax = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    // Because this is a do-while loop, empty text still adds one event with an empty string, which
    // an editing line uses to end a composition.
    do {
        size_t n = std::min(text.size(), kMax);
        // Never cut a UTF-8 sequence: back up over continuation bytes.
        while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        SDL_Event e{};
        e.type = type;
        char* dst = type == SDL_TEXTINPUT ? e.text.text : e.edit.text;
        std::memcpy(dst, text.data(), n);
        add(ms, e);
        text.remove_prefix(n);
    } while (!text.empty());
}

bool LineParser::parse(const std::string& line, std::string& error) {
    // Everything from the first '#' is cut off before the words are read, so a blank or
    // comment-only line adds nothing and succeeds.
    std::istringstream in(line.substr(0, line.find('#')));
    std::string first;
    if (!(in >> first)) return true;
    if (first == "answer") {
        std::string word;
        in >> word;
        auto answer = parsePresetAnswer(word);
        if (!answer) return fail(error, "answer must be ok, cancel, yes or no");
        script_.answers.push_back(*answer);
        return true;
    }
    if (first == "setup") {
        // Parsed as a timed line; the events it makes go to the set-up dialog's list.
        std::string verb;
        in >> verb;
        const size_t before = script_.events.size();
        // Set-up events get time 0 and are then moved out of the timed list, so they never affect
        // the check that times do not go back.
        if (!timed(0, verb, in, line, error)) return false;
        for (size_t i = before; i < script_.events.size(); ++i)
            script_.setupEvents.push_back(script_.events[i].event);
        script_.events.resize(before);
        return true;
    }
    char* end = nullptr;
    // The time is read in base ten; trailing characters, as in "100ms", leave end pointing at
    // them, and the line is rejected.
    const unsigned long long ms = std::strtoull(first.c_str(), &end, 10);
    if (!end || *end) return fail(error, "a line starts with a time or 'answer'");
    // Equal times are allowed, and events at the same time keep their script order.
    if (!script_.events.empty() && ms < script_.events.back().ms)
        return fail(error, "times must not go back");
    std::string verb;
    in >> verb;
    return timed(ms, verb, in, line, error);
}

bool LineParser::timed(uint64_t ms, const std::string& verb, std::istringstream& in,
                       const std::string& line, std::string& error) {
    SDL_Event e{};
    if (verb == "key") {
        std::string name, direction, flag;
        in >> name >> direction;
        // This lets a key name with spaces be written as one word: Left_Shift becomes "Left Shift"
        // before the lookup.
        std::replace(name.begin(), name.end(), '_', ' ');
        const SDL_Scancode scancode = SDL_GetScancodeFromName(name.c_str());
        if (scancode == SDL_SCANCODE_UNKNOWN) return fail(error, "unknown key " + name);
        if (direction != "down" && direction != "up") return fail(error, "key needs down or up");
        e.type = direction == "down" ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = direction == "down" ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        // The key code follows from the scancode through the current keyboard layout.
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        // Flags may come in any order and any number; each modifier flag sets its left-hand
        // variant.
        while (in >> flag) {
            if (flag == "alt")
                e.key.keysym.mod |= KMOD_LALT;
            else if (flag == "ctrl")
                e.key.keysym.mod |= KMOD_LCTRL;
            else if (flag == "shift")
                e.key.keysym.mod |= KMOD_LSHIFT;
            else if (flag == "repeat")
                e.key.repeat = 1;
            else
                return fail(error, "unknown key flag " + flag);
        }
    } else if (verb == "text" || verb == "editing") {
        // The text is the rest of the original line ('#' included).
        std::istringstream full(line);
        std::string skip;
        // The first two words are the time (or "setup") and the verb, and the text starts after
        // them.
        full >> skip >> skip;
        addText(ms, verb == "text" ? SDL_TEXTINPUT : SDL_TEXTEDITING, restOfLine(full));
        return true;
    } else if (verb == "move") {
        // A move also sets the remembered position for later button lines; before any move that
        // position is (0, 0).
        if (!(in >> lastX_ >> lastY_)) return fail(error, "move needs x and y");
        e.type = SDL_MOUSEMOTION;
        e.motion.x = lastX_;
        e.motion.y = lastY_;
    } else if (verb == "button") {
        std::string which, direction;
        in >> which >> direction;
        if (which == "left")
            e.button.button = SDL_BUTTON_LEFT;
        else if (which == "right")
            e.button.button = SDL_BUTTON_RIGHT;
        else if (which == "middle")
            e.button.button = SDL_BUTTON_MIDDLE;
        else
            return fail(error, "button must be left, right or middle");
        if (direction != "down" && direction != "up") return fail(error, "button needs down or up");
        e.type = direction == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.state = direction == "down" ? SDL_PRESSED : SDL_RELEASED;
        // Every scripted press counts as a single click.
        e.button.clicks = 1;
        e.button.x = lastX_;
        e.button.y = lastY_;
    } else if (verb == "wheel") {
        e.type = SDL_MOUSEWHEEL;
        if (!(in >> e.wheel.y)) return fail(error, "wheel needs a number of notches");
        // The precise amount mirrors the whole number of notches.
        e.wheel.preciseY = static_cast<float>(e.wheel.y);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    } else if (verb == "focus") {
        std::string state;
        in >> state;
        if (state != "on" && state != "off") return fail(error, "focus needs on or off");
        // The window id stays 0 from the zeroed event, which the event routing treats as the main
        // window's.
        e.type = SDL_WINDOWEVENT;
        e.window.event = state == "on" ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    } else if (verb == "window") {
        std::string what;
        in >> what;
        e.type = SDL_WINDOWEVENT;
        if (what == "close")
            e.window.event = SDL_WINDOWEVENT_CLOSE;
        else if (what == "minimise")
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
        else if (what == "maximise")
            e.window.event = SDL_WINDOWEVENT_MAXIMIZED;
        else if (what == "restore")
            e.window.event = SDL_WINDOWEVENT_RESTORED;
        else if (what == "expose")
            e.window.event = SDL_WINDOWEVENT_EXPOSED;
        else
            return fail(error, "unknown window event " + what);
    } else if (verb == "quit") {
        e.type = SDL_QUIT;
    } else {
        return fail(error, "unknown event " + verb);
    }
    // Every verb except text and editing ends here with exactly one event.
    add(ms, e);
    return true;
}

} // namespace

std::optional<EventScript> parseEventScript(std::string_view text, std::string& error) {
    EventScript script;
    int lastX = 0, lastY = 0;
    LineParser parser(script, lastX, lastY);
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Drops a trailing carriage return, so scripts with CRLF line ends parse the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string why;
        if (!parser.parse(line, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
    }
    return script;
}

} // namespace zelk::platform::sdl
