// The engine, file, security, multimedia and legacy functions built from the shapes of
// function_nodes.h: no argument ("the version", "the globalNames", "the tempName") or one
// argument ("the shell of c", "randomBytes(16)"). Each class hands its form (the library
// operation, the kinds it takes and gives, the parse and execution errors) to the shape.
#pragma once

#include "script/nodes/function_nodes.h"

#define XO_FUNCTION_CLASS(Name, Base)                                                                        \
    class Name final : public Base {                                                                         \
      public:                                                                                                \
        Name();                                                                                              \
    };

XO_FUNCTION_CLASS(XoAlternateLanguagesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoBuildNumberFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoCipherNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoCommandNameFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoCommandNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoConstantNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoDiskSpaceFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoEnvironmentFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoFunctionNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoGlobalNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoHeapSpaceFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoInterruptFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoLocalNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMachineFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMoviesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoOpenFilesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoOpenProcessesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoOpenProcessIdsFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoParamCountFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoParamsFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoPendingMessagesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoPlatformFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoProcessIdFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoProcessorFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoPropertyNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoQtEffectsFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoQtVersionFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoRecordCompressionTypesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoRecordFormatsFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoRecordLoudnessFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoSoundFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoStackSpaceFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoSysErrorFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoSystemVersionFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoTempNameFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoVariableNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoVersionFunction, XoNoArgumentFunction)

XO_FUNCTION_CLASS(XoAliasReferenceFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoDeleteRegistryFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoHasMemoryFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoIsNumberFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoListRegistryFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoLongFilePathFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoEncryptFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoMd5DigestFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoParamFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoRandomBytesFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoSha1DigestFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoShellFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoShortFilePathFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoSpecialFolderPathFunction, XoOneArgumentFunction)

#undef XO_FUNCTION_CLASS
