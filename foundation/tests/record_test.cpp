// Records: creation with field conformance, fetch and store, copies, the value-layer hooks,
// encoding to and decoding from arrays, and clean failure when memory runs out.
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/record.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Type = XoAutoRef<XoTypeInfo>;
using Record = XoAutoRef<XoRecord>;

std::string Text(XoStringRef string) {
    std::string text(XoStringGetLength(string), '\0');
    XoStringGetNativeChars(string, XoRangeMake(0, kXoRangeToEnd), text.data());
    return text;
}

// The message of the pending error, which is cleared; "<none>" when nothing is pending.
std::string TakeMessage() {
    // The text is copied out before the release, because the message string is reached through the
    // error. Catching hands over a reference, so the error has to be released here.
    XoErrorRef error;
    if (!XoErrorCatch(error)) return "<none>";
    std::string message = Text(XoErrorGetMessage(error));
    XoValueRelease(error);
    return message;
}

// A point record type {x: number, label: optional string}, reached through the named type
// "test.Point".
class RecordTest : public testing::Test {
  protected:
    // The steps build on each other: the optional type must exist before the field table can name
    // it, the record type before it can be bound. ASSERT stops at the first failure, so later
    // steps do not run on empty references.
    void SetUp() override {
        ASSERT_TRUE(XoOptionalTypeInfoCreate(kXoStringTypeInfo, optional_string.out()));
        // The order of this table is the order in which Make's values are matched to fields and in
        // which iteration returns them: x first, then label.
        const XoRecordTypeFieldInfo fields[] = {{XoNAME("x"), kXoNumberTypeInfo},
                                                {XoNAME("label"), optional_string.get()}};
        ASSERT_TRUE(XoRecordTypeInfoCreate(fields, 2, record_type.out()));
        ASSERT_TRUE(XoNamedTypeInfoCreate(XoNAME("test.Point"), point.out()));
        // Until this binding exists, creating a record through the name fails, as the unbound type
        // in CreationChecksEveryField shows.
        ASSERT_TRUE(XoNamedTypeInfoBind(point.get(), record_type.get()));
    }
    // SetUp binds the same name again for the next test, so the binding is undone here. The second
    // check means that a test must take every error it provokes, or it fails at this point.
    void TearDown() override {
        ASSERT_TRUE(XoNamedTypeInfoUnbind(point.get()));
        EXPECT_FALSE(XoErrorIsPending());
    }

    // Values are given in field order. A failed creation is reported as a non-fatal failure and
    // the returned reference is then empty.
    Record Make(std::vector<XoValueRef> values) {
        Record record;
        EXPECT_TRUE(XoRecordCreate(point.get(), values.data(), uint32_t(values.size()), record.out()));
        return record;
    }

    // Starting from nullptr gives a failed lookup a defined result. Callers compare the returned
    // value and do not release it.
    XoValueRef Fetch(XoRecordRef record, const char* field) {
        XoValueRef value = nullptr;
        EXPECT_TRUE(XoRecordFetchValue(record, XoNAME(field), value)) << field;
        return value;
    }

    // These are released after TearDown, in reverse order of declaration, so point goes before the
    // record type it was bound to, and that before the optional type it uses.
    Type optional_string, record_type, point;
};

