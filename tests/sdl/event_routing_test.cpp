// Window-system events as the runtime receives them: the calls on the window procedure
// and the input state, with the window's scale taken out of the coordinates.
#include "platform/sdl/event_router.h"
#include "platform/sdl/event_script.h"
#include "platform/sdl/sdl_cursor.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/virtual_keys.h"
#include "platform/window_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelk::platform::sdl {
namespace {

// Writes every call as a line, e.g. "move 10 4", "char 13", "wheel 240".
class RecordingEvents final : public WindowEvents {
  public:
    // Each callback appends one line, in call order; route() clears the list before each script.
    std::vector<std::string> calls;

    void closeRequested() override { calls.push_back("close"); }
    void sessionEnding() override { calls.push_back("session end"); }
    void activated(bool active) override { calls.push_back(active ? "active" : "inactive"); }
    void minimised() override { calls.push_back("minimised"); }
    void maximised() override { calls.push_back("maximised"); }
    void restored() override { calls.push_back("restored"); }
    void fullScreenKey() override { calls.push_back("full screen key"); }
    void mouseMoved(int x, int y) override {
        calls.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void mouseButton(Button b, bool down) override {
        // Any button other than Left and Right is written as middle.
        const char* name = b == Button::Left ? "left" : b == Button::Right ? "right" : "middle";
        calls.push_back(std::string(name) + (down ? " down" : " up"));
    }
    void wheel(int delta) override { calls.push_back("wheel " + std::to_string(delta)); }
    void character(uint16_t code) override { calls.push_back("char " + std::to_string(code)); }
    void paint() override { calls.push_back("paint"); }
    void displayChanged() override { calls.push_back("display changed"); }
};

// An event script's events routed to a window of scale 2 that is never opened (its
// window id is 0, the id the script's events carry).  SDL's video runs on its dummy
// driver, which gives the keyboard its usual key map.
class EventRouting : public ::testing::Test {
  protected:
    // Runs once for the suite: the dummy driver lets SDL's video and keyboard start without a
    // display. The hint is reset on teardown so it does not carry over.
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    // At scale 2, physical coordinates are halved before they reach the events. The router holds
    // references to window, input, cursor and text, so it is declared after them.
    SdlWindow window{2};
    SdlInput input{&window};
    SdlCursor cursor;
    SdlTextInput text;
    EventRouter router{window, input, cursor, text};
    RecordingEvents events;

    // Text input starts closed, so plain keys type characters until a test opens it.
    EventRouting() {
        window.setWindowEvents(&events);
        text.close();
    }

