// The script tests run with the script language's shared state started (the error lists and
// "the result") and the object model's (the deletion pool, the script lists), after the foundation has
// started and before it stops.
#include "objects/objects_lifecycle.h"
#include "script/interpreter/script_lifecycle.h"

#include <gtest/gtest.h>

namespace {

class ScriptEnvironment : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(XoScriptInitialize() && XoObjectsInitialize()); }
    void TearDown() override {
        XoObjectsFinalize();
        XoScriptFinalize();
    }
};

const testing::Environment* const kScriptEnvironment =
    testing::AddGlobalTestEnvironment(new ScriptEnvironment);

} // namespace
