// The engine, file, security, multimedia and legacy functions of the two simplest shapes.
#include "script/nodes/engine_function_nodes.h"
#include "script/nodes/function_evaluation.h"

#include "exec/library_engine.h"
#include "exec/library_files.h"
#include "exec/library_graphics.h"
#include "exec/library_security.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

XO_NO_ARGUMENT(XoAlternateLanguagesFunction, XoStringRef, XoScriptingEvalAlternateLanguages)
XO_NO_ARGUMENT(XoBuildNumberFunction, int32_t, XoEngineEvalBuildNumber)
XO_NO_ARGUMENT(XoCipherNamesFunction, XoStringRef, XoSecurityEvalCipherNames)
XO_NO_ARGUMENT(XoCommandNameFunction, XoStringRef, XoEngineEvalCommandName)
XO_NO_ARGUMENT(XoCommandNamesFunction, XoStringRef, XoEngineEvalCommandNames)
XO_NO_ARGUMENT(XoConstantNamesFunction, XoStringRef, XoEngineEvalConstantNames)
XO_NO_ARGUMENT(XoDiskSpaceFunction, double, XoFilesEvalDiskSpace)
XO_NO_ARGUMENT(XoEnvironmentFunction, XoNameRef, XoEngineEvalEnvironment)
XO_NO_ARGUMENT(XoFunctionNamesFunction, XoStringRef, XoEngineEvalFunctionNames)
XO_NO_ARGUMENT(XoGlobalNamesFunction, XoStringRef, XoEngineEvalGlobalNames)
XO_NO_ARGUMENT(XoHeapSpaceFunction, int32_t, XoLegacyEvalHeapSpace)
XO_NO_ARGUMENT(XoInterruptFunction, bool, XoEngineEvalInterrupt)
XO_NO_ARGUMENT(XoLocalNamesFunction, XoStringRef, XoEngineEvalLocalNames)
XO_NO_ARGUMENT(XoMachineFunction, XoStringRef, XoEngineEvalMachine)
XO_NO_ARGUMENT(XoMoviesFunction, XoStringRef, XoMultimediaEvalMovies)
XO_NO_ARGUMENT(XoOpenFilesFunction, XoStringRef, XoFilesEvalOpenFiles)
XO_NO_ARGUMENT(XoOpenProcessesFunction, XoStringRef, XoFilesEvalOpenProcesses)
XO_NO_ARGUMENT(XoOpenProcessIdsFunction, XoStringRef, XoFilesEvalOpenProcessIds)
XO_NO_ARGUMENT(XoParamCountFunction, int32_t, XoEngineEvalParamCount)
XO_NO_ARGUMENT(XoParamsFunction, XoStringRef, XoEngineEvalParams)
XO_NO_ARGUMENT(XoPendingMessagesFunction, XoStringRef, XoEngineEvalPendingMessages)
XO_NO_ARGUMENT(XoPlatformFunction, XoNameRef, XoEngineEvalPlatform)
XO_NO_ARGUMENT(XoProcessIdFunction, int32_t, XoFilesEvalProcessId)
XO_NO_ARGUMENT(XoProcessorFunction, XoStringRef, XoEngineEvalProcessor)
XO_NO_ARGUMENT(XoPropertyNamesFunction, XoStringRef, XoEngineEvalPropertyNames)
XO_NO_ARGUMENT(XoQtEffectsFunction, XoStringRef, XoMultimediaEvalQtEffects)
XO_NO_ARGUMENT(XoQtVersionFunction, XoStringRef, XoMultimediaEvalQtVersion)
XO_NO_ARGUMENT(XoRecordCompressionTypesFunction, XoStringRef, XoMultimediaEvalRecordCompressionTypes)
XO_NO_ARGUMENT(XoRecordFormatsFunction, XoStringRef, XoMultimediaEvalRecordFormats)
XO_NO_ARGUMENT(XoRecordLoudnessFunction, int32_t, XoMultimediaEvalRecordLoudness)
XO_NO_ARGUMENT(XoSoundFunction, XoStringRef, XoMultimediaEvalSound)
XO_NO_ARGUMENT(XoStackSpaceFunction, int32_t, XoLegacyEvalStackSpace)
XO_NO_ARGUMENT(XoSysErrorFunction, uint32_t, XoEngineEvalSysError)
XO_NO_ARGUMENT(XoSystemVersionFunction, XoStringRef, XoEngineEvalSystemVersion)
XO_NO_ARGUMENT(XoTempNameFunction, XoStringRef, XoFilesEvalTempName)
XO_NO_ARGUMENT(XoVariableNamesFunction, XoStringRef, XoEngineEvalVariableNames)
XO_NO_ARGUMENT(XoVersionFunction, XoNameRef, XoEngineEvalVersion)
XO_ONE_ARGUMENT(XoAliasReferenceFunction, XoStringRef, XoStringRef, XoFilesEvalAliasReference,
                kXoParseErrorAliasReferenceOrProxy, kXoExecErrorAliasReference)
