/* The C interface between the engine and its external libraries (plug-ins that add commands
 * and functions to the script language). This header is for the authors of externals; it holds
 * nothing of the engine. An external is a shared object named in a stack's "externals"
 * property, one path per line.
 *
 * Two interfaces exist, told apart by the entry points the object exports:
 *
 * Version 0: "getXtable" (required), "setExternalInterfaceVersion", "configureSecurity" and
 * "shutdownXtable" (optional). Handlers are rows of C strings; every value crosses as a
 * NUL-terminated C string, native (Windows-1252) for the type letters "C" and "F", UTF-8 for
 * "c" and "f". The engine calls back through a table of numbered callbacks.
 *
 * Version 1: "XoExternalDescribe" (required), "XoExternalInitialize" and "XoExternalFinalize"
 * (optional). Handlers receive variable objects; the engine is reached through the interface
 * record given to "XoExternalInitialize".
 *
 * Sizes follow the host ABI: pointers and the unused words of the rows are pointer-sized on a
 * 64-bit host. Every call into the engine must be made on the main thread while a handler or
 * an engine callback into the external runs, except XoExternalRunOnMainThread. */
#ifndef TARVISH_EXTERNAL_H
#define TARVISH_EXTERNAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define XO_EXTERNAL_EXPORT __attribute__((visibility("default")))
#else
#define XO_EXTERNAL_EXPORT
#endif

typedef unsigned char XoExternalBool;

/* ---- Version 0 ---------------------------------------------------------------------------- */

/* The interface version the engine passes to "setExternalInterfaceVersion". */
#define XO_EXTERNAL_V0_INTERFACE_VERSION 5u

/* A handler: the arguments as C strings; the engine passes the result, pass and error slots
 * zeroed. A result string is freed by the engine with the library's free function (given by
 * getXtable). An error flag makes the calling statement fail with the result as its hint; the
 * pass flag passes the message on. */
typedef void (*XoExternalV0Handler)(char* arguments[], int count, char** r_result, XoExternalBool* r_pass,
                                    XoExternalBool* r_error);

/* One handler row; the table ends at a row whose name is the empty string. */
typedef struct XoExternalV0HandlerRow {
    const char* name;
    const char* type; /* "C" command, "F" function (native); "c", "f" (UTF-8) */
    void* reserved_1;
    XoExternalV0Handler callback;
    void* reserved_2;
} XoExternalV0HandlerRow;

/* An engine callback. Integers, function pointers and records are passed in the argument
 * slots cast to pointers. A result string is freed by the library with the engine free
 * function, except for the callbacks marked "registered" below, whose strings the engine frees
 * when the handler call ends. *retval is 0 on success, 1 on failure. */
typedef char* (*XoExternalCallback)(const char* first, const char* second, const char* third, int* retval);