    // Parses the script and routes its events at once, in order, ignoring their times, then
    // returns only the calls this script caused. A parse failure fails the test and routes
    // nothing.
    std::vector<std::string> route(const std::string& script) {
        std::string error;
        auto parsed = parseEventScript(script, error);
        EXPECT_TRUE(parsed) << error;
        events.calls.clear();
        if (parsed)
            for (const auto& timed : parsed->events)
                router.route(timed.event);
        return events.calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(EventRouting, MouseCoordinatesLoseTheScale) {
    // 21 / 2 = 10 and 9 / 2 = 4; negative values round down, so -3 / 2 gives -2.
    EXPECT_EQ(route("0 move 21 9\n0 move 0 1\n0 move -1 -3\n"),
              (Calls{"move 10 4", "move 0 0", "move -1 -2"}));
    int x, y;
    // The input state keeps the last scaled position.
    input.cursorPosition(x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -2);
}

TEST_F(EventRouting, ButtonsAreHeldUntilReleased) {
    EXPECT_EQ(route("0 move 40 20\n0 button left down\n0 button right down\n0 button middle down"),
              (Calls{"move 20 10", "left down", "right down", "middle down"}));
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(input.mouseButtonDown(b)) << b;
    EXPECT_EQ(route("0 button left up\n0 button right up\n0 button middle up"),
              (Calls{"left up", "right up", "middle up"}));
    for (int b = 0; b < 3; ++b)
        EXPECT_FALSE(input.mouseButtonDown(b)) << b;
}

TEST_F(EventRouting, WheelNotchesAre120Each) {
    // Each notch becomes 120, and a zero wheel makes no call at all.
    EXPECT_EQ(route("0 wheel 2\n0 wheel -1\n0 wheel 0\n"), (Calls{"wheel 240", "wheel -120"}));
    SDL_Event flipped{};
    flipped.type = SDL_MOUSEWHEEL;
    flipped.wheel.y = 1;
    // A flipped wheel reverses the sign: one notch up reports -120.
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    events.calls.clear();
    router.route(flipped);
    EXPECT_EQ(events.calls, (Calls{"wheel -120"}));
}

TEST_F(EventRouting, AltEnterTogglesOncePerPressAndTypesNothing) {
    // Return with alt held toggles full screen once; the repeat and the release add nothing. Once
    // alt is up, Return types carriage return, 13.
    EXPECT_EQ(route("0 key Left_Alt down\n"
                    "0 key Return down alt\n0 key Return down alt repeat\n0 key Return up alt\n"
                    "0 key Left_Alt up\n0 key Return down\n"),
              (Calls{"full screen key", "char 13"}));
    // Return is still held after its last press, while the alt key, seen as vk::Menu, has been
    // released.
    EXPECT_TRUE(input.keyDown(vk::Return));
    EXPECT_FALSE(input.keyDown(vk::Menu));
}

TEST_F(EventRouting, F10AndALoneAltOnlyChangeTheKeyState) {
    // Neither key makes a call, yet both show as held.
    EXPECT_EQ(route("0 key F10 down\n0 key Left_Alt down\n"), Calls{});
    EXPECT_TRUE(input.keyDown(vk::F10));
    EXPECT_TRUE(input.keyDown(vk::Menu));
}

// With text input off, A types lower-case 97, shift+1 types '!' (33), and A's release types
// nothing.
TEST_F(EventRouting, TypedTextAndKeysFillTheCharacterQueue) {
    // Text input off (the input method closed): keys type their characters.
    EXPECT_EQ(route("0 key A down\n0 key A up\n0 key 1 down shift\n0 key Backspace down\n"),
              (Calls{"char 97", "char 33", "char 8"}));
    // Text input on: text arrives as text, one entry per cp932 character; control keys
    // still type.
    text.open();
    // With text input open, key A types nothing. The three calls are 'a' and あ (cp932 0x82A0) from
    // the text event, and 9 from Tab.
    EXPECT_EQ(route("0 key A down\n0 text aあ\n0 key Tab down\n"),
              (Calls{"char 97", "char " + std::to_string(0x82A0), "char 9"}));
}

TEST_F(EventRouting, ACompositionInProgressHoldsBackKeyCharacters) {
    text.open();
    // An editing event starts a composition, during which Return types nothing.
    route("0 editing かな\n");
    EXPECT_TRUE(text.composing());
    EXPECT_EQ(route("0 key Return down\n"), Calls{});
    // Committed text ends the composition; 仮名 arrives as two cp932 codes.
    EXPECT_EQ(route("0 text 仮名\n"),
              (Calls{"char " + std::to_string(0x89BC), "char " + std::to_string(0x96BC)}));
    EXPECT_FALSE(text.composing());
    // An empty editing event also ends the composition, as does closing the text input.
    route("0 editing x\n0 editing\n");
    EXPECT_FALSE(text.composing());
    route("0 editing x\n");
    text.close();
    EXPECT_FALSE(text.composing());
}

TEST_F(EventRouting, WindowEventsReachTheWindowProcedure) {
    // quit reaches the procedure as the session ending, and expose as paint.
    EXPECT_EQ(route("0 window close\n0 window minimise\n0 window restore\n0 window maximise\n"
                    "0 window expose\n0 quit\n"),
              (Calls{"close", "minimised", "restored", "maximised", "paint", "session end"}));
    // Focus changes both call the procedure and set the window's active flag.
    EXPECT_EQ(route("0 focus off\n"), Calls{"inactive"});
    EXPECT_FALSE(window.active());
    EXPECT_EQ(route("0 focus on\n"), Calls{"active"});
    EXPECT_TRUE(window.active());
}

TEST_F(EventRouting, EventsOfOtherWindowsAreLeftAlone) {
    // Every event here carries window id 77, so no call is made and no key state changes.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = 77;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    router.route(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = 77;
    router.route(e);
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = 77;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.sym = SDLK_RETURN;
    router.route(e);
    EXPECT_TRUE(events.calls.empty());
    EXPECT_FALSE(input.keyDown(vk::Return));
}

TEST(EventScript, StatementsBecomeTimedEventsAndAnswers) {
    std::string error;
    // Answers are collected apart from the events, in order. '#' starts a comment except on a text
    // line, and CRLF line endings are accepted.
    auto script = parseEventScript("# a comment\n"
                                   "answer cancel\n"
                                   "10 move 3 4   # trailing comment\n"
                                   "10 button right down\n"
                                   "25 key ScrollLock down ctrl shift\n"
                                   "25 text a # not a comment\n"
                                   "30 focus off\r\n"
                                   "answer yes\n",
                                   error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->answers,
              (std::vector<PresetAnswer>{PresetAnswer::Cancel, PresetAnswer::Yes}));
    ASSERT_EQ(script->events.size(), 5u);
    const auto& e = script->events;
    EXPECT_EQ(e[0].ms, 10u);
    EXPECT_EQ(e[0].event.type, SDL_MOUSEMOTION);
    EXPECT_EQ(e[0].event.motion.x, 3);
    EXPECT_EQ(e[1].event.type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(e[1].event.button.button, SDL_BUTTON_RIGHT);
    // The button event takes its position from the last move, (3, 4).
    EXPECT_EQ(e[1].event.button.y, 4);
    EXPECT_EQ(e[2].ms, 25u);
    EXPECT_EQ(e[2].event.key.keysym.scancode, SDL_SCANCODE_SCROLLLOCK);
    // The ctrl and shift flags set the left-hand modifier bits.
    EXPECT_EQ(e[2].event.key.keysym.mod, KMOD_LCTRL | KMOD_LSHIFT);
    EXPECT_STREQ(e[3].event.text.text, "a # not a comment");
    EXPECT_EQ(e[4].event.window.event, SDL_WINDOWEVENT_FOCUS_LOST);
}

TEST(EventScript, LongTextIsSplitBetweenCharacters) {
    std::string error;
    const std::string text = "ああああああああああああ"; // 36 bytes of UTF-8
    auto script = parseEventScript("0 text " + text + "\n", error);
    ASSERT_TRUE(script) << error;
    // SDL's text event holds at most 31 bytes plus its terminator, so the 36 bytes split at a
    // character boundary: ten 3-byte characters, then two.
    ASSERT_EQ(script->events.size(), 2u);
    EXPECT_EQ(std::string(script->events[0].event.text.text), "ああああああああああ");
    EXPECT_EQ(std::string(script->events[0].event.text.text) + script->events[1].event.text.text,
              text);
}

TEST(EventScript, FaultsNameTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"answer maybe", "line 1: answer must be ok, cancel, yes or no"},
        {"0 move 1 2\nsoon key A down", "line 2: a line starts with a time or 'answer'"},
        {"5 move 1 2\n4 move 1 2", "line 2: times must not go back"},
        {"0 key Nokey down", "line 1: unknown key Nokey"},
        {"0 key A sideways", "line 1: key needs down or up"},
        {"0 key A down meta", "line 1: unknown key flag meta"},
        {"0 move 1", "line 1: move needs x and y"},
        {"0 button back down", "line 1: button must be left, right or middle"},
        {"0 wheel", "line 1: wheel needs a number of notches"},
        {"0 focus maybe", "line 1: focus needs on or off"},
        {"0 window shake", "line 1: unknown window event shake"},
        {"0 dance", "line 1: unknown event dance"},
    };
    for (const auto& c : cases) {
        std::string error;
        // A failing parse gives a false result and an error naming the first bad line.
        EXPECT_FALSE(parseEventScript(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

TEST(ClientCoordinates, PhysicalPixelsMapToTheBlockThatHoldsThem) {
    struct Case {
        int physical, scale, client;
    } cases[] = {{0, 1, 0},   {7, 1, 7},   {7, 2, 3},  {8, 2, 4},  {-1, 2, -1},
                 {-2, 2, -1}, {-3, 2, -2}, {11, 3, 3}, {-1, 1, -1}};
    // toClient divides rounding down: -1 / 2 is -1, -3 / 2 is -2, and 11 / 3 is 3.
    for (const auto& c : cases)
        EXPECT_EQ(toClient(c.physical, c.scale), c.client) << c.physical << " / " << c.scale;
}

TEST(FitScale, LargestWholeFactorThatFitsTheDisplay) {
    struct Case {
        int dw, dh, gw, gh, scale;
    } cases[] = {{1920, 1080, 640, 480, 2}, {1920, 1080, 320, 240, 4}, {800, 600, 640, 480, 1},
                 {600, 400, 640, 480, 1},   {1280, 480, 640, 480, 1},  {1280, 960, 640, 480, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(fitScale(c.dw, c.dh, c.gw, c.gh), c.scale) << c.dw << "x" << c.dh;
}

} // namespace
} // namespace zelk::platform::sdl
