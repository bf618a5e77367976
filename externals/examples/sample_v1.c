/* An example version-1 external: handlers over the engine's variable objects, reaching the
 * engine through its interface record. The tests load it. */
#include "externals/tarvish_external.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The engine's interface record, kept by XoExternalInitialize once the version has matched.
   Handlers call through it without testing it, so none may run before initialisation has
   succeeded. */
static const XoExternalInterfaceTable *s_engine;
static int s_initialized, s_finalized;

/* Stores the message as the handler's result and returns 0, the failure value, so a handler can
   report and leave in one statement. For C strings variable_store takes the address of the
   pointer, not the pointer itself. */
static XoExternalBool fail(XoExternalVariableRef result, const char *message) {
    s_engine->variable_store(result, kXoExternalTypeCString, &message);
    return 0;
}

/* The success counterpart of fail: the same store, but it returns 1. Handlers that build their
   answer in a local buffer end with it. */
static XoExternalBool store_text(XoExternalVariableRef result, const char *text) {
    s_engine->variable_store(result, kXoExternalTypeCString, &text);
    return 1;
}

/* xvSum(a, b, ...): the sum as a number. */
static XoExternalBool sum(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    /* Without this test an empty call would give 0, as xAdd does in the version-0 sample; here it
       is an error. */
    if (count == 0) return fail(result, "xvSum needs arguments");
    double total = 0;
    for (uint32_t i = 0; i < count; i++) {
        double value = 0;
        /* The engine does the conversion to a double, so no text is parsed here. The first
           argument that cannot be converted ends the handler, and the message takes the place of
           any partial sum. */
        if (s_engine->variable_fetch(arguments[i], kXoExternalTypeReal, &value) != kXoExternalErrorNone)
            return fail(result, "xvSum: not a number");
        total += value;
    }
    s_engine->variable_store(result, kXoExternalTypeReal, &total);
    return 1;
}

/* xvFetch(value, type): "code:value" of fetching the value as the type (2 signed, 3 unsigned,
 * 4 double, 1 boolean, 6 native text). */
static XoExternalBool fetch(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    if (count < 2) return fail(result, "xvFetch needs a value and a type");
    int32_t type = 0;
    uint32_t options = 0;
    s_engine->variable_fetch(arguments[1], kXoExternalTypeInteger, &type);
    /* The optional third argument holds extra bits, which are combined with the type in a single
       word for the fetch below. Without it they are 0 and the type goes through unchanged. */
    if (count > 2) s_engine->variable_fetch(arguments[2], kXoExternalTypeCardinal, &options);
    char text[128];
    XoExternalError error = 0;
    /* Each case passes a variable of the C type that the engine is to write, so the type code and
       the variable's size must agree. Fetching "12" as type 2 gives "0:12", where 0 is the error
       code for success. */
    switch (type) {
    case kXoExternalTypeBoolean: {
        XoExternalBool value = 0;
        error = s_engine->variable_fetch(arguments[0], (uint32_t)type | options, &value);
        snprintf(text, sizeof text, "%u:%s", error, error == 0 ? (value ? "true" : "false") : "");
        break;
    }
    case kXoExternalTypeInteger: {
        /* Starts at 0 so that the line printed after a failed fetch does not show an uninitialised
           number. The error code before the colon tells a failure from a real 0. */
        int32_t value = 0;
        error = s_engine->variable_fetch(arguments[0], (uint32_t)type | options, &value);
        snprintf(text, sizeof text, "%u:%d", error, value);
        break;
    }
    case kXoExternalTypeCardinal: {
        uint32_t value = 0;
        error = s_engine->variable_fetch(arguments[0], (uint32_t)type | options, &value);
        snprintf(text, sizeof text, "%u:%u", error, value);
        break;
    }
    case kXoExternalTypeReal: {
        double value = 0;
        error = s_engine->variable_fetch(arguments[0], (uint32_t)type | options, &value);
        snprintf(text, sizeof text, "%u:%g", error, value);
        break;
    }
    default: {
        const char *value = "";
        error = s_engine->variable_fetch(arguments[0], (uint32_t)type | options, &value);
        /* The pointer is used only when the fetch succeeded. Text beyond the 128-byte buffer is
           cut off by snprintf. */
        snprintf(text, sizeof text, "%u:%s", error, error == 0 ? value : "");
        break;
    }
    }
    return store_text(result, text);
}

/* xvSwap a, b: exchanges the values of two variables of the caller. */
static XoExternalBool swap(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    if (count != 2) return fail(result, "xvSwap needs two variables");
    /* The arguments are references to the caller's variables, so the engine exchanges the values
       in place and nothing has to be copied through this library. */
    s_engine->variable_exchange(arguments[0], arguments[1]);
    return 1;
}

/* xvAppend a, text: appends to a variable of the caller. */
static XoExternalBool append(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    if (count != 2) return fail(result, "xvAppend needs a variable and a text");
    /* With kXoExternalTypeVariable the reference itself is passed, not its address as with C
       strings. The comparison turns error code 0 into the handler's success value 1; a failed
       append returns 0 without storing a message. */
    return s_engine->variable_append(arguments[0], kXoExternalTypeVariable, arguments[1]) == 0;
}

