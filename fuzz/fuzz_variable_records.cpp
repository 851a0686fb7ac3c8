// fload on arbitrary streams with an arbitrary value pool: any bytes must be restored
// or refused as broken data without reading past the stream or allocating without
// bound, and a variable restored whole must save back to exactly the bytes it was
// read from.
//
// Input layout: two bytes give the pool's capacity (0 to 65535), the rest is the stream.
#include "files/variable_records.h"
#include "platform/clock.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_ui.h"
#include "vm/memory_budget.h"
#include "vm/runtime.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace zelk;

// Message boxes (the pool's warning) are answered and forgotten.
class QuietUi final : public platform::UserInterface {
  public:
    platform::MessageAnswer messageBox(const platform::MessageBoxRequest&) override {
        return platform::MessageAnswer::Ok;
    }
    void setWindowTitle(std::string_view) override {}
    void pumpMessages() override {}
    bool mainWindowActive() override { return true; }
    bool mainWindowExists() override { return true; }
    void destroyMainWindow() override {}
    void setCursorVisible(bool) override {}
    void setCursorShape(int) override {}
    void setMousePosition(int, int) override {}
    void imeSetPosition(int, int) override {}
    void imeOpen() override {}
    void imeClose() override {}
    bool imeComposing() override { return false; }
};

struct Fixture {
    platform::ManualClock clock{0};
    QuietUi ui;
    platform::HeadlessInput input;
    platform::HeadlessDisplay display;
    Runtime rt{platform::Platform{&clock, &ui, &input, &display}};
    Variable* var = rt.store.create(rt.globals, 0);
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;  // replaced after a refused load
    if (size < 2) return 0;
    // The variable's old elements go first, so every cell is free for the new pool.
    f->rt.store.reshapeEmpty(*f->var, 1);
    f->rt.pool.build(data[0] | data[1] << 8);

    files::ScriptStream stream;
    stream.assign(std::vector<uint8_t>(data + 2, data + size));
    files::LoadResult result;
    try {
        result = files::loadVariable(f->rt, *f->var, stream);
    } catch (const MemoryRefused&) {
        // Data beyond the memory budget ends a run with its fatal error; here the
        // run starts afresh.
        delete f;
        f = new Fixture;
        return 0;
    }
    if (stream.position < 0 || stream.position > stream.length) std::abort();
    if (result == files::LoadResult::Loaded) {
        files::ScriptStream saved;
        if (!files::saveVariable(saved, *f->var)) std::abort();
        if (saved.length != stream.position ||
            !std::equal(saved.bytes().begin(), saved.bytes().end(), stream.data.begin()))
            std::abort();
    }
    return 0;
}
