// The machine of the image tests that read files: a temporary machine of the test's own
// (runtime/tests/isolated_machine.h) with the system layer started, through which files are read.
#pragma once

#include "foundation/io/system_process.h"
#include "runtime/tests/isolated_machine.h"

#include <gtest/gtest.h>

class XoImageFilesTest : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        ASSERT_TRUE(XoSInitialize());
    }
    void TearDown() override {
        XoSFinalize();
        IsolatedMachine::TearDown();
    }
};
