// Operator ids: the codes of the operator rows of the factor table, handed to the operator
// factory. Named after the operator each one makes.
#pragma once

#include <cstdint>

enum XoOperatorId : uint32_t {
    kXoOperatorIdGrouping = 1,            // "("
    kXoOperatorIdNot = 2,                 // "no", "not"
    kXoOperatorIdBitNot = 3,              // "bitnot"
    kXoOperatorIdPower = 4,               // "^"
    kXoOperatorIdThereIs = 5,             // "there"
    kXoOperatorIdTimes = 6,               // "*"
    kXoOperatorIdOver = 7,                // "/"
    kXoOperatorIdDiv = 8,                 // "div"
    kXoOperatorIdMod = 9,                 // "mod"
    kXoOperatorIdPlus = 10,               // "+"
    kXoOperatorIdMinus = 11,              // "-"
    kXoOperatorIdConcat = 12,             // "&"
    kXoOperatorIdConcatSpace = 13,        // "&&"
    kXoOperatorIdLessThan = 14,           // "<"
    kXoOperatorIdLessThanOrEqual = 15,    // "<=", the byte 0xB2
    kXoOperatorIdGreaterThanOrEqual = 16, // ">=", the byte 0xB3
    kXoOperatorIdGreaterThan = 17,        // ">"
    kXoOperatorIdContains = 18,           // "contains"
    kXoOperatorIdNotEqual = 19,           // "<>", the byte 0xAD
    kXoOperatorIdEqual = 20,              // "="
    kXoOperatorIdIs = 21,                 // "is"
    kXoOperatorIdBitAnd = 22,             // "bitand"
    kXoOperatorIdBitXor = 23,             // "bitxor"
    kXoOperatorIdBitOr = 24,              // "bitor"
    kXoOperatorIdAnd = 25,                // "and"
    kXoOperatorIdOr = 26,                 // "or"
    kXoOperatorIdWrap = 27,               // "wrap"
    kXoOperatorIdBeginsWith = 28,         // "begins"
    kXoOperatorIdEndsWith = 29,           // "ends"
};

inline constexpr uint32_t kXoOperatorIdFirst = kXoOperatorIdGrouping;
inline constexpr uint32_t kXoOperatorIdLast = kXoOperatorIdEndsWith;