/* xvSetIt value: puts the value into the caller's "it". */
static XoExternalBool set_it(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    XoExternalVariableRef it = NULL;
    if (count != 1) return fail(result, "xvSetIt needs a value");
    /* The engine writes a reference to the caller's "it" into the local variable, and storing
       through that reference changes the caller's value. */
    if (s_engine->context_query(kXoExternalContextIt, 0, &it) != 0) return fail(result, "no it");
    s_engine->variable_store(it, kXoExternalTypeVariable, arguments[0]);
    return 1;
}

/* xvEval(expression): its value in the calling handler. */
static XoExternalBool eval(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    const char *expression = NULL;
    /* The count is tested first, so the argument is not read when it is missing. */
    if (count != 1 || s_engine->variable_fetch(arguments[0], kXoExternalTypeUTF8CString, &expression) != 0)
        return fail(result, "xvEval needs an expression");
    /* The evaluation writes its value straight into result, so success needs no further store. On
       failure, fail puts its message there. */
    XoExternalError error = s_engine->context_evaluate(expression, 0, NULL, 0, result);
    /* A string fetched as kXoExternalTypeUTF8CString is released by this library. That has to wait
       until the evaluation has finished with the expression. */
    free((void *)expression);
    return error == 0 ? 1 : fail(result, "evaluation failed");
}

/* xvDispatch object, message, argument ...: sends the message; the result is the status. */
static XoExternalBool dispatch(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    const char *chunk = NULL, *message = NULL;
    if (count < 2) return fail(result, "xvDispatch needs an object and a message");
    s_engine->variable_fetch(arguments[0], kXoExternalTypeUTF8CString, &chunk);
    s_engine->variable_fetch(arguments[1], kXoExternalTypeUTF8CString, &message);
    XoExternalObjectRef object = NULL;
    XoExternalError error = s_engine->object_resolve(chunk, &object);
    /* The 99 stays when the object cannot be resolved and no message is sent. A resolve error of
       7, for example, would give "7/99". */
    uint32_t status = 99;
    if (error == 0) {
        /* The first two arguments name the object and the message; the rest are passed on without
           copying. The count test above keeps the unsigned count - 2 from wrapping around. The
           object is released only on this path, since a failed resolve yields none. */
        error = s_engine->object_dispatch(object, 0, message, arguments + 2, count - 2, &status);
        s_engine->object_release(object);
    }
    free((void *)chunk);
    free((void *)message);
    char text[32];
    snprintf(text, sizeof text, "%u/%u", error, status);
    return store_text(result, text);
}

/* xvProp(object, property [, key]): a property of an object. */
static XoExternalBool get_prop(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    /* All three start as NULL. The key stays NULL when only two arguments are given, which asks
       for the property as a whole, and free accepts a NULL pointer, so the clean-up needs no
       tests. */
    const char *chunk = NULL, *property = NULL, *key = NULL;
    if (count < 2) return fail(result, "xvProp needs an object and a property");
    s_engine->variable_fetch(arguments[0], kXoExternalTypeUTF8CString, &chunk);
    s_engine->variable_fetch(arguments[1], kXoExternalTypeUTF8CString, &property);
    if (count > 2) s_engine->variable_fetch(arguments[2], kXoExternalTypeUTF8CString, &key);
    XoExternalObjectRef object = NULL;
    XoExternalError error = s_engine->object_resolve(chunk, &object);
    if (error == 0) {
        /* The property's value goes directly into result. The strings are freed only after this
           call, because it still reads the property name and the key. */
        error = s_engine->object_get(object, 0, property, key, result);
        s_engine->object_release(object);
    }
    free((void *)chunk);
    free((void *)property);
    free((void *)key);
    if (error != 0) {
        char text[32];
        snprintf(text, sizeof text, "error %u", error);
        return fail(result, text);
    }
    return 1;
}

/* xvSetProp object, property, value. */
static XoExternalBool set_prop(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    const char *chunk = NULL, *property = NULL;
    if (count != 3) return fail(result, "xvSetProp needs an object, a property and a value");
    s_engine->variable_fetch(arguments[0], kXoExternalTypeUTF8CString, &chunk);
    s_engine->variable_fetch(arguments[1], kXoExternalTypeUTF8CString, &property);
    XoExternalObjectRef object = NULL;
    XoExternalError error = s_engine->object_resolve(chunk, &object);
    if (error == 0) {
        /* The new value is passed as the caller's variable reference, so it keeps its type and is
           not turned into text here. The NULL is the place of the key that xvProp can supply. */
        error = s_engine->object_set(object, 0, property, NULL, arguments[2]);
        s_engine->object_release(object);
    }
    free((void *)chunk);
    free((void *)property);
    return error == 0 ? 1 : fail(result, "cannot set");
}