XO_ONE_ARGUMENT(XoDeleteRegistryFunction, XoStringRef, bool, XoFilesEvalDeleteRegistry, kXoParseErrorRegistry,
                kXoExecErrorRegistry)
XO_ONE_ARGUMENT(XoHasMemoryFunction, uint32_t, bool, XoLegacyEvalHasMemory, kXoParseErrorHasMemory,
                kXoExecErrorHasMemory)
XO_ONE_ARGUMENT(XoIsNumberFunction, XoStringRef, bool, XoLegacyEvalIsNumber, kXoParseErrorIsNumber,
                kXoExecErrorIsNumber)
XO_ONE_ARGUMENT(XoListRegistryFunction, XoStringRef, XoStringRef, XoFilesEvalListRegistry,
                kXoParseErrorRegistry, kXoExecErrorRegistry)
XO_ONE_ARGUMENT(XoLongFilePathFunction, XoStringRef, XoStringRef, XoFilesEvalLongFilePath,
                kXoParseErrorLongFilePath, kXoExecErrorLongFilePath)
XO_ONE_ARGUMENT(XoEncryptFunction, XoStringRef, XoStringRef, XoSecurityEvalEncrypt, kXoParseErrorEncrypt,
                kXoExecErrorEncrypt)
XO_ONE_ARGUMENT(XoMd5DigestFunction, XoDataRef, XoDataRef, XoSecurityEvalMd5Digest, kXoParseErrorMd5Digest,
                kXoExecErrorMd5Digest)
XO_ONE_ARGUMENT(XoParamFunction, int32_t, XoValueRef, XoEngineEvalParam, kXoParseErrorParam,
                kXoExecErrorParam)
XO_ONE_ARGUMENT(XoRandomBytesFunction, uint32_t, XoDataRef, XoSecurityEvalRandomBytes,
                kXoParseErrorRandomBytes, kXoExecErrorRandomBytes)
XO_ONE_ARGUMENT(XoSha1DigestFunction, XoDataRef, XoDataRef, XoSecurityEvalSha1Digest, kXoParseErrorSha1Digest,
                kXoExecErrorSha1Digest)
XO_ONE_ARGUMENT(XoShellFunction, XoStringRef, XoStringRef, XoFilesEvalShell, kXoParseErrorShell,
                kXoExecErrorShell)
XO_ONE_ARGUMENT(XoShortFilePathFunction, XoStringRef, XoStringRef, XoFilesEvalShortFilePath,
                kXoParseErrorShortFilePath, kXoExecErrorShortFilePath)
XO_ONE_ARGUMENT(XoSpecialFolderPathFunction, XoStringRef, XoStringRef, XoFilesEvalSpecialFolderPath,
                kXoParseErrorSpecialFolderPath, kXoExecErrorSpecialFolderPath)