enum {
    kXoExternalCallbackInstallIdle = 0,       /* function of no arguments */
    kXoExternalCallbackSetIdleRate = 2,       /* milliseconds */
    kXoExternalCallbackSendCardMessage = 3,   /* script text; retval 0 normal, 1 error, 2 other */
    kXoExternalCallbackSendCardMessage2 = 4,  /* as 3 */
    kXoExternalCallbackEvaluate = 5,          /* expression; its value */
    kXoExternalCallbackGetGlobal = 6,         /* name; its value */
    kXoExternalCallbackSetGlobal = 7,         /* name, value */
    kXoExternalCallbackGetFieldByName = 8,    /* reference, card flag; the field's text */
    kXoExternalCallbackGetFieldByNumber = 9,  /* as 8 */
    kXoExternalCallbackGetFieldById = 10,     /* as 8 */
    kXoExternalCallbackSetFieldByName = 11,   /* reference, card flag, text */
    kXoExternalCallbackSetFieldByNumber = 12, /* as 11 */
    kXoExternalCallbackSetFieldById = 13,     /* as 11 */
    kXoExternalCallbackShowImageByName = 14,  /* reference, card flag */
    kXoExternalCallbackShowImageByNumber = 15,
    kXoExternalCallbackShowImageById = 16,
    kXoExternalCallbackGetVariable = 17,         /* name; its value */
    kXoExternalCallbackSetVariable = 18,         /* name, value */
    kXoExternalCallbackGetVariableEx = 19,       /* name, key, XoExternalString* (registered) */
    kXoExternalCallbackSetVariableEx = 20,       /* name, key, const XoExternalString* */
    kXoExternalCallbackGetArray = 21,            /* name, unused, XoExternalStringArray* */
    kXoExternalCallbackSetArray = 22,            /* name, unused, const XoExternalStringArray* */
    kXoExternalCallbackAddRunloopAction = 23,    /* callback, context, out handle */
    kXoExternalCallbackRemoveRunloopAction = 24, /* handle */
    kXoExternalCallbackRunloopWait = 25,
    kXoExternalCallbackStackToWindowRect = 26, /* window, int32_t[4] in place */
    kXoExternalCallbackWindowToStackRect = 27,
    kXoExternalCallbackSendCardMessageUTF8 = 28,
    kXoExternalCallbackEvaluateUTF8 = 29,
    kXoExternalCallbackGetGlobalUTF8 = 30,
    kXoExternalCallbackSetGlobalUTF8 = 31,
    kXoExternalCallbackGetFieldByNameUTF8 = 32,
    kXoExternalCallbackGetFieldByNumberUTF8 = 33,
    kXoExternalCallbackGetFieldByIdUTF8 = 34,
    kXoExternalCallbackSetFieldByNameUTF8 = 35,
    kXoExternalCallbackSetFieldByNumberUTF8 = 36,
    kXoExternalCallbackSetFieldByIdUTF8 = 37,
    kXoExternalCallbackShowImageByNameUTF8 = 38,
    kXoExternalCallbackShowImageByNumberUTF8 = 39,
    kXoExternalCallbackShowImageByIdUTF8 = 40,
    kXoExternalCallbackGetVariableUTF8 = 41,
    kXoExternalCallbackSetVariableUTF8 = 42,
    kXoExternalCallbackGetVariableExUTF8 = 43,       /* value as UTF-8 (registered) */
    kXoExternalCallbackGetVariableExUTF8Native = 44, /* value as native (registered) */
    kXoExternalCallbackSetVariableExUTF8 = 45,       /* value given as UTF-8 */
    kXoExternalCallbackSetVariableExUTF8Native = 46, /* value given as native */
    kXoExternalCallbackGetArrayUTF8 = 47,
    kXoExternalCallbackGetArrayUTF8Native = 48,
    kXoExternalCallbackSetArrayUTF8 = 49,
    kXoExternalCallbackSetArrayUTF8Native = 50,
    kXoExternalCallbackLoadLibrary = 51,     /* UTF-8 path, void** out handle */
    kXoExternalCallbackUnloadLibrary = 52,   /* handle */
    kXoExternalCallbackResolveSymbol = 53,   /* handle, UTF-8 name, void** out pointer */
    kXoExternalCallbackDisplayQuery = 54,    /* not answered on this platform: retval 1 */
    kXoExternalCallbackNativeToUTF8 = 55,    /* text (registered) */
    kXoExternalCallbackUTF8ToNative = 56,    /* text (registered) */
    kXoExternalCallbackLibraryPathUTF8 = 57, /* handle; the library's file */
    kXoExternalCallbackCount = 59
};

/* Text with a length (values may hold NULs). */
typedef struct XoExternalString {
    const char* buffer;
    int length;
} XoExternalString;

/* The elements of an array variable (callbacks 21, 22 and their UTF-8 forms). */
typedef struct XoExternalStringArray {
    int count;
    XoExternalString* values;
    char** keys;
} XoExternalStringArray;

typedef void (*XoExternalRunloopCallback)(void* context);

/* The security checks (1 allowed, 0 barred) passed to "configureSecurity". */
typedef struct XoExternalSecurityTable {
    int (*can_access_files)(void);
    int (*can_access_host)(const char* host); /* native */
    int (*can_access_libraries)(void);
    int (*can_access_files_utf8)(void);
    int (*can_access_host_utf8)(const char* host); /* UTF-8 */
    int (*can_access_libraries_utf8)(void);
} XoExternalSecurityTable;

