"""The standard modules' handler tables, read by generate_modules.py."""

N = "Number"
S = "String"
L = "List"
D = "Data"
A = "Array"
B = "CBool"
I = "TvSInt"
U = "TvUInt"
R = "Float64"
OA = "optional any"
IT = "inout optional Pointer Iterator"


def define_all(module, call_into_local, FOREIGN, BUILTIN):
    # --- arithmetic (shims 460-519) ---
    m = module("arithmetic", first_shim=460)
    kinds = [("Integer", I), ("Real", R), ("Number", N)]
    for verb, word, shape in [("Add", "To", "vt"), ("Subtract", "From", "vt"), ("Multiply", "By", "tv"),
                              ("Divide", "By", "tv")]:
        for kind, t in kinds:
            sig = "in %s Value, inout %s Target" % (t, t) if shape == "vt" else "inout %s Target, in %s Value" % (t, t)
            m.fh("XoArithmeticExec%s%s%s%s" % (verb, kind, word, kind), sig)
    for op in ["Plus", "Minus"]:
        for kind, t in kinds:
            m.fh("XoArithmeticEval%s%s" % (op, kind), "in %s Operand, out %s Value" % (t, t))
    for op in ["Plus", "Minus", "Times", "Over", "Mod", "Wrap"]:
        for kind, t in kinds:
            m.fh("XoArithmeticEval%s%s%s" % (kind, op, kind), "in %s Left, in %s Right, out %s Value" % (t, t, t))
    for op in ["IsGreaterThan", "IsGreaterThanOrEqualTo", "IsLessThan", "IsLessThanOrEqualTo"]:
        for kind, t in kinds:
            m.fh("XoArithmeticEval%s%s%s" % (kind, op, kind), "in %s Left, in %s Right, out CBool Value" % (t, t))
    for op in ["EqualTo", "NotEqualTo"]:
        for kind, t in kinds:
            m.fh("XoArithmeticEval%s%s" % (op, kind), "in %s Left, in %s Right, out CBool Value" % (t, t))
    m.fh("XoArithmeticEvalNumberFormattedAsString", "in Number Operand, out String Value")
    m.fh("XoArithmeticEvalStringParsedAsNumber", "in String Operand, out optional Number Value")
    m.fh("XoArithmeticExecFormatNumberAsString", "in Number Operand", "String")
    m.fh("XoArithmeticExecParseStringAsNumber", "in String Operand", "optional Number")
    m.fh("XoArithmeticEvalListOfStringParsedAsListOfNumber", "in List Operand, out List Value")
    m.fh("XoArithmeticExecParseListOfStringAsListOfNumber", "in List Operand", "List")
    for syntax, handler in [
            ("AddNumberTo", "XoArithmeticExecAddNumberToNumber"),
            ("SubtractNumberFrom", "XoArithmeticExecSubtractNumberFromNumber"),
            ("MultiplyNumberBy", "XoArithmeticExecMultiplyNumberByNumber"),
            ("DivideNumberBy", "XoArithmeticExecDivideNumberByNumber"),
            ("PlusUnaryOperator", "XoArithmeticEvalPlusNumber"), ("MinusUnaryOperator", "XoArithmeticEvalMinusNumber"),
            ("PlusOperator", "XoArithmeticEvalNumberPlusNumber"), ("MinusOperator", "XoArithmeticEvalNumberMinusNumber"),
            ("TimesOperator", "XoArithmeticEvalNumberTimesNumber"), ("OverOperator", "XoArithmeticEvalNumberOverNumber"),
            ("ModOperator", "XoArithmeticEvalNumberModNumber"), ("WrapOperator", "XoArithmeticEvalNumberWrapNumber"),
            ("NumberIsGreaterThanNumber", "XoArithmeticEvalNumberIsGreaterThanNumber"),
            ("NumberIsGreaterThanOrEqualToNumber", "XoArithmeticEvalNumberIsGreaterThanOrEqualToNumber"),
            ("NumberIsLessThanNumber", "XoArithmeticEvalNumberIsLessThanNumber"),
            ("NumberIsLessThanOrEqualToNumber", "XoArithmeticEvalNumberIsLessThanOrEqualToNumber"),
            ("NumberIsEqualToNumber", "XoArithmeticEvalEqualToNumber"),
            ("NumberIsNumber", "XoArithmeticEvalEqualToNumber"),
            ("NumberIsNotNumber", "XoArithmeticEvalNotEqualToNumber"),
            ("NumberFormattedAsString", "XoArithmeticEvalNumberFormattedAsString"),
            ("FormatNumberAsString", "XoArithmeticExecFormatNumberAsString"),
            ("StringParsedAsNumber", "XoArithmeticEvalStringParsedAsNumber"),
            ("ParseStringAsNumber", "XoArithmeticExecParseStringAsNumber"),
            ("ListOfStringParsedAsListOfNumber", "XoArithmeticEvalListOfStringParsedAsListOfNumber"),
            ("ParseListOfStringAsListOfNumber", "XoArithmeticExecParseListOfStringAsListOfNumber")]:
        m.syntax.append((syntax, [handler]))

    # --- math (shims 712-753) ---
    m = module("math", first_shim=712)
    unary = lambda t: "in %s Operand, out %s Value" % (t, t)
    binary = lambda t: "in %s Left, in %s Right, out %s Value" % (t, t, t)
    m.fh("XoMathEvalRealToPowerOfReal", binary(R))
    m.fh("XoMathEvalNumberToPowerOfNumber", binary(N))
    for name in ["Base10Log", "NaturalLog", "Exp", "Sin", "Cos", "Tan", "Asin", "Acos", "Atan"]:
        m.fh("XoMathEval%sReal" % name, unary(R))
        m.fh("XoMathEval%sNumber" % name, unary(N))
    m.fh("XoMathEvalAtan2Real", "in Float64 Y, in Float64 X, out Float64 Value")
    m.fh("XoMathEvalAtan2Number", "in Number Y, in Number X, out Number Value")
    for name in ["Abs", "Trunc"]:
        m.fh("XoMathEval%sInteger" % name, unary(I))
        m.fh("XoMathEval%sReal" % name, unary(R))
        m.fh("XoMathEval%sNumber" % name, unary(N))
    m.fh("XoMathEvalMinInteger", binary(I))
    m.fh("XoMathEvalMinReal", binary(R))
    m.fh("XoMathEvalMinNumber", binary(N))
    m.fh("XoMathEvalMinList", "in List Operand, out Number Value")
    m.fh("XoMathEvalMaxList", "in List Operand, out Number Value")
    m.fh("XoMathEvalMaxInteger", binary(I))
    m.fh("XoMathEvalMaxReal", binary(R))
    m.fh("XoMathEvalMaxNumber", binary(N))
    m.fh("XoMathEvalRandomReal", "out Float64 Value")
    m.fh("XoMathEvalSqrtReal", unary(R))
    m.fh("XoMathEvalSqrtNumber", unary(N))
    m.fh("XoMathEvalConvertBase",
         "in String Source, in TvSInt SourceBase, in TvSInt DestinationBase, out String Value")
    m.fh("XoMathEvalConvertToBase10", "in String Source, in TvSInt SourceBase, out TvSInt Value")
    m.fh("XoMathEvalConvertFromBase10", "in TvSInt Value, in TvSInt DestinationBase, out String Result")
    for name, target in [("Sin", "Sin"), ("Cos", "Cos"), ("Tan", "Tan"), ("Asin", "Asin"), ("Acos", "Acos"),
                         ("Atan", "Atan"), ("log10", "Base10Log"), ("Ln", "NaturalLog"), ("Exp", "Exp"),
                         ("Sqrt", "Sqrt")]:
        m.code.append((name, "in Number pOperand", "Number", ["Number", OA],
                       call_into_local("XoMathEval%sNumber" % target, "in Number pOperand", "Number")))
    for name, target in [("atan2", "XoMathEvalAtan2Number"), ("Min", "XoMathEvalMinNumber"),
                         ("Max", "XoMathEvalMaxNumber")]:
        m.code.append((name, "in Number pLeft, in Number pRight", "Number", ["Number", OA],
                       call_into_local(target, "in Number pLeft, in Number pRight", "Number")))
    for syntax, handler in [
            ("PowOperator", "XoMathEvalNumberToPowerOfNumber"), ("Base10LogOperator", "XoMathEvalBase10LogNumber"),
            ("BaseELogOperator", "XoMathEvalNaturalLogNumber"), ("ExpOperator", "XoMathEvalExpNumber"),
            ("SinOperator", "XoMathEvalSinNumber"), ("CosOperator", "XoMathEvalCosNumber"),
            ("TanOperator", "XoMathEvalTanNumber"), ("ArctanOperator", "XoMathEvalAtanNumber"),
            ("BinaryArctanOperator", "XoMathEvalAtan2Number"), ("ArcsinOperator", "XoMathEvalAsinNumber"),
            ("ArccosOperator", "XoMathEvalAcosNumber"), ("SquareRootOperator", "XoMathEvalSqrtNumber"),
            ("AbsOperator", "XoMathEvalAbsNumber"), ("TruncOperator", "XoMathEvalTruncNumber"),
            ("MinOperator", "XoMathEvalMinNumber"), ("MaxOperator", "XoMathEvalMaxNumber"),
            ("MinListOperator", "XoMathEvalMinList"), ("MaxListOperator", "XoMathEvalMaxList"),
            ("RandomNumber", "XoMathEvalRandomReal"), ("BaseConvertFrom", "XoMathEvalConvertToBase10"),
            ("BaseConvertTo", "XoMathEvalConvertFromBase10"), ("BaseConvert", "XoMathEvalConvertBase")]:
        m.syntax.append((syntax, [handler]))

    # --- math foundation (shims 754-762) ---
    m = module("mathfoundation", first_shim=754)
    m.fh("XoMathFoundationExecRoundRealToNearest", "inout Float64 Target")
    m.fh("XoMathFoundationExecRoundNumberToNearest", "inout Number Target")
    m.fh("XoMathFoundationEvalRoundedRealToNearest", unary(R))
    m.fh("XoMathFoundationEvalRoundedNumberToNearest", unary(N))
    m.fh("XoMathFoundationEvalFloorReal", unary(R))
    m.fh("XoMathFoundationEvalFloorNumber", unary(N))
    m.fh("XoMathFoundationEvalCeilingReal", unary(R))
    m.fh("XoMathFoundationEvalCeilingNumber", unary(N))
    m.fh("XoMathFoundationEvalPi", "out Float64 Value")
    for syntax, handler in [("PiConstant", "XoMathFoundationEvalPi"),
                            ("RoundToNearest", "XoMathFoundationExecRoundNumberToNearest"),
                            ("RoundedToNearest", "XoMathFoundationEvalRoundedNumberToNearest"),
                            ("FloorOperator", "XoMathFoundationEvalFloorNumber"),
                            ("CeilOperator", "XoMathFoundationEvalCeilingNumber")]:
        m.syntax.append((syntax, [handler]))

    # --- bitwise (shims 540-545) ---
    m = module("bitwise", first_shim=540)
    m.fh("XoBitwiseEvalBitwiseAnd", binary(I))
    m.fh("XoBitwiseEvalBitwiseOr", binary(I))
    m.fh("XoBitwiseEvalBitwiseNot", unary(I))
    m.fh("XoBitwiseEvalBitwiseXor", binary(I))
    m.fh("XoBitwiseEvalBitwiseShiftLeft", "in TvSInt Target, in TvUInt Shift, out TvSInt Value")
    m.fh("XoBitwiseEvalBitwiseShiftRight", "in TvSInt Target, in TvUInt Shift, out TvSInt Value")
    for word in ["And", "Or", "Xor", "Not", "ShiftLeft", "ShiftRight"]:
        m.syntax.append(("Bitwise" + word, ["XoBitwiseEvalBitwise" + word]))

    # --- logic (shims 705-711) ---
    m = module("logic", first_shim=705)
    m.fh("XoLogicEvalNot", "in CBool Operand, out CBool Value")
    m.fh("XoLogicEvalIsEqualTo", "in CBool Left, in CBool Right, out CBool Value")
    m.fh("XoLogicEvalIsNotEqualTo", "in CBool Left, in CBool Right, out CBool Value")
    m.fh("XoLogicEvalBoolFormattedAsString", "in CBool Operand, out String Value")
    m.fh("XoLogicEvalStringParsedAsBool", "in String Operand, out optional Boolean Value")
    m.fh("XoLogicExecFormatBoolAsString", "in CBool Operand", "String")
    m.fh("XoLogicExecParseStringAsBool", "in String Operand", "optional Boolean")
    for syntax, handler in [("LogicNot", "XoLogicEvalNot"), ("BooleanIsEqualToBoolean", "XoLogicEvalIsEqualTo"),
                            ("BooleanIsNotEqualToBoolean", "XoLogicEvalIsNotEqualTo"),
                            ("BooleanFormattedAsString", "XoLogicEvalBoolFormattedAsString"),
                            ("FormatBooleanAsString", "XoLogicExecFormatBoolAsString"),
                            ("StringParsedAsBoolean", "XoLogicEvalStringParsedAsBool"),
                            ("ParseStringAsBoolean", "XoLogicExecParseStringAsBool")]:
        m.syntax.append((syntax, [handler]))

    # --- foreign (shims 8-13 of the builtin module and 624-653) ---
    m = module("foreign", deps=())
    for name, binding in [("Bool", 8), ("UInt8", 624), ("SInt8", 625), ("UInt16", 626), ("SInt16", 627),
                          ("UInt32", 628), ("SInt32", 629), ("UInt64", 630), ("SInt64", 631), ("Float32", 11),
                          ("Float64", 12), ("Pointer", 13), ("UIntSize", 632), ("SIntSize", 633),
                          ("UIntPtr", 634), ("SIntPtr", 635), ("NaturalUInt", 636), ("NaturalSInt", 637),
                          ("NaturalFloat", 638), ("CBool", 639), ("CChar", 640), ("CUChar", 641), ("CSChar", 642),
                          ("CUShort", 643), ("CSShort", 644), ("CUInt", 645), ("CSInt", 646), ("CULong", 647),
                          ("CSLong", 648), ("CULongLong", 649), ("CSLongLong", 650), ("TvSInt", 9), ("TvUInt", 10),
                          ("ZStringNative", 651), ("ZStringUTF16", 652), ("ZStringUTF8", 653)]:
        m.types.append((name, str(binding)))
    for name, target in [("Int8", "SInt8"), ("Int16", "SInt16"), ("Int32", "SInt32"), ("Int64", "SInt64"),
                         ("IntSize", "SIntSize"), ("IntPtr", "SIntPtr"), ("CShort", "CSShort"), ("CInt", "CSInt"),
                         ("CLong", "CSLong"), ("CLongLong", "CSLongLong"), ("CFloat", "Float32"),
                         ("CDouble", "Float64"), ("TvInt", "TvSInt"), ("TvIndex", "TvSInt"), ("TvUIndex", "TvUInt")]:
        m.aliases.append((name, target))

    # --- list (shims 662-704) ---
    m = module("list", first_shim=662)
    for name, signature, returns, syntax in [
            ("XoListEvalHeadOf", "in List Target, out optional any Value", None, "HeadOfList"),
            ("XoListEvalTailOf", "in List Target, out optional any Value", None, "TailOfList"),
            ("XoListExecPushSingleElementOnto", "in optional any Value, in CBool IsFront, inout List Target", None,
             "PushOntoList"),
            ("XoListExecPopElement", "in CBool IsFront, inout List Source", "optional any", "PopList"),
            ("XoListEvalNumberOfElementsIn", "in List Target, out TvUInt Count", None, "CountElementsOfList"),
            ("XoListEvalIsAmongTheElementsOf", "in optional any Needle, in List Target, out CBool Result", None,
             "ElementIsInList"),
            ("XoListEvalContainsElements", "in List Target, in List Needle, out CBool Result", None,
             "ListContainsElements"),
            ("XoListEvalBeginsWith", "in List Target, in List Needle, out CBool Result", None, "ListBeginsWithList"),
            ("XoListEvalEndsWith", "in List Target, in List Needle, out CBool Result", None, "ListEndsWithList"),
            ("XoListEvalIsEqualTo", "in List Target, in List Needle, out CBool Result", None, "ListIsList"),
            ("XoListEvalIsNotEqualTo", "in List Target, in List Needle, out CBool Result", None, "ListIsNotList"),
            ("XoListFetchElementOf", "in TvSInt Index, in List Target, out optional any Value", None, None),
            ("XoListStoreElementOf", "in optional any Value, in TvSInt Index, inout List Target", None, None),
            ("XoListFetchElementRangeOf", "in TvSInt Start, in TvSInt Finish, in List Target, out List Value", None,
             None),
            ("XoListStoreElementRangeOf",
             "in optional any Value, in TvSInt Start, in TvSInt Finish, inout List Target", None, None),
            ("XoListFetchIndexOf", "in List Target, in TvSInt Index, out optional any Value", None, None),
            ("XoListStoreIndexOf", "in optional any Value, inout List Target, in TvSInt Index", None, None),
            ("XoListStoreBeforeElementOf", "in optional any Value, in TvSInt Index, inout List Target", None, None),
            ("XoListStoreAfterElementOf", "in optional any Value, in TvSInt Index, inout List Target", None, None),
            ("XoListSpliceIntoElementRangeOf", "in List Source, in TvSInt Start, in TvSInt Finish, inout List Target",
             None, "SpliceIntoRangeOfList"),
            ("XoListSpliceIntoElementOf", "in List Source, in TvSInt Index, inout List Target", None,
             "SpliceIntoElementOfList"),
            ("XoListSpliceBeforeElementOf", "in List Source, in TvSInt Index, inout List Target", None,
             "SpliceBeforeElementOfList"),
            ("XoListSpliceAfterElementOf", "in List Source, in TvSInt Index, inout List Target", None,
             "SpliceAfterElementOfList"),
            ("XoListSpliceBefore", "in List Source, inout List Target", None, None),
            ("XoListSpliceAfter", "in List Source, inout List Target", None, None),
            ("XoListEvalEmpty", "out List Value", None, "EmptyList"),
            ("XoListRepeatForEachElement", IT + ", out optional any Iterand, in List Container", "CBool",
             "RepeatForEachElementInList"),
            ("XoListFetchFirstElementOf", "in List Target, out optional any Value", None, None),
            ("XoListStoreFirstElementOf", "in optional any Value, inout List Target", None, None),
            ("XoListFetchLastElementOf", "in List Target, out optional any Value", None, None),
            ("XoListStoreLastElementOf", "in optional any Value, inout List Target", None, None),
            ("XoListExecDeleteElementOf", "in TvSInt Index, inout List Target", None, "DeleteSingletonElementOf"),
            ("XoListExecDeleteElementRangeOf", "in TvSInt Start, in TvSInt Finish, inout List Target", None,
             "DeleteRangeElementOf"),
            ("XoListExecDeleteFirstElementOf", "inout List Target", None, "DeleteFirstElementOf"),
            ("XoListExecDeleteLastElementOf", "inout List Target", None, "DeleteLastElementOf"),
            ("XoListEvalIndexOfElement", "in CBool IsLast, in optional any Needle, in List Haystack, out TvUInt Index",
             None, "ListIndex"),
            ("XoListEvalIndexOfElementAfter",
             "in CBool IsLast, in optional any Needle, in TvSInt After, in List Haystack, out TvUInt Index", None,
             "ListIndexAfter"),
            ("XoListEvalIndexOfElementBefore",
             "in CBool IsLast, in optional any Needle, in TvSInt Before, in List Haystack, out TvUInt Index", None,
             "ListIndexBefore"),
            ("XoListEvalOffsetOfList", "in CBool IsLast, in List Needle, in List Haystack, out TvUInt Index", None,
             "ListOffset"),
            ("XoListEvalOffsetOfListAfter",
             "in CBool IsLast, in List Needle, in TvSInt After, in List Haystack, out TvUInt Index", None,
             "ListOffsetAfter"),
            ("XoListEvalOffsetOfListBefore",
             "in CBool IsLast, in List Needle, in TvSInt Before, in List Haystack, out TvUInt Index", None,
             "ListOffsetBefore"),
            ("XoListEvalConcatenate", "in List Left, in List Right, out List Result", None, "ConcatenateLists"),
            ("XoListExecReverseElementsOf", "inout List Target", None, "ReverseElementsOfList")]:
        m.fh(name, signature, returns)
        if syntax:
            m.syntax.append((syntax, [name]))
    for syntax, handlers in [("SingletonElementOfList", ["XoListFetchElementOf", "XoListStoreElementOf"]),
                             ("IndexedElementOfList", ["XoListFetchIndexOf", "XoListStoreIndexOf"]),
                             ("RangeElementsOfList", ["XoListFetchElementRangeOf", "XoListStoreElementRangeOf"]),
                             ("FirstElementOf", ["XoListFetchFirstElementOf", "XoListStoreFirstElementOf"]),
                             ("LastElementOf", ["XoListFetchLastElementOf", "XoListStoreLastElementOf"])]:
        m.syntax.append((syntax, handlers))

    # --- array (shims 520-530) ---
    m = module("array", first_shim=520)
    m.fh("XoArrayEvalKeysOf", "in Array Target, out List Value")
    m.fh("XoArrayEvalElementsOf", "in Array Target, out List Value")
    m.fh("XoArrayEvalIsAmongTheKeysOfCaseless", "in String Needle, in CBool IsNot, in Array Target, out CBool Result")
    m.fh("XoArrayEvalIsAmongTheElementsOf",
         "in optional any Needle, in CBool IsNot, in Array Target, out CBool Result")
    m.fh("XoArrayEvalNumberOfElementsIn", "in Array Target, out TvUInt Count")
    m.fh("XoArrayFetchElementOfCaseless", "in Array Target, in String Key, out optional any Value")
    m.fh("XoArrayStoreElementOfCaseless", "in optional any Value, inout Array Target, in String Key")
    m.fh("XoArrayEvalEmpty", "out Array Value")
    m.fh("XoArrayRepeatForEachElement", IT + ", out optional any Iterand, in Array Container", "CBool")
    m.fh("XoArrayRepeatForEachKey", IT + ", out String Iterand, in Array Container", "CBool")
    m.fh("XoArrayDeleteElementOfCaseless", "inout Array Target, in String Key")
    for syntax, handlers in [("KeysOfArray", ["XoArrayEvalKeysOf"]), ("ElementsOfArray", ["XoArrayEvalElementsOf"]),
                             ("CountElementsOfArray", ["XoArrayEvalNumberOfElementsIn"]),
                             ("AmongKeysOfArray", ["XoArrayEvalIsAmongTheKeysOfCaseless"]),
                             ("AmongElementsOfArray", ["XoArrayEvalIsAmongTheElementsOf"]),
                             ("SingletonElementOfArray",
                              ["XoArrayFetchElementOfCaseless", "XoArrayStoreElementOfCaseless"]),
                             ("DeleteElementOfArray", ["XoArrayDeleteElementOfCaseless"]),
                             ("EmptyArray", ["XoArrayEvalEmpty"]),
                             ("RepeatForEachElementInArray", ["XoArrayRepeatForEachElement"]),
                             ("RepeatForEachKey", ["XoArrayRepeatForEachKey"])]:
        m.syntax.append((syntax, handlers))

    # --- sort (shims 763-773) ---
    m = module("sort", deps=(BUILTIN,), first_shim=763)
    m.handler_types.append(("SortCompare", "in any pLeft, in any pRight", "Number"))
    for name in ["Ascending", "Descending", "AscendingText", "AscendingBinary", "AscendingNumeric",
                 "AscendingDateTime", "DescendingText", "DescendingBinary", "DescendingNumeric", "DescendingDateTime"]:
        m.fh("XoSortExecSortList" + name, "inout List Target")
    m.fh("XoSortExecSortListUsingHandler", "inout List Target, in SortCompare Handler")
    for name in ["Ascending", "Descending", "AscendingText", "DescendingText", "AscendingBinary",
                 "DescendingBinary", "AscendingNumeric", "DescendingNumeric", "AscendingDateTime",
                 "DescendingDateTime", "UsingHandler"]:
        m.syntax.append(("SortList" + name, ["XoSortExecSortList" + name]))

    # --- string (shims 778-788, and 531 shared with the assertion module) ---
    m = module("string", first_shim=778)
    m.fh("XoStringExecPutStringBefore", "in String Source, inout optional String Target", binding="531")
    m.fh("XoStringExecPutStringAfter", "in String Source, inout optional String Target")
    m.fh("XoStringExecReplace", "in String Pattern, in String Replacement, inout String Target")
    m.fh("XoStringEvalConcatenate", "in String Left, in String Right, out String Result")
    m.fh("XoStringEvalConcatenateWithSpace", "in String Left, in String Right, out String Result")
    m.fh("XoStringEvalLowercaseOf", "in String Source, out String Result")
    m.fh("XoStringEvalUppercaseOf", "in String Source, out String Result")
    for op in ["IsEqualTo", "IsNotEqualTo", "IsLessThan", "IsGreaterThan"]:
        m.fh("XoStringEval" + op, "in String Left, in String Right, out CBool Result")
    m.fh("XoStringEvalEmpty", "out String Value")
    for syntax, handler in [("ConcatenateStrings", "XoStringEvalConcatenate"),
                            ("ConcatenateStringsWithSpace", "XoStringEvalConcatenateWithSpace"),
                            ("PutStringBefore", "XoStringExecPutStringBefore"),
                            ("PutStringAfter", "XoStringExecPutStringAfter"), ("ReplaceString", "XoStringExecReplace"),
                            ("LowercaseString", "XoStringEvalLowercaseOf"),
                            ("UppercaseString", "XoStringEvalUppercaseOf"), ("StringIsString", "XoStringEvalIsEqualTo"),
                            ("StringIsNotString", "XoStringEvalIsNotEqualTo"),
                            ("StringIsLessThanString", "XoStringEvalIsLessThan"),
                            ("StringIsGreaterThanString", "XoStringEvalIsGreaterThan"),
                            ("EmptyString", "XoStringEvalEmpty")]:
        m.syntax.append((syntax, [handler]))

    # --- char, code unit and byte: one shape ---
    def units(m, prefix, unit, container, shapes, offset_syntax_kinds):
        c = container
        u = unit
        sig = {
            "FetchOf": "in TvSInt Index, in %s Target, out %s Value" % (c, c),
            "StoreOf": "in %s Value, in TvSInt Index, inout %s Target" % (c, c),
            "FetchRangeOf": "in TvSInt Start, in TvSInt Finish, in %s Target, out %s Value" % (c, c),
            "StoreRangeOf": "in %s Value, in TvSInt Start, in TvSInt Finish, inout %s Target" % (c, c),
            "Count": "in %s Target, out TvUInt Count" % c,
            "Offset": "in CBool IsLast, in %s Needle, in %s Target, out TvUInt Offset" % (c, c),
            "OffsetBefore": "in CBool IsLast, in %s Needle, in TvSInt Before, in %s Target, out TvUInt Offset" % (c, c),
            "OffsetAfter": "in CBool IsLast, in %s Needle, in TvSInt After, in %s Target, out TvUInt Offset" % (c, c),
            "Test": "in %s Target, in %s Needle, out CBool Value" % (c, c),
            "Repeat": IT + ", out %s Iterand, in %s Container" % (c, c),
            "FetchEnd": "in %s Target, out %s Value" % (c, c),
            "StoreEnd": "in %s Value, inout %s Target" % (c, c),
            "DeleteOf": "in TvSInt Index, inout %s Target" % c,
            "DeleteRangeOf": "in TvSInt Start, in TvSInt Finish, inout %s Target" % c,
            "DeleteEnd": "inout %s Target" % c,
        }
        for name, shape, *rest in shapes:
            m.fh(name, sig.get(shape, shape), rest[0] if rest else None)

    m = module("byte", first_shim=546)
    units(m, "Byte", "Byte", "Data", [
        ("XoByteEvalNumberOfBytesIn", "Count"), ("XoByteEvalOffsetOfBytes", "Offset"),
        ("XoByteEvalOffsetOfBytesBefore", "OffsetBefore"), ("XoByteEvalOffsetOfBytesAfter", "OffsetAfter"),
        ("XoByteEvalContainsBytes", "Test"), ("XoByteEvalBeginsWithBytes", "Test"), ("XoByteEvalEndsWithBytes", "Test"),
        ("XoByteFetchByteOf", "FetchOf"), ("XoByteStoreByteOf", "StoreOf"), ("XoByteFetchByteRangeOf", "FetchRangeOf"),
        ("XoByteStoreByteRangeOf", "StoreRangeOf"), ("XoByteRepeatForEachByte", "Repeat", "CBool"),
        ("XoByteFetchFirstByteOf", "FetchEnd"), ("XoByteStoreFirstByteOf", "StoreEnd"),
        ("XoByteFetchLastByteOf", "FetchEnd"), ("XoByteStoreLastByteOf", "StoreEnd"),
        ("XoByteExecDeleteByteOf", "DeleteOf"), ("XoByteExecDeleteByteRangeOf", "DeleteRangeOf"),
        ("XoByteExecDeleteLastByteOf", "DeleteEnd"), ("XoByteExecDeleteFirstByteOf", "DeleteEnd"),
        ("XoDataExecRandomBytes", "in TvUInt Count, out Data Value"),
        ("XoByteEvalByteWithCode", "in TvUInt Count, out Data Value"),
        ("XoByteEvalCodeOfByte", "in Data Target, out TvUInt Value"),
        ("XoDataExecReverseBytesOf", "inout Data Target")], None)
    for syntax, handlers in [
            ("CountBytesOf", ["XoByteEvalNumberOfBytesIn"]), ("SingletonByteOf", ["XoByteFetchByteOf", "XoByteStoreByteOf"]),
            ("RangeByteOf", ["XoByteFetchByteRangeOf", "XoByteStoreByteRangeOf"]),
            ("FirstByteOf", ["XoByteFetchFirstByteOf", "XoByteStoreFirstByteOf"]),
            ("LastByteOf", ["XoByteFetchLastByteOf", "XoByteStoreLastByteOf"]),
            ("DeleteSingletonByteOf", ["XoByteExecDeleteByteOf"]), ("DeleteRangeByteOf", ["XoByteExecDeleteByteRangeOf"]),
            ("DeleteFirstByteOf", ["XoByteExecDeleteFirstByteOf"]), ("DeleteLastByteOf", ["XoByteExecDeleteLastByteOf"]),
            ("ByteOffset", ["XoByteEvalOffsetOfBytes"]), ("ByteIndex", ["XoByteEvalOffsetOfBytes"]),
            ("ByteOffsetAfter", ["XoByteEvalOffsetOfBytesAfter"]), ("ByteIndexAfter", ["XoByteEvalOffsetOfBytesAfter"]),
            ("ByteOffsetBefore", ["XoByteEvalOffsetOfBytesBefore"]),
            ("ByteIndexBefore", ["XoByteEvalOffsetOfBytesBefore"]),
            ("ContainsBytes", ["XoByteEvalContainsBytes"]), ("BeginsWithBytes", ["XoByteEvalBeginsWithBytes"]),
            ("EndsWithBytes", ["XoByteEvalEndsWithBytes"]), ("RepeatForEachByte", ["XoByteRepeatForEachByte"]),
            ("ReverseBytesOf", ["XoDataExecReverseBytesOf"]), ("ByteWithCode", ["XoByteEvalByteWithCode"]),
            ("CodeOfByte", ["XoByteEvalCodeOfByte"]), ("RandomBytes", ["XoDataExecRandomBytes"])]:
        m.syntax.append((syntax, handlers))

    m = module("char", first_shim=570)
    units(m, "Char", "Char", "String", [
        ("XoCharFetchCharOf", "FetchOf"), ("XoCharStoreCharOf", "StoreOf"), ("XoCharFetchCharRangeOf", "FetchRangeOf"),
        ("XoCharStoreCharRangeOf", "StoreRangeOf"), ("XoCharEvalNumberOfCharsIn", "Count"),
        ("XoCharEvalIsAmongTheCharsOf", "in String Needle, in String Target, out CBool Value"),
        ("XoCharEvalOffsetOfChars", "Offset"), ("XoCharEvalOffsetOfCharsBefore", "OffsetBefore"),
        ("XoCharEvalOffsetOfCharsAfter", "OffsetAfter"), ("XoCharEvalContains", "Test"),
        ("XoCharEvalBeginsWith", "Test"), ("XoCharEvalEndsWith", "Test"),
        ("XoCharEvalNewlineCharacter", "out String Value"), ("XoCharRepeatForEachChar", "Repeat", "CBool"),
        ("XoCharFetchFirstCharOf", "FetchEnd"), ("XoCharStoreFirstCharOf", "StoreEnd"),
        ("XoCharFetchLastCharOf", "FetchEnd"), ("XoCharStoreLastCharOf", "StoreEnd"),
        ("XoCharExecDeleteCharOf", "DeleteOf"), ("XoCharExecDeleteCharRangeOf", "DeleteRangeOf"),
        ("XoCharExecDeleteLastCharOf", "DeleteEnd"), ("XoCharExecDeleteFirstCharOf", "DeleteEnd"),
        ("XoStringEvalCodeOfChar", "in String pChar, out TvUInt pCode"),
        ("XoStringEvalCharWithCode", "in TvUInt pCode, out String pChar"),
        ("XoStringExecReverseCharsOf", "inout String Target")], None)
    for syntax, handlers in [
            ("CountCharsOf", ["XoCharEvalNumberOfCharsIn"]), ("SingletonCharOf", ["XoCharFetchCharOf", "XoCharStoreCharOf"]),
            ("RangeCharOf", ["XoCharFetchCharRangeOf", "XoCharStoreCharRangeOf"]),
            ("FirstCharOf", ["XoCharFetchFirstCharOf", "XoCharStoreFirstCharOf"]),
            ("LastCharOf", ["XoCharFetchLastCharOf", "XoCharStoreLastCharOf"]),
            ("DeleteSingletonCharOf", ["XoCharExecDeleteCharOf"]), ("DeleteRangeCharOf", ["XoCharExecDeleteCharRangeOf"]),
            ("DeleteFirstCharOf", ["XoCharExecDeleteFirstCharOf"]), ("DeleteLastCharOf", ["XoCharExecDeleteLastCharOf"]),
            ("CharOffset", ["XoCharEvalOffsetOfChars"]), ("CharIndex", ["XoCharEvalOffsetOfChars"]),
            ("CharOffsetAfter", ["XoCharEvalOffsetOfCharsAfter"]), ("CharIndexAfter", ["XoCharEvalOffsetOfCharsAfter"]),
            ("CharOffsetBefore", ["XoCharEvalOffsetOfCharsBefore"]),
            ("CharIndexBefore", ["XoCharEvalOffsetOfCharsBefore"]),
            ("ContainsChars", ["XoCharEvalContains"]), ("StringBeginsWithString", ["XoCharEvalBeginsWith"]),
            ("StringEndsWithString", ["XoCharEvalEndsWith"]), ("CharIsInString", ["XoCharEvalIsAmongTheCharsOf"]),
            ("RepeatForEachChar", ["XoCharRepeatForEachChar"]), ("NewLineCharacter", ["XoCharEvalNewlineCharacter"]),
            ("ReverseCharsOf", ["XoStringExecReverseCharsOf"]), ("CodeOfChar", ["XoStringEvalCodeOfChar"]),
            ("CharWithCode", ["XoStringEvalCharWithCode"])]:
        m.syntax.append((syntax, handlers))

    m = module("codeunit", first_shim=595)
    units(m, "Codeunit", "Codeunit", "String", [
        ("XoCodeunitFetchCodeunitOf", "FetchOf"), ("XoCodeunitStoreCodeunitOf", "StoreOf"),
        ("XoCodeunitFetchCodeunitRangeOf", "FetchRangeOf"), ("XoCodeunitStoreCodeunitRangeOf", "StoreRangeOf"),
        ("XoCodeunitEvalNumberOfCodeunitsIn", "Count"), ("XoCodeunitEvalOffsetOfCodeunits", "Offset"),
        ("XoCodeunitEvalOffsetOfCodeunitsBefore", "OffsetBefore"),
        ("XoCodeunitEvalOffsetOfCodeunitsAfter", "OffsetAfter"), ("XoCodeunitEvalContains", "Test"),
        ("XoCodeunitEvalBeginsWith", "Test"), ("XoCodeunitEvalEndsWith", "Test"),
        ("XoCodeunitRepeatForEachCodeunit", "Repeat", "CBool"),
        ("XoCodeunitFetchFirstCodeunitOf", "FetchEnd"), ("XoCodeunitStoreFirstCodeunitOf", "StoreEnd"),
        ("XoCodeunitFetchLastCodeunitOf", "FetchEnd"), ("XoCodeunitStoreLastCodeunitOf", "StoreEnd"),
        ("XoCodeunitExecDeleteCodeunitOf", "DeleteOf"), ("XoCodeunitExecDeleteCodeunitRangeOf", "DeleteRangeOf"),
        ("XoCodeunitExecDeleteLastCodeunitOf", "DeleteEnd"), ("XoCodeunitExecDeleteFirstCodeunitOf", "DeleteEnd")],
          None)
    for syntax, handlers in [
            ("CountCodeunitsOf", ["XoCodeunitEvalNumberOfCodeunitsIn"]),
            ("SingletonCodeunitOf", ["XoCodeunitFetchCodeunitOf", "XoCodeunitStoreCodeunitOf"]),
            ("RangeCodeunitOf", ["XoCodeunitFetchCodeunitRangeOf", "XoCodeunitStoreCodeunitRangeOf"]),
            ("FirstCodeunitOf", ["XoCodeunitFetchFirstCodeunitOf", "XoCodeunitStoreFirstCodeunitOf"]),
            ("LastCodeunitOf", ["XoCodeunitFetchLastCodeunitOf", "XoCodeunitStoreLastCodeunitOf"]),
            ("DeleteSingletonCodeunitOf", ["XoCodeunitExecDeleteCodeunitOf"]),
            ("DeleteRangeCodeunitOf", ["XoCodeunitExecDeleteCodeunitRangeOf"]),
            ("DeleteFirstCodeunitOf", ["XoCodeunitExecDeleteFirstCodeunitOf"]),
            ("DeleteLastCodeunitOf", ["XoCodeunitExecDeleteLastCodeunitOf"]),
            ("CodeunitOffset", ["XoCodeunitEvalOffsetOfCodeunits"]),
            ("CodeunitOffsetAfter", ["XoCodeunitEvalOffsetOfCodeunitsAfter"]),
            ("CodeunitOffsetBefore", ["XoCodeunitEvalOffsetOfCodeunitsBefore"]),
            ("ContainsCodeunits", ["XoCodeunitEvalContains"]), ("BeginsWithCodeunits", ["XoCodeunitEvalBeginsWith"]),
            ("EndsWithCodeunits", ["XoCodeunitEvalEndsWith"]),
            ("RepeatForEachCodeunit", ["XoCodeunitRepeatForEachCodeunit"])]:
        m.syntax.append((syntax, handlers))

    # --- binary (shims 532-539) ---
    m = module("binary", first_shim=532)
    m.fh("XoBinaryExecPutBytesBefore", "in Data Source, inout optional Data Target")
    m.fh("XoBinaryExecPutBytesAfter", "in Data Source, inout optional Data Target")
    m.fh("XoBinaryEvalConcatenateBytes", "in Data Left, in Data Right, out Data Result")
    for op in ["IsEqualTo", "IsNotEqualTo", "IsLessThan", "IsGreaterThan"]:
        m.fh("XoBinaryEval" + op, "in Data Left, in Data Right, out CBool Result")
    m.fh("XoDataEvalEmpty", "out Data Value")
    for syntax, handler in [("PutBytesBefore", "XoBinaryExecPutBytesBefore"),
                            ("PutBytesAfter", "XoBinaryExecPutBytesAfter"),
                            ("ConcatenateBytes", "XoBinaryEvalConcatenateBytes"), ("DataIsData", "XoBinaryEvalIsEqualTo"),
                            ("DataIsNotData", "XoBinaryEvalIsNotEqualTo"),
                            ("DataIsLessThanData", "XoBinaryEvalIsLessThan"),
                            ("DataIsGreaterThanData", "XoBinaryEvalIsGreaterThan"), ("EmptyData", "XoDataEvalEmpty")]:
        m.syntax.append((syntax, [handler]))

    # --- type (shims 796-811) ---
    m = module("type", first_shim=796)
    m.fh("XoTypeEvalIsEmpty", "in any Target, out CBool Value")
    m.fh("XoTypeEvalIsNotEmpty", "in any Target, out CBool Value")
    for name in ["IsDefined", "IsNotDefined", "IsABoolean", "IsANumber", "IsAString", "IsAData", "IsAnArray",
                 "IsAList"]:
        m.fh("XoTypeEval" + name, "in optional any Target, out CBool Value")
    m.fh("XoNothingEvalIsEqualToNothing", "in optional any Left, in optional any Right, out CBool Value")
    m.fh("XoNothingEvalIsNothingEqualTo", "in optional any Left, in optional any Right, out CBool Value")
    m.fh("XoNothingEvalIsNotEqualToNothing", "in optional any Left, in optional any Right, out CBool Value")
    m.fh("XoNothingEvalIsNothingNotEqualTo", "in optional any Left, in optional any Right, out CBool Value")
    m.fh("XoNothingEvalIsNothingEqualToNothing", "in optional any Left, in optional any Right, out CBool Value")
    m.fh("XoNothingEvalIsNothingNotEqualToNothing", "in optional any Left, in optional any Right, out CBool Value")
    for syntax, handlers in [("IsEmpty", ["XoTypeEvalIsEmpty"]), ("IsNotEmpty", ["XoTypeEvalIsNotEmpty"]),
                             ("IsABoolean", ["XoTypeEvalIsABoolean"]), ("IsANumber", ["XoTypeEvalIsANumber"]),
                             ("IsAString", ["XoTypeEvalIsAString"]), ("IsAData", ["XoTypeEvalIsAData"]),
                             ("IsAnArray", ["XoTypeEvalIsAnArray"]), ("IsAList", ["XoTypeEvalIsAList"]),
                             ("NothingIsNothing", ["XoNothingEvalIsNothingEqualTo", "XoNothingEvalIsEqualToNothing"]),
                             ("NothingIsNotNothing",
                              ["XoNothingEvalIsNothingNotEqualTo", "XoNothingEvalIsNotEqualToNothing"])]:
        m.syntax.append((syntax, handlers))

    # --- type conversion (shims 812-813) ---
    m = module("typeconvert", deps=(BUILTIN,), first_shim=812)
    m.fh("XoTypeConvertExecSplitStringByDelimiter", "in String Target, in String Delimiter", "List")
    m.fh("XoTypeConvertExecCombineListWithDelimiter", "in List Target, in String Delimiter", "String")
    m.syntax.append(("StringSplitBy", ["XoTypeConvertExecSplitStringByDelimiter"]))
    m.syntax.append(("CombineListWith", ["XoTypeConvertExecCombineListWithDelimiter"]))

    # --- java (shims 654-661) ---
    m = module("java", first_shim=655)
    m.types.append(("JObject", "654"))
    for name, target in [("JBoolean", "Bool"), ("JByte", "SInt8"), ("JChar", "UInt16"), ("JShort", "SInt16"),
                         ("JInt", "SInt32"), ("JLong", "SInt64"), ("JFloat", "Float32"), ("JDouble", "Float64"),
                         ("JString", "JObject"), ("JByteArray", "JObject")]:
        m.aliases.append((name, target))
    for name, signature in [("XoJavaStringFromJString", "in JObject Object, out String Value"),
                            ("XoJavaStringToJString", "in String Value, out JObject Object"),
                            ("XoJavaDataFromJByteArray", "in JObject Object, out Data Value"),
                            ("XoJavaDataToJByteArray", "in Data Value, out JObject Object"),
                            ("XoJavaGetClassName", "in JObject Object, out String Value"),
                            ("XoJavaUnwrapJObject", "in JObject Object, out Pointer Value"),
                            ("XoJavaWrapJObject", "in Pointer Value, out JObject Object")]:
        m.fh(name, signature)
    for name, target, signature, returns in [
            ("GetJavaClassName", "XoJavaGetClassName", "in JObject pObject", "String"),
            ("StringFromJString", "XoJavaStringFromJString", "in JObject pObject", "String"),
            ("StringToJString", "XoJavaStringToJString", "in String pString", "JObject"),
            ("DataToJByteArray", "XoJavaDataToJByteArray", "in Data pData", "JObject"),
            ("DataFromJByteArray", "XoJavaDataFromJByteArray", "in JObject pObject", "Data"),
            ("PointerFromJObject", "XoJavaUnwrapJObject", "in JObject pObject", "Pointer"),
            ("PointerToJObject", "XoJavaWrapJObject", "in Pointer pPointer", "JObject")]:
        m.code.append((name, signature, returns, [returns, OA], call_into_local(target, signature, returns)))

    # --- system (shims 789-795) ---
    m = module("system", first_shim=789)
    m.fh("XoSystemExecGetOperatingSystem", "out String Value")
    m.fh("XoSystemExecGetArchitecture", "out String Value")
    m.fh("XoSystemExecGetCommandName", "out String Value")
    m.fh("XoSystemExecGetCommandArguments", "out List Value")
    m.fh("XoSErrorReset", "")
    m.fh("XoSystemEvalErrorCode", "out UInt32 Value")
    m.fh("XoSystemEvalErrorDescription", "out String Value")
    m.fh("__Exit", "in CSInt ExitStatus", binding="exit")
    m.code.append(("XoSystemExecQuit", "", None, [N, OA],
                   ["assign-constant r0 {=0}", "invoke {__Exit} r1 r0", "return"]))
    m.code.append(("XoSystemExecQuitWithStatus", "in Number Status", None, [OA],
                   ["invoke {__Exit} r1 r0", "return"]))
    for syntax, handlers in [("OperatingSystem", ["XoSystemExecGetOperatingSystem"]),
                             ("Architecture", ["XoSystemExecGetArchitecture"]),
                             ("CommandName", ["XoSystemExecGetCommandName"]),
                             ("CommandArguments", ["XoSystemExecGetCommandArguments"]),
                             ("SystemErrorCode", ["XoSystemEvalErrorCode"]),
                             ("SystemErrorDescription", ["XoSystemEvalErrorDescription"]),
                             ("ResetSystemError", ["XoSErrorReset"]),
                             ("QuitWithStatus", ["XoSystemExecQuit", "XoSystemExecQuitWithStatus"])]:
        m.syntax.append((syntax, handlers))

    # --- date (shims 615-617) ---
    m = module("date", first_shim=615)
    m.fh("XoDateExecGetLocalDate", "out List Value")
    m.fh("XoDateExecGetUniversalDate", "out List Value")
    m.fh("XoDateExecGetUniversalTime", "out Float64 Value")
    for syntax, handler in [("LocalDate", "XoDateExecGetLocalDate"), ("UniversalDate", "XoDateExecGetUniversalDate"),
                            ("UniversalTime", "XoDateExecGetUniversalTime")]:
        m.syntax.append((syntax, [handler]))

    # --- file (shims 618-623) ---
    m = module("file", deps=(BUILTIN,), first_shim=618)
    m.fh("XoFileExecGetContents", "in String File, out Data Contents")
    m.fh("XoFileExecSetContents", "in Data Contents, in String File")
    m.fh("XoFileExecDeleteFile", "in String File")
    m.fh("XoFileExecCreateDirectory", "in String File")
    m.fh("XoFileExecDeleteDirectory", "in String File")
    m.fh("XoFileExecGetDirectoryEntries", "in String Directory, out List Entries")
    for syntax, handlers in [("FileContents", ["XoFileExecGetContents", "XoFileExecSetContents"]),
                             ("DeleteFile", ["XoFileExecDeleteFile"]),
                             ("CreateDirectory", ["XoFileExecCreateDirectory"]),
                             ("DeleteDirectory", ["XoFileExecDeleteDirectory"]),
                             ("GetDirectoryEntries", ["XoFileExecGetDirectoryEntries"])]:
        m.syntax.append((syntax, handlers))

    # --- stream (shims 774-777) ---
    m = module("stream", deps=(BUILTIN,), first_shim=775)
    m.types.append(("Stream", "774"))
    m.fh("XoStreamExecGetStandardOutput", "out Stream Value")
    m.fh("XoStreamExecGetStandardError", "out Stream Value")
    m.fh("XoStreamExecWriteToStream", "in Data Buffer, in Stream Destination")
    for syntax, handler in [("DefaultOutputStream", "XoStreamExecGetStandardOutput"),
                            ("DefaultErrorStream", "XoStreamExecGetStandardError"),
                            ("WriteToStream", "XoStreamExecWriteToStream")]:
        m.syntax.append((syntax, [handler]))

    # --- assert (shim 531) ---
    m = module("assert", deps=(BUILTIN,))
    m.imports.append((BUILTIN, "Throw"))
    m.fh("XoStringExecPutStringBefore", "in String Source, inout optional String Target", binding="531")
    m.exports_only.add("XoStringExecPutStringBefore")
    m.code.append(("XoAssertExpectPrecondition", "in Boolean pCondition", None, ["String", OA],
                   ["jump-if-true r0 done", "assign-constant r1 {=\"assertion failed\"}", "invoke {Throw} r2 r1",
                    "done:", "return"]))
    m.code.append(("XoAssertExpectPreconditionWithReason", "in Boolean pCondition, in String pReason", None,
                   ["String", "String", OA],
                   ["jump-if-true r0 done", "assign r2 r1", "assign-constant r3 {=\"assertion failed: \"}",
                    "invoke {XoStringExecPutStringBefore} r4 r3 r2", "invoke {Throw} r4 r2", "done:", "return"]))
    m.syntax.append(("ExpectPrecondition", ["XoAssertExpectPrecondition"]))
    m.syntax.append(("ExpectPreconditionWithReason", ["XoAssertExpectPreconditionWithReason"]))

    # --- unit-test implementation (shims 820-821) ---
    impl = "com.tarvish.unittest.__impl"
    m = module("unittest.__impl", name=impl,
               deps=(FOREIGN, BUILTIN, "com.tarvish.arithmetic", "com.tarvish.logic", "com.tarvish.char",
                     "com.tarvish.list", "com.tarvish.byte", "com.tarvish.binary", "com.tarvish.string",
                     "com.tarvish.typeconvert", "com.tarvish.array", "com.tarvish.type", "com.tarvish.stream"),
               first_shim=820)
    for dep, name in [("com.tarvish.arithmetic", "XoArithmeticExecFormatNumberAsString"),
                      ("com.tarvish.char", "XoCharEvalOffsetOfChars"), ("com.tarvish.char", "XoCharEvalContains"), ("com.tarvish.char", "XoCharExecDeleteCharRangeOf"),
                      ("com.tarvish.char", "XoCharFetchLastCharOf"), ("com.tarvish.char", "XoCharEvalNewlineCharacter"),
                      ("com.tarvish.list", "XoListRepeatForEachElement"),
                      ("com.tarvish.string", "XoStringExecPutStringAfter"),
                      ("com.tarvish.string", "XoStringEvalConcatenateWithSpace"),
                      ("com.tarvish.string", "XoStringEvalIsEqualTo"),
                      ("com.tarvish.typeconvert", "XoTypeConvertExecSplitStringByDelimiter"),
                      ("com.tarvish.type", "XoTypeEvalIsNotEmpty"), ("com.tarvish.type", "XoTypeEvalIsEmpty"),
                      ("com.tarvish.stream", "XoStreamExecGetStandardOutput"),
                      ("com.tarvish.stream", "XoStreamExecWriteToStream")]:
        m.imports.append((dep, name))
    m.fh("XoValueCopyDescription", "in any Value, out String Description", "CBool")
    m.fh("XoStringEncode", "in String Source, in CSInt Encoding, in CBool IsExternalRep, out Data Encoded", "CBool")
    # XoUnitOutput: r0 message; r1 text, r2 last char, r3 line feed, r4 flag, r5 encoding, r6 external,
    # r7 bytes, r8 stream, r9 scratch.
    m.code.append(("_XoUnitOutput", "in String pMessage", None,
                   ["String", "String", "String", "Boolean", "Number", "Boolean", "Data", OA, OA],
                   ["assign r1 r0", "invoke {XoCharEvalNewlineCharacter} r9 r3",
                    "invoke {XoTypeEvalIsEmpty} r9 r1 r4", "jump-if-true r4 append",
                    "invoke {XoCharFetchLastCharOf} r9 r1 r2", "invoke {XoStringEvalIsEqualTo} r9 r2 r3 r4",
                    "jump-if-true r4 write", "append:", "invoke {XoStringExecPutStringAfter} r9 r3 r1", "write:",
                    "assign-constant r5 {=4}", "assign-constant r6 {=false}", "invoke {XoStringEncode} r9 r1 r5 r6 r7",
                    "invoke {XoStreamExecGetStandardOutput} r9 r8", "invoke {XoStreamExecWriteToStream} r9 r7 r8",
                    "return"]))
    # XoUnitOutputTest: r0-r3 parameters; r4 line, r5 flag, r6 separator, r7 piece, r8 scratch.
    m.code.append(("XoUnitOutputTest", "in Boolean pCondition, in String pDescription, in String pDirective, "
                   "in String pReason", None, ["String", "Boolean", "String", "String", OA],
                   ["jump-if-false r0 failed", "assign-constant r4 {=\"ok\"}", "jump described", "failed:",
                    "assign-constant r4 {=\"not ok\"}", "described:", "invoke {XoTypeEvalIsNotEmpty} r8 r1 r5",
                    "jump-if-false r5 directive", "assign-constant r6 {=\" - \"}",
                    "invoke {XoStringExecPutStringAfter} r8 r6 r4", "invoke {XoStringExecPutStringAfter} r8 r1 r4",
                    "directive:", "invoke {XoTypeEvalIsNotEmpty} r8 r2 r5", "jump-if-false r5 output",
                    "assign-constant r6 {=\" #\"}", "invoke {XoStringEvalConcatenateWithSpace} r8 r6 r2 r7",
                    "invoke {XoStringExecPutStringAfter} r8 r7 r4", "invoke {XoTypeEvalIsNotEmpty} r8 r3 r5",
                    "jump-if-false r5 output", "assign-constant r6 {=\" \"}",
                    "invoke {XoStringExecPutStringAfter} r8 r6 r4", "invoke {XoStringExecPutStringAfter} r8 r3 r4",
                    "output:", "invoke {_XoUnitOutput} r8 r4", "return"]))
    # XoUnitPlan: r0 count; r1 text, r2 dot, r3 offset, r4 line, r5 scratch, r6 flag, r7 minus one, r8 false.
    m.code.append(("XoUnitPlan", "in Number pCount", None,
                   ["String", "String", "Number", "String", OA, "Boolean", "Number", "Boolean"],
                   ["invoke {XoArithmeticExecFormatNumberAsString} r1 r0", "assign-constant r2 {=\".\"}",
                    "invoke {XoCharEvalContains} r5 r1 r2 r6", "jump-if-false r6 plain",
                    "assign-constant r8 {=false}", "invoke {XoCharEvalOffsetOfChars} r5 r8 r2 r1 r3",
                    "assign-constant r7 {=-1}", "invoke {XoCharExecDeleteCharRangeOf} r5 r3 r7 r1", "plain:",
                    "assign-constant r4 {=\"1..\"}", "invoke {XoStringExecPutStringAfter} r5 r1 r4",
                    "invoke {_XoUnitOutput} r5 r4", "return"]))
    # XoUnitDiagnostic: r0 message; r1 description, r2 line feed, r3 pieces, r4 iterator, r5 piece (nothing
    # after the last turn), r6 line, r7 more, r8 scratch, r9 prefix.
    m.code.append(("XoUnitDiagnostic", "in any pMessage", None,
                   ["String", "String", "List", "optional Pointer", "optional String", "String", "Boolean", OA,
                    "String"],
                   ["invoke {XoValueCopyDescription} r8 r0 r1", "invoke {XoCharEvalNewlineCharacter} r8 r2",
                    "invoke {XoTypeConvertExecSplitStringByDelimiter} r3 r1 r2", "reset r4", "next:",
                    "invoke {XoListRepeatForEachElement} r7 r4 r5 r3", "jump-if-false r7 done",
                    "assign-constant r6 {=\"# \"}", "invoke {XoStringExecPutStringAfter} r8 r5 r6",
                    "invoke {_XoUnitOutput} r8 r6", "jump next", "done:", "return"]))

    # --- unit test ---
    m = module("unittest", deps=(BUILTIN, impl))
    m.imports += [(impl, "XoUnitOutputTest"), (impl, "XoUnitPlan"), (impl, "XoUnitDiagnostic")]
    B_ = "in Boolean pCondition"
    D_ = "in String pDescription"
    for name, signature, line in [
            ("XoUnitTest", B_, ["r0", "E", "E", "E"]),
            ("XoUnitTestDescription", D_ + ", " + B_, ["r1", "r0", "E", "E"]),
            ("XoUnitTestSkip", "", ["T", "E", "SKIP", "E"]),
            ("XoUnitTestSkipDescription", D_, ["T", "r0", "SKIP", "E"]),
            ("XoUnitTestSkipReason", "in String reason", ["T", "E", "SKIP", "r0"]),
            ("XoUnitTestSkipDescriptionAndReason", D_ + ", in String pReason", ["T", "r0", "SKIP", "r1"]),
            ("XoUnitTestFails", B_, ["r0", "E", "TODO", "E"]),
            ("XoUnitTestFailsDescription", D_ + ", " + B_, ["r1", "r0", "TODO", "E"]),
            ("XoUnitTestFailsReason", B_ + ", in String pReason", ["r0", "E", "TODO", "r1"]),
            ("XoUnitTestFailsDescriptionAndReason", D_ + ", " + B_ + ", in String pReason",
             ["r1", "r0", "TODO", "r2"])]:
        count = len([p for p in signature.split(",") if p.strip()])
        # Locals after the parameters: the four arguments, then a scratch register.
        code = []
        registers = []
        for i, item in enumerate(line):
            register = count + i
            if item.startswith("r"):
                code.append("assign r%d %s" % (register, item))
            else:
                literal = {"E": '""', "T": "true", "SKIP": '"SKIP"', "TODO": '"TODO"'}[item]
                code.append("assign-constant r%d {=%s}" % (register, literal))
            registers.append("r%d" % register)
        code.append("invoke {XoUnitOutputTest} r%d %s" % (count + 4, " ".join(registers)))
        code.append("return")
        m.code.append((name, signature, None, ["Boolean", "String", "String", "String", OA], code))
    for syntax, handler in [("UnitTest", "XoUnitTest"), ("UnitTestDescription", "XoUnitTestDescription"),
                            ("UnitTestSkip", "XoUnitTestSkip"), ("UnitTestSkipDescription", "XoUnitTestSkipDescription"),
                            ("UnitTestSkipReason", "XoUnitTestSkipReason"),
                            ("UnitTestSkipDescriptionAndReason", "XoUnitTestSkipDescriptionAndReason"),
                            ("UnitTestFails", "XoUnitTestFails"), ("UnitTestFailsDescription", "XoUnitTestFailsDescription"),
                            ("UnitTestFailsReason", "XoUnitTestFailsReason"),
                            ("UnitTestFailsDescriptionAndReason", "XoUnitTestFailsDescriptionAndReason")]:
        m.syntax.append((syntax, [handler]))
    m.syntax.append(("UnitPlan", ["XoUnitPlan"]))
    m.syntax.append(("UnitDiagnostic", ["XoUnitDiagnostic"]))
