// The script tests run with the script language's shared state started (the error lists and
// "the result"), after the foundation has started and before it stops.
#include "script/interpreter/script_lifecycle.h"

#include <gtest/gtest.h>

namespace {

class ScriptEnvironment : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(XoScriptInitialize()); }
    void TearDown() override { XoScriptFinalize(); }
};

const testing::Environment* const kScriptEnvironment =
    testing::AddGlobalTestEnvironment(new ScriptEnvironment);

} // namespace