/* The entry points of a version-0 external. */
typedef void (*XoExternalSetInterfaceVersionEntry)(unsigned int version);
typedef void (*XoExternalGetXtableEntry)(const XoExternalCallback* callbacks, void (*engine_free)(void*),
                                         const char** r_name, const XoExternalV0HandlerRow** r_table,
                                         void (**r_free)(void*));
typedef void (*XoExternalConfigureSecurityEntry)(const XoExternalSecurityTable* table);
typedef void (*XoExternalShutdownXtableEntry)(void);

/* ---- Version 1 ---------------------------------------------------------------------------- */

/* The engine's variable objects and object handles (opaque). */
typedef struct XoExternalVariable* XoExternalVariableRef;
typedef struct XoExternalObject* XoExternalObjectRef;

/* A handler: false fails the calling statement with the result variable's value as hint. */
typedef XoExternalBool (*XoExternalV1Handler)(XoExternalVariableRef* arguments, uint32_t count,
                                              XoExternalVariableRef result);

#define XO_EXTERNAL_HANDLER_COMMAND 1u
#define XO_EXTERNAL_HANDLER_FUNCTION 2u

/* One handler row; the array ends at a row of type 0. */
typedef struct XoExternalV1HandlerRow {
    uint32_t type; /* 1 command, other non-zero values function */
    const char* name;
    XoExternalV1Handler callback;
} XoExternalV1HandlerRow;

/* What "XoExternalDescribe" answers (owned by the library, valid while it is loaded). */
typedef struct XoExternalV1Description {
    uint32_t reserved_1;
    uint32_t reserved_2;
    const char* name;
    const XoExternalV1HandlerRow* handlers;
} XoExternalV1Description;

/* Result codes of the interface record's functions. */
typedef uint32_t XoExternalError;
enum {
    kXoExternalErrorNone = 0,
    kXoExternalErrorFailed = 1,
    kXoExternalErrorNotImplemented = 2,
    kXoExternalErrorNoVariable = 3,
    kXoExternalErrorNoValue = 4,
    kXoExternalErrorNoIterator = 5,
    kXoExternalErrorBadValueType = 8,
    kXoExternalErrorNotABoolean = 9,
    kXoExternalErrorNotANumber = 10,
    kXoExternalErrorNotAnInteger = 11,
    kXoExternalErrorNotAString = 12,
    kXoExternalErrorNotACString = 13,
    kXoExternalErrorNotAnArray = 14,
    kXoExternalErrorOutOfRange = 16,
    kXoExternalErrorNotAnObject = 18,
    kXoExternalErrorBadVariableQuery = 19,
    kXoExternalErrorBadContextQuery = 20,
    kXoExternalErrorNoObject = 23,
    kXoExternalErrorNoExpression = 24,
    kXoExternalErrorNoMessage = 25,
    kXoExternalErrorNoArguments = 26,
    kXoExternalErrorBadChunk = 27,
    kXoExternalErrorObjectGone = 29,
    kXoExternalErrorNoDefaultStack = 30,
    kXoExternalErrorScriptFailed = 32,
    kXoExternalErrorExitToTop = 33,
    kXoExternalErrorNoPropertyName = 34,
    kXoExternalErrorNoValueVariable = 35,
    kXoExternalErrorBadEngineQuery = 36
};

/* The options word: the value type (bits 0-7), number format (26-27), octal conversion (28-29)
 * and case sensitivity of keys (30-31). Store, append and the key functions take a pointer to
 * the C value of the type (for type 6 a pointer to the const char *); type 0 takes the
 * XoExternalVariableRef itself. Fetch writes through a pointer to the C value, or into the
 * variable given for type 0. */