TEST_F(RecordTest, CreationChecksEveryField) {
    // The label is kept in a variable because the checks compare references: the record must hand
    // back the very value it was given, not an equal one.
    XoStringRef label = XoSTR("origin");
    Record record = Make({kXoOne, label});
    EXPECT_FALSE(XoRecordIsMutable(record.get()));
    // The record reports the named type it was created with, not the record type that the name
    // resolves to.
    EXPECT_EQ(XoValueGetTypeInfo(record.get()), point.get());
    EXPECT_EQ(Fetch(record.get(), "X"), kXoOne); // field names match caselessly
    EXPECT_EQ(Fetch(record.get(), "label"), label);
    // An optional field takes the null value; values beyond the fields are not used.
    Record with_null = Make({kXoZero, kXoNull, kXoTrue});
    EXPECT_EQ(Fetch(with_null.get(), "label"), kXoNull);

    // The message is only a prefix of the expected error text, so a row can leave out an ending
    // that it does not want to fix.
    struct Row {
        std::vector<XoValueRef> values;
        const char* message;
    };
    // The rows fail at different fields. "abc" is refused at x; in the second row x accepts one,
    // but true is neither a string nor null, so label refuses it; the last two run out of values
    // after one field and after none.
    const Row rows[] = {
        {{XoSTR("abc"), label},
         "record field abc does not conform to target type <type: tarvish.lang.number>"},
        {{kXoOne, kXoTrue}, "record field true does not conform to target type <type: optional unnamed["},
        {{kXoOne}, "record does not conform to target type: not enough fields"},
        {{}, "record does not conform to target type: not enough fields"},
    };
    for (const Row& row : rows) {
        Record failed;
        EXPECT_FALSE(
            XoRecordCreate(point.get(), row.values.data(), uint32_t(row.values.size()), failed.out()));
        // A failed creation must leave the output empty, so there is nothing for the caller to
        // release.
        EXPECT_FALSE(failed);
        EXPECT_EQ(TakeMessage().substr(0, strlen(row.message)), row.message);
    }

    // An unbound record type fails with the resolution error.
    Type unbound;
    // The name is created but never bound. Both values would suit the point type, so the failure
    // comes from the type and not from the values.
    ASSERT_TRUE(XoNamedTypeInfoCreate(XoNAME("test.UnboundRecord"), unbound.out()));
    XoValueRef values[] = {kXoOne, kXoNull};
    Record failed;
    EXPECT_FALSE(XoRecordCreate(unbound.get(), values, 2, failed.out()));
    EXPECT_EQ(TakeMessage(), "Can't resolve typeinfo: not bound");
}

TEST_F(RecordTest, StoreReplacesConformingValues) {
    Record record;
    ASSERT_TRUE(XoRecordCreateMutable(point.get(), record.out()));
    EXPECT_TRUE(XoRecordIsMutable(record.get()));
    // A new mutable record starts with null in its fields, even in x, whose type is not optional.
    // Conformance is checked when a value is stored.
    EXPECT_EQ(Fetch(record.get(), "x"), kXoNull);

    XoNumberRef seven;
    ASSERT_TRUE(XoNumberCreateWithInteger(7, seven));
    // The count is compared with this starting value and not with a fixed number, so the test does
    // not depend on who else holds the number.
    uint32_t references = XoValueGetRetainCount(seven);
    ASSERT_TRUE(XoRecordStoreValue(record.get(), XoNAME("x"), seven));
    EXPECT_EQ(XoValueGetRetainCount(seven), references + 1);
    ASSERT_TRUE(XoRecordStoreValue(record.get(), XoNAME("X"), kXoOne));
    EXPECT_EQ(XoValueGetRetainCount(seven), references); // the old value is released
    XoValueRelease(seven);
    EXPECT_EQ(Fetch(record.get(), "x"), kXoOne);

    // A value that does not conform fails with a generic error without a reason.
    EXPECT_FALSE(XoRecordStoreValue(record.get(), XoNAME("x"), XoSTR("seven")));
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Fetch(record.get(), "x"), kXoOne);
    // An unknown field fails without a pending error.
    EXPECT_FALSE(XoRecordStoreValue(record.get(), XoNAME("y"), kXoOne));
    EXPECT_FALSE(XoErrorIsPending());
    // The value is preset to something the record does not hold, to show that a failed fetch
    // leaves the output untouched.
    XoValueRef value = kXoTrue;
    EXPECT_FALSE(XoRecordFetchValue(record.get(), XoNAME("y"), value));
    EXPECT_EQ(value, kXoTrue);
    EXPECT_FALSE(XoErrorIsPending());

    // Fields in type order.
    uintptr_t position = 0;
    XoNameRef field;
    std::vector<std::pair<XoNameRef, XoValueRef>> fields;
    // Iteration starts at position 0, advances the position itself and returns false once the
    // fields are used up.
    while (XoRecordIterate(record.get(), position, field, value))
        fields.emplace_back(field, value);
    EXPECT_EQ(fields, (std::vector<std::pair<XoNameRef, XoValueRef>>{{XoNAME("x"), kXoOne},
                                                                     {XoNAME("label"), kXoNull}}));
}