/* xvKeys(array): the number of keys and the sum of the numeric elements. */
static XoExternalBool keys(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    uint32_t total = 0;
    if (count != 1) return fail(result, "xvKeys needs an array");
    XoExternalError error = s_engine->variable_count_keys(arguments[0], &total);
    if (error != 0) return fail(result, "not an array");
    /* The engine keeps its position in this variable between calls; it must start at 0 and not be
       changed inside the loop. */
    uintptr_t iterator = 0;
    double sum = 0;
    const char *key = NULL;
    XoExternalVariableRef element = NULL;
    for (uint32_t i = 0; i < total; i++) {
        /* The count taken beforehand limits the loop, and a failing step ends it early. The total
           printed is still the count from variable_count_keys. */
        if (s_engine->variable_iterate_keys(arguments[0], &iterator, kXoExternalTypeUTF8CString, &key, &element) != 0)
            break;
        double value = 0;
        /* Elements that are not numbers are left out of the sum but still counted: 1, "x" and 2.5
           give "3 keys, sum 3.5". */
        if (s_engine->variable_fetch(element, kXoExternalTypeReal, &value) == 0) sum += value;
        /* The element reference and the key string are both given up in the same round, because
           the next step overwrites the two pointers. */
        s_engine->variable_release(element);
        free((void *)key);
    }
    char text[64];
    snprintf(text, sizeof text, "%u keys, sum %g", total, sum);
    return store_text(result, text);
}

/* xvEnsure a, key: the element of the caller's array under the key, added empty when absent. */
static XoExternalBool ensure(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    const char *key = NULL;
    if (count != 2) return fail(result, "xvEnsure needs an array and a key");
    s_engine->variable_fetch(arguments[1], kXoExternalTypeCString, &key);
    XoExternalVariableRef element = NULL;
    /* The 1 asks for a missing key to be added, so this function can change the caller's array.
       The key is passed by address, as C strings are elsewhere here. */
    XoExternalError error = s_engine->variable_lookup_key(arguments[0], kXoExternalTypeCString, &key, 1, &element);
    if (error != 0 || element == NULL) return fail(result, "no element");
    s_engine->variable_store(result, kXoExternalTypeVariable, element);
    /* Released after the store, which still reads the element through this reference. */
    s_engine->variable_release(element);
    return 1;
}

/* xvRun(options): "code/runs" of asking the engine to run a callback with the options. */
static int s_runs;

static void run_callback(void *context) {
    (void)context;
    s_runs++;
}

static XoExternalBool run(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    uint32_t options = 0;
    if (count != 1 || s_engine->variable_fetch(arguments[0], kXoExternalTypeCardinal, &options) != 0)
        return fail(result, "xvRun needs options");
    /* Reset so that the number describes this call alone. A callback that runs before
       run_on_main_thread returns gives "0/1"; one that runs later is not in the text, which is
       built right after the call. */
    s_runs = 0;
    XoExternalError error = s_engine->run_on_main_thread((void *)run_callback, NULL, options);
    char text[32];
    snprintf(text, sizeof text, "%u/%d", error, s_runs);
    return store_text(result, text);
}

/* xvCounts(): how often the engine initialised and finalised the library. */
static XoExternalBool counts(XoExternalVariableRef *arguments, uint32_t count, XoExternalVariableRef result) {
    (void)arguments;
    (void)count;
    char text[32];
    snprintf(text, sizeof text, "%d/%d", s_initialized, s_finalized);
    return store_text(result, text);
}

/* The row with the zero kind and NULL name ends the table and must stay last. The xGreet row
   points to sum, so a wrong choice between the two libraries would show as a number or an error
   instead of a greeting. */
static const XoExternalV1HandlerRow kHandlers[] = {
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvSum", sum},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvFetch", fetch},
    {XO_EXTERNAL_HANDLER_COMMAND, "xvSwap", swap},
    {XO_EXTERNAL_HANDLER_COMMAND, "xvAppend", append},
    {XO_EXTERNAL_HANDLER_COMMAND, "xvSetIt", set_it},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvEval", eval},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvDispatch", dispatch},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvProp", get_prop},
    {XO_EXTERNAL_HANDLER_COMMAND, "xvSetProp", set_prop},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvKeys", keys},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvEnsure", ensure},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvCounts", counts},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xvRun", run},
    {XO_EXTERNAL_HANDLER_FUNCTION, "xGreet", sum}, /* loses to the version-0 xGreet loaded first */
    {0, NULL, NULL},
};

static const XoExternalV1Description kDescription = {0, 0, "Sample Externals 1", kHandlers};

XO_EXTERNAL_EXPORT const XoExternalV1Description *XoExternalDescribe(void) {
    return &kDescription;
}

XO_EXTERNAL_EXPORT XoExternalBool XoExternalInitialize(const XoExternalInterfaceTable *engine) {
    /* The version is checked before the record is kept or another member is used, since a
       different version could lay the record out differently. On a mismatch it returns 0 and
       neither the pointer nor the counter changes. */
    if (engine->version != XO_EXTERNAL_INTERFACE_VERSION) return 0;
    s_engine = engine;
    s_initialized++;
    return 1;
}

XO_EXTERNAL_EXPORT void XoExternalFinalize(void) {
    /* Leaves the engine pointer as it is and only counts. Initialising, finalising and
       initialising again without unloading the library makes xvCounts report "2/1". */
    s_finalized++;
}