enum {
    kXoExternalTypeVariable = 0,      /* XoExternalVariableRef */
    kXoExternalTypeBoolean = 1,       /* XoExternalBool */
    kXoExternalTypeInteger = 2,       /* int32_t */
    kXoExternalTypeCardinal = 3,      /* uint32_t */
    kXoExternalTypeReal = 4,          /* double */
    kXoExternalTypeString = 5,        /* XoExternalString, native */
    kXoExternalTypeCString = 6,       /* const char *, native */
    kXoExternalTypeUTF8String = 7,    /* XoExternalString, UTF-8 (length in bytes) */
    kXoExternalTypeUTF8CString = 8,   /* const char *, UTF-8 */
    kXoExternalTypeUTF16String = 9,   /* XoExternalUTF16String */
    kXoExternalTypeUTF16CString = 10, /* const uint16_t * */
    kXoExternalTypeChar = 22,         /* char, native */
    kXoExternalTypeMask = 0xff
};
#define XO_EXTERNAL_NUMBER_FORMAT_CONTEXT (0u << 26)
#define XO_EXTERNAL_NUMBER_FORMAT_DECIMAL (1u << 26)    /* "%f" */
#define XO_EXTERNAL_NUMBER_FORMAT_SCIENTIFIC (2u << 26) /* "%e" */
#define XO_EXTERNAL_NUMBER_FORMAT_COMPACT (3u << 26)    /* "%0.16g" */
#define XO_EXTERNAL_CONVERT_OCTALS_CONTEXT (0u << 28)
#define XO_EXTERNAL_CONVERT_OCTALS_ON (1u << 28)
#define XO_EXTERNAL_CONVERT_OCTALS_OFF (2u << 28)
#define XO_EXTERNAL_CASE_SENSITIVE_CONTEXT (0u << 30)
#define XO_EXTERNAL_CASE_SENSITIVE_ON (1u << 30)
#define XO_EXTERNAL_CASE_SENSITIVE_OFF (2u << 30)

/* UTF-16 text with a unit count. Strings fetched as types 7 to 10 are new buffers that the
 * caller frees with free(). */
typedef struct XoExternalUTF16String {
    const uint16_t* buffer;
    uint32_t length;
} XoExternalUTF16String;

/* Options of XoExternalRunOnMainThread. */
#define XO_EXTERNAL_RUN_DEFERRED 1u      /* do not wait */
#define XO_EXTERNAL_RUN_WITH_ARGUMENT 2u /* the callback takes a second argument */
#define XO_EXTERNAL_RUN_UNSAFE 4u        /* the ordinary queue instead of the safe one */
#define XO_EXTERNAL_RUN_IMMEDIATE 16u    /* call at once on the calling thread */
#define XO_EXTERNAL_RUN_IMMEDIATE_2 32u

/* Context queries (XoExternalContextQuery). */
enum {
    kXoExternalContextThis = 1,
    kXoExternalContextTarget = 2,
    kXoExternalContextResult = 3,
    kXoExternalContextIt = 4,
    kXoExternalContextCaseSensitive = 5,
    kXoExternalContextConvertOctals = 6,
    kXoExternalContextItemDelimiter = 8,
    kXoExternalContextLineDelimiter = 9,
    kXoExternalContextColumnDelimiter = 10,
    kXoExternalContextRowDelimiter = 11,
    kXoExternalContextDefaultStack = 12,
    kXoExternalContextDefaultCard = 13,
    kXoExternalContextWholeMatches = 14,
    kXoExternalContextUnicodeAware = 19
};

/* Variable queries (XoExternalVariableQuery). */
enum {
    kXoExternalVariableIsTemporary = 1,
    kXoExternalVariableIsTransient = 2,
    kXoExternalVariableFormat = 3,
    kXoExternalVariableRetainCount = 4,
    kXoExternalVariableIsAnArray = 5,
    kXoExternalVariableIsASequence = 6,
    kXoExternalVariableIsEmpty = 7
};

/* Statuses of XoExternalObjectDispatch. */
enum {
    kXoExternalDispatchHandled = 0,
    kXoExternalDispatchNotHandled = 1,
    kXoExternalDispatchPassed = 2,
    kXoExternalDispatchError = 3,
    kXoExternalDispatchExit = 4
};