TEST_F(RecordTest, InternedRecordsCannotChange) {
    Record record = Make({kXoOne, kXoNull});
    XoValueRef unique;
    ASSERT_TRUE(XoValueInter(record.get(), unique));
    // Interning returns a reference of its own, which this wrapper takes over, while record keeps
    // the one it already had.
    Record interned(static_cast<XoRecordRef>(unique));
    // No equal value was interned before, so the record itself becomes the shared one.
    EXPECT_EQ(interned.get(), record.get());
    // Changing it would leave the uniquing table's entry under a stale hash.
    EXPECT_FALSE(XoRecordStoreValue(interned.get(), XoNAME("x"), kXoZero));
    // Unlike a store to an unknown field, this refusal must leave an error pending; its wording is
    // left open.
    EXPECT_NE(TakeMessage(), "<none>");
    EXPECT_EQ(Fetch(interned.get(), "x"), kXoOne);
    // An equal record made later finds the entry.
    Record twin = Make({kXoOne, kXoNull});
    ASSERT_TRUE(XoValueInter(twin.get(), unique));
    EXPECT_EQ(unique, record.get());
    // This time the reference from interning sits in a plain variable, so it is released by hand.
    XoValueRelease(unique);
}

TEST_F(RecordTest, CopiesAndValueHooks) {
    Record immutable = Make({kXoOne, kXoNull});
    Record copy;
    ASSERT_TRUE(XoRecordCopy(immutable.get(), copy.out()));
    // Copying an immutable record only shares it, as neither holder can change it.
    EXPECT_EQ(copy.get(), immutable.get());

    Record mutable_copy;
    ASSERT_TRUE(XoRecordMutableCopy(immutable.get(), mutable_copy.out()));
    EXPECT_NE(mutable_copy.get(), immutable.get());
    EXPECT_TRUE(XoRecordIsMutable(mutable_copy.get()));
    EXPECT_TRUE(XoValueIsEqualTo(mutable_copy.get(), immutable.get()));
    // Mutability plays no part in equality or hash; only the type and the field values count.
    EXPECT_EQ(XoValueHash(mutable_copy.get()), XoValueHash(immutable.get()));
    ASSERT_TRUE(XoRecordStoreValue(mutable_copy.get(), XoNAME("x"), kXoZero));
    EXPECT_FALSE(XoValueIsEqualTo(mutable_copy.get(), immutable.get()));
    EXPECT_EQ(Fetch(immutable.get(), "x"), kXoOne);

    // A mutable record copies to a new immutable one, or freezes in place when the caller
    // holds its only reference.
    ASSERT_TRUE(XoRecordCopy(mutable_copy.get(), copy.out()));
    EXPECT_NE(copy.get(), mutable_copy.get());
    EXPECT_FALSE(XoRecordIsMutable(copy.get()));
    // The extra reference gives the record two holders. Freezing it in place would change it under
    // mutable_copy, so the call has to return another record while using up the reference passed
    // in.
    XoRecordRef shared = XoValueRetainAs(mutable_copy.get());
    XoRecordRef frozen;
    ASSERT_TRUE(XoRecordCopyAndRelease(shared, frozen));
    EXPECT_NE(frozen, mutable_copy.get());
    XoValueRelease(frozen);
    // Taking the pointer out of the wrapper leaves a single reference, which the call may reuse.
    // It comes back as frozen, so one release is enough for both names.
    XoRecordRef only = mutable_copy.take();
    ASSERT_TRUE(XoRecordCopyAndRelease(only, frozen));
    EXPECT_EQ(frozen, only);
    EXPECT_FALSE(XoRecordIsMutable(frozen));
    XoValueRelease(frozen);

    // Equality needs the very same type info: the unnamed record type is another type.
    XoValueRef values[] = {kXoOne, kXoNull};
    Record unnamed;
    // The fields and values match those of the immutable record, which leaves the type info as the
    // only difference.
    ASSERT_TRUE(XoRecordCreate(record_type.get(), values, 2, unnamed.out()));
    EXPECT_FALSE(XoValueIsEqualTo(unnamed.get(), immutable.get()));

    // A record has no description, and describing it raises nothing.
    XoStringRef description;
    // A false return here does not imply a pending error, so callers must not rely on one.
    EXPECT_FALSE(XoValueCopyDescription(immutable.get(), description));
    EXPECT_FALSE(XoErrorIsPending());
}

