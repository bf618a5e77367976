// The module tests run with the system layer and the module VM started (the builtin modules read and linked,
// the runtime error types made) after the foundation has started and before it stops.
#include "modules/vm/module_link.h"

#include "foundation/io/system_process.h"

#include <gtest/gtest.h>

namespace {

class ModuleEnvironment : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(XoSInitialize() && XoScriptModulesInitialize()); }
    void TearDown() override {
        XoScriptModulesFinalize();
        XoSFinalize();
    }
};

const testing::Environment* const kModuleEnvironment =
    testing::AddGlobalTestEnvironment(new ModuleEnvironment);

} // namespace