typedef void (*XoExternalThreadCallback)(void* context);

#define XO_EXTERNAL_INTERFACE_VERSION 7u

/* The engine interface record handed to "XoExternalInitialize": the version word, then 32
 * functions in this order. */
typedef struct XoExternalInterfaceTable {
    uint32_t version;
    XoExternalError (*run_on_main_thread)(void* callback, void* context, uint32_t options);
    XoExternalError (*context_query_char)(uint32_t query, char* r_char);
    XoExternalError (*variable_create)(XoExternalVariableRef* r_variable);
    XoExternalError (*variable_retain)(XoExternalVariableRef variable);
    XoExternalError (*variable_release)(XoExternalVariableRef variable);
    XoExternalError (*variable_query)(XoExternalVariableRef variable, uint32_t query, void* r_result);
    XoExternalError (*variable_clear)(XoExternalVariableRef variable);
    XoExternalError (*variable_exchange)(XoExternalVariableRef left, XoExternalVariableRef right);
    XoExternalError (*variable_store)(XoExternalVariableRef variable, uint32_t options, const void* value);
    XoExternalError (*variable_fetch)(XoExternalVariableRef variable, uint32_t options, void* r_value);
    XoExternalError (*variable_append)(XoExternalVariableRef variable, uint32_t options, const void* value);
    XoExternalError (*not_implemented_1)(void);
    XoExternalError (*not_implemented_2)(void);
    XoExternalError (*variable_count_keys)(XoExternalVariableRef variable, uint32_t* r_count);
    XoExternalError (*variable_iterate_keys)(XoExternalVariableRef variable, uintptr_t* x_iterator,
                                             uint32_t options, void* r_key, XoExternalVariableRef* r_element);
    XoExternalError (*variable_remove_key)(XoExternalVariableRef variable, uint32_t options, const void* key);
    XoExternalError (*variable_lookup_key)(XoExternalVariableRef variable, uint32_t options, const void* key,
                                           XoExternalBool ensure, XoExternalVariableRef* r_element);
    XoExternalError (*object_resolve)(const char* chunk, XoExternalObjectRef* r_object);
    XoExternalError (*object_exists)(XoExternalObjectRef object, XoExternalBool* r_exists);
    XoExternalError (*object_retain)(XoExternalObjectRef object);
    XoExternalError (*object_release)(XoExternalObjectRef object);
    XoExternalError (*object_dispatch)(XoExternalObjectRef object, uint32_t is_function, const char* message,
                                       XoExternalVariableRef* arguments, uint32_t count, uint32_t* r_status);
    XoExternalError (*wait)(void* unused, uint32_t options);
    XoExternalError (*break_wait)(void);
    XoExternalError (*object_get)(XoExternalObjectRef object, uint32_t options, const char* property,
                                  const char* key, XoExternalVariableRef r_value);
    XoExternalError (*object_set)(XoExternalObjectRef object, uint32_t options, const char* property,
                                  const char* key, XoExternalVariableRef value);
    XoExternalError (*engine_query)(uint32_t query, double* r_value);
    XoExternalError (*object_update)(XoExternalObjectRef object, uint32_t options, const int32_t* rectangle);
    XoExternalError (*context_evaluate)(const char* expression, uint32_t unused_1,
                                        XoExternalVariableRef* unused_2, uint32_t unused_3,
                                        XoExternalVariableRef r_value);
    XoExternalError (*context_execute)(const char* statements, uint32_t unused_1,
                                       XoExternalVariableRef* unused_2, uint32_t unused_3);
    XoExternalError (*context_query)(uint32_t query, uint32_t options, void* r_result);
    XoExternalError (*reserved)(void);
} XoExternalInterfaceTable;

/* The entry points of a version-1 external. */
typedef const XoExternalV1Description* (*XoExternalDescribeEntry)(void);
typedef XoExternalBool (*XoExternalInitializeEntry)(const XoExternalInterfaceTable* engine);
typedef void (*XoExternalFinalizeEntry)(void);

#ifdef __cplusplus
}
#endif

#endif /* TARVISH_EXTERNAL_H */