TEST_F(RecordTest, ArrayEncodingRoundTrip) {
    XoStringRef label = XoSTR("corner");
    Record record = Make({kXoMinusOne, label});
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoRecordEncodeAsArray(record.get(), array.out()));
    EXPECT_FALSE(XoArrayIsMutable(array.get()));
    // The array holds one entry per field, keyed by the field's name.
    EXPECT_EQ(XoArrayGetCount(array.get()), 2u);
    XoValueRef value;
    ASSERT_TRUE(XoArrayFetchValue(array.get(), true, XoNAME("x"), value));
    EXPECT_EQ(value, kXoMinusOne);
    ASSERT_TRUE(XoArrayFetchValue(array.get(), true, XoNAME("label"), value));
    EXPECT_EQ(value, label);

    Record decoded;
    ASSERT_TRUE(XoRecordDecodeFromArray(array.get(), point.get(), decoded.out()));
    EXPECT_FALSE(XoRecordIsMutable(decoded.get()));
    EXPECT_TRUE(XoValueIsEqualTo(decoded.get(), record.get()));

    // Keys are matched caselessly; a missing field fails quietly, a wrong one with an error.
    struct Row {
        std::vector<std::pair<const char*, XoValueRef>> entries;
        bool decodes;
        const char* message;
    };
    // In the last row both keys are present, but x holds a string where a number is required. It
    // fails with an error whose message is empty, like a store of a value that does not conform.
    const Row rows[] = {
        {{{"X", kXoOne}, {"LABEL", kXoNull}}, true, "<none>"},
        {{{"x", kXoOne}}, false, "<none>"},
        {{{"x", label}, {"label", label}}, false, ""},
    };
    for (const Row& row : rows) {
        XoAutoRef<XoArray> source;
        ASSERT_TRUE(XoArrayCreateMutable(source.out()));
        for (const auto& [key, entry] : row.entries)
            ASSERT_TRUE(XoArrayStoreValue(source.get(), true, XoNAME(key), entry));
        Record result;
        EXPECT_EQ(XoRecordDecodeFromArray(source.get(), point.get(), result.out()), row.decodes);
        EXPECT_EQ(TakeMessage(), row.message);
        if (row.decodes) {
            // Every row that decodes must therefore give x the value one.
            EXPECT_EQ(Fetch(result.get(), "x"), kXoOne);
        }
    }
}

#ifdef TARVISH_FAULT_INJECTION
// Each operation is repeated with the memory failure placed a little later every time, until it
// gets through. Each failed round must report an error, and the successful one must leave none.
TEST_F(RecordTest, OperationsFailCleanly) {
    Record source = Make({kXoOne, XoSTR("faults")});
    XoAutoRef<XoArray> encoded;
    ASSERT_TRUE(XoRecordEncodeAsArray(source.get(), encoded.out()));
    XoValueRef values[] = {kXoOne, kXoNull};
    // Results are held by local wrappers, so whatever an attempt creates is released before the
    // next one starts.
    const std::function<bool()> operations[] = {
        [&] {
            Record r;
            return XoRecordCreate(point.get(), values, 2, r.out());
        },
        [&] {
            Record r;
            return XoRecordCreateMutable(point.get(), r.out());
        },
        [&] {
            Record r;
            return XoRecordMutableCopy(source.get(), r.out());
        },
        [&] {
            XoAutoRef<XoArray> a;
            return XoRecordEncodeAsArray(source.get(), a.out());
        },
        [&] {
            Record r;
            return XoRecordDecodeFromArray(encoded.get(), point.get(), r.out());
        },
    };
    for (const auto& operation : operations) {
        for (long n = 0;; ++n) {
            // The limit turns an operation that fails forever into a test failure instead of an
            // endless loop.
            ASSERT_LT(n, 100) << "the operation never succeeded";
            XoMemoryFailAfter(n);
            bool succeeded = operation();
            // The failure is switched off before the error is read, so that the checks themselves
            // run with normal memory.
            XoMemoryFailAfter(-1);
            std::string message = TakeMessage();
            if (succeeded) {
                EXPECT_EQ(message, "<none>");
                break;
            }
            EXPECT_NE(message, "<none>") << "failure " << n;
        }
    }
    // The source was read by the copy and encode attempts, including the failed ones, and must
    // still equal a freshly made record.
    EXPECT_TRUE(XoValueIsEqualTo(source.get(), Make({kXoOne, XoSTR("faults")}).get()));
}
#endif

} // namespace
