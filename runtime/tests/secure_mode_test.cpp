// Secure mode: each raising check adds its own error code at the script position, the plain
// tests only answer, and the mask only narrows.
#include "foundation/text/encoding.h"
#include "foundation/values/memory.h"
#include "runtime/secure_mode.h"
#include "script/parse/script_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SecureModeTest : public testing::Test {
  protected:
    // The mask and the error list are globals. Both are cleared before and after each test, so no
    // test sees a category or an error left by another.
    void SetUp() override {
        Xosecuremode = 0;
        Xoexecerrors.clear();
    }
    void TearDown() override {
        Xosecuremode = 0;
        Xoexecerrors.clear();
    }

    static std::string Errors() {
        char* text = nullptr;
        EXPECT_TRUE(XoStringConvertToUTF8String(Xoexecerrors.getText(), text));
        std::string errors(text);
        XoMemoryDeleteArray(text);
        return errors;
    }
};

struct RaisingCheck {
    // The two numbers are the script position; they come back in the error text in the same order
    // after the code, as in "679,12,5".
    bool (*check)(uint16_t, uint16_t);
    uint32_t category;
    uint16_t code;
};

// Reading and writing the registry are separate categories but share code 682, so a row is
// identified by its category and not by its code.
constexpr RaisingCheck kChecks[] = {
    {XoSecureModeCheckDisk, kXoSecureModeDisk, 679},
    {XoSecureModeCheckNetwork, kXoSecureModeNetwork, 680},
    {XoSecureModeCheckProcess, kXoSecureModeProcess, 681},
    {XoSecureModeCheckRegistryRead, kXoSecureModeRegistryRead, 682},
    {XoSecureModeCheckRegistryWrite, kXoSecureModeRegistryWrite, 682},
    {XoSecureModeCheckPrinting, kXoSecureModePrinting, 684},
    {XoSecureModeCheckPrivacy, kXoSecureModePrivacy, 685},
    {XoSecureModeCheckAppleScript, kXoSecureModeAppleScript, 696},
    {XoSecureModeCheckDoAlternate, kXoSecureModeDoAlternate, 697},
};

TEST_F(SecureModeTest, EveryCheckPassesWithTheMaskClear) {
    for (const RaisingCheck& c : kChecks)
        EXPECT_TRUE(c.check(3, 4));
    // A check that passes must leave no trace in the error list.
    EXPECT_EQ(Xoexecerrors.getCount(), 0);
    EXPECT_TRUE(XoSecureModeCanAccessDisk() && XoSecureModeCanAccessNetwork() && XoSecureModeCanPrint() &&
                XoSecureModeCanDoAlternate() && XoSecureModeCanUseExternals() &&
                XoSecureModeCanLoadExtensions() && XoSecureModeCanUseAppleScript());
}

TEST_F(SecureModeTest, EachCategoryRaisesItsCodeAlone) {
    for (const RaisingCheck& c : kChecks) {
        // Assigned directly, because XoSecureModeForbid only adds categories and the earlier ones
        // would pile up from row to row.
        Xosecuremode = c.category;
        Xoexecerrors.clear();
        EXPECT_FALSE(c.check(12, 5)) << c.code;
        // The whole text is compared, so a second error added by the same check would fail too.
        EXPECT_EQ(Errors(), std::to_string(c.code) + ",12,5") << c.code;
        for (const RaisingCheck& other : kChecks) {
            if (other.category != c.category) {
                EXPECT_TRUE(other.check(1, 1)) << c.code << " vs " << other.code;
            }
        }
    }
}

TEST_F(SecureModeTest, EveryCategoryForbiddenFailsEveryTest) {
    XoSecureModeForbid(kXoSecureModeAll);
    // 2047 is eleven set bits, two more than the table has rows.
    EXPECT_EQ(Xosecuremode, 2047u);
    for (const RaisingCheck& c : kChecks)
        EXPECT_FALSE(c.check(1, 1));
    // Each refused check adds one error of its own, nine in total; repeats of code 682 are not
    // merged.
    EXPECT_EQ(Xoexecerrors.getCount(), sizeof kChecks / sizeof kChecks[0]);
    // Joined with "or", so a single plain test that still answers yes fails the line.
    EXPECT_FALSE(XoSecureModeCanAccessDisk() || XoSecureModeCanAccessNetwork() || XoSecureModeCanPrint() ||
                 XoSecureModeCanDoAlternate() || XoSecureModeCanUseExternals() ||
                 XoSecureModeCanLoadExtensions() || XoSecureModeCanUseAppleScript());
}

TEST_F(SecureModeTest, ForbiddingOnlyNarrows) {
    XoSecureModeForbid(kXoSecureModeDisk);
    XoSecureModeForbid(kXoSecureModeNetwork);
    EXPECT_EQ(Xosecuremode, kXoSecureModeDisk | kXoSecureModeNetwork);
    // These bits all lie above the known categories. They are dropped, and the categories already
    // forbidden stay as they were.
    XoSecureModeForbid(0xFFFF0000u);
    EXPECT_EQ(Xosecuremode, kXoSecureModeDisk | kXoSecureModeNetwork);
}

} // namespace
