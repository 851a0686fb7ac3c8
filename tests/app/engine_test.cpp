#include "app/engine.h"
#include "support/test_runtime.h"

#include <gtest/gtest.h>

using namespace zelk;

// Every command of the groups this build attaches has a handler: the command list and
// the registrations cannot drift apart unnoticed.
TEST(Engine, EveryAttachedGroupRegistersAllItsCommands) {
    zelk::test::TestRuntime t;
    app::EngineConfig config;
    config.baseFolder = ".";
    app::attachSubsystems(t.rt, config);
    size_t count;
    const CommandInfo* infos = commandInfos(count);
    for (size_t i = 0; i < count; ++i) {
        const CommandInfo& c = infos[i];
        if (c.group == CommandGroup::SOUND)
            continue;  // groups this build does not attach yet
        EXPECT_NE(t.rt.commands.get(c.number), nullptr) << c.name;
    }
}
