/* An example version-0 external: commands and functions over C strings, and calls back into
 * the engine through its callback table. The tests load it. */
#include "externals/tarvish_external.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The callback table and the engine's release function, both stored by getXtable. Handlers such as
   get_var index the table without testing it, so getXtable has to run before they are called. */
static const XoExternalCallback *s_engine;
static void (*s_engine_free)(void *);
static int s_shutdowns;

/* Returns a malloc copy including the terminator, or NULL when memory runs out. Results need heap
   storage because getXtable gives the engine this library's free to release them with; a literal
   or a stack buffer must not be stored as a result directly. */
static char *copy_text(const char *text) {
    size_t length = strlen(text);
    char *copy = malloc(length + 1);
    if (copy != NULL) memcpy(copy, text, length + 1);
    return copy;
}

/* Replaces the result pointer without freeing what it held, so handlers call it before they have
   stored a text of their own, and then return. */
static void fail(char **r_result, XoExternalBool *r_error, const char *message) {
    *r_result = copy_text(message);
    *r_error = 1;
}

/* xGreet name: "Hello, name". */
static void greet(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)r_pass;
    if (count != 1) {
        fail(r_result, r_error, "xGreet needs one name");
        return;
    }
    /* The 8 extra bytes are the 7 characters of "Hello, " and the terminator. For "Ann" that is 3
       + 8 = 11 bytes, which "Hello, Ann" fills exactly. */
    char *text = malloc(strlen(arguments[0]) + 8);
    if (text == NULL) return;
    sprintf(text, "Hello, %s", arguments[0]);
    *r_result = text;
}

/* xAdd(a, b, ...): the sum of the numbers. */
static void add(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)r_pass;
    double sum = 0;
    for (int i = 0; i < count; i++) {
        char *end = NULL;
        double value = strtod(arguments[i], &end);
        /* The first test catches text with no number at its start, such as an empty argument,
           where strtod leaves end at the beginning. The second catches leftovers: "12abc" and "12
           " are refused, while " 12" passes because strtod skips leading blanks. */
        if (end == arguments[i] || *end != '\0') {
            fail(r_result, r_error, "xAdd: not a number");
            return;
        }
        sum += value;
    }
    char text[64];
    /* Fifteen significant digits hide binary rounding, so 0.1 and 0.2 give "0.3" and whole sums
       print without a decimal point. Without arguments the loop is skipped and the result is "0". */
    snprintf(text, sizeof text, "%.15g", sum);
    *r_result = copy_text(text);
}

/* xUpper(text): the text in capitals; the UTF-8 row replaces the native one. */
static void upper(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)r_pass;
    (void)r_error;
    char *text = copy_text(count > 0 ? arguments[0] : "");
    /* The loop works in place on the copy, leaving the engine's argument unchanged, and its first
       test covers a failed allocation. The cast to unsigned char matters because toupper is
       undefined for negative values, which bytes above 127 would be where char is signed. */
    for (char *c = text; c != NULL && *c != '\0'; c++)
        *c = (char)toupper((unsigned char)*c);
    *r_result = text;
}

/* Serves the "F" row of xUpper in kHandlers, while upper serves the "f" row. If the engine picked
   the wrong one of the two, the call would fail with this text instead of quietly giving a
   plausible result. */
static void upper_native(char *arguments[], int count, char **r_result, XoExternalBool *r_pass,
                         XoExternalBool *r_error) {
    (void)arguments;
    (void)count;
    (void)r_pass;
    fail(r_result, r_error, "the native row must not be called");
}

/* The callback's answer as the handler's result, and its retval as the error flag. */
static void answer(char *text, int retval, char **r_result, XoExternalBool *r_error, int registered) {
    /* A text the engine hands over is released with s_engine_free, not with free, because it comes
       from the engine's side. A nonzero registered means the engine keeps the string, so it is
       left alone. Even a failed callback may have returned a text, hence the release on this path
       too. */
    if (retval != 0) {
        if (text != NULL && !registered) s_engine_free(text);
        fail(r_result, r_error, "callback failed");
        return;
    }
    *r_result = copy_text(text != NULL ? text : "");
    /* The release comes after copy_text, which still reads the text. The result is therefore this
       library's own malloc block, while the engine's block goes back to the engine. */
    if (text != NULL && !registered) s_engine_free(text);
}

/* xGetVar(name): the value of a variable of the calling handler. */
static void get_var(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)r_pass;
    int retval = 0;
    /* A missing argument becomes an empty name instead of a read past the arguments. The final 0
       passed to answer marks the returned text as one this library must release. */
    char *text = s_engine[kXoExternalCallbackGetVariable](count > 0 ? arguments[0] : "", NULL, NULL, &retval);
    answer(text, retval, r_result, r_error, 0);
}

/* xSetVar name, value. */
static void set_var(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)r_pass;
    int retval = 0;
    if (count != 2) {
        fail(r_result, r_error, "xSetVar needs a name and a value");
        return;
    }
    s_engine[kXoExternalCallbackSetVariable](arguments[0], arguments[1], NULL, &retval);
    /* On success the result pointer is left untouched, so the command yields no text of its own. */
    if (retval != 0) fail(r_result, r_error, "no such variable");
}

/* xSetGlobal name, value. */
static void set_global(char *arguments[], int count, char **r_result, XoExternalBool *r_pass,
                       XoExternalBool *r_error) {
    (void)r_pass;
    int retval = 0;
    if (count != 2) {
        fail(r_result, r_error, "xSetGlobal needs a name and a value");
        return;
    }
    s_engine[kXoExternalCallbackSetGlobal](arguments[0], arguments[1], NULL, &retval);
}

/* xEval(expression): its value in the calling handler. */
static void eval(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)r_pass;
    int retval = 0;
    char *text = s_engine[kXoExternalCallbackEvaluate](count > 0 ? arguments[0] : "", NULL, NULL, &retval);
    answer(text, retval, r_result, r_error, 0);
}

/* xSend script: runs the script in the default card; the result tells how it ended. */
static void send(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)r_pass;
    (void)r_error;
    /* Starts at -1 so that a callback which leaves retval alone shows up as "sent -1" and cannot
       be confused with one that reported 0. */
    int retval = -1;
    s_engine[kXoExternalCallbackSendCardMessage](count > 0 ? arguments[0] : "", NULL, NULL, &retval);
    char text[32];
    snprintf(text, sizeof text, "sent %d", retval);
    *r_result = copy_text(text);
}

/* xPassMe: passes the message on. */
static void pass_me(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)arguments;
    (void)count;
    (void)r_result;
    (void)r_error;
    *r_pass = 1;
}

/* xArrayKeys(name): the number of elements, then "key=value" for each, sorted by key. */
static int compare_keys(const void *a, const void *b) {
    /* qsort passes pointers to the array slots, and the slots are themselves char pointers, hence
       the extra dereference. Whole lines are compared by byte value, so "10=x" comes before "2=y". */
    return strcmp(*(char *const *)a, *(char *const *)b);
}

/* Asks the engine for the array twice with the same record: first with both pointers NULL to learn
   the count, then with arrays of that size to be filled. The lines are built and sorted before
   being joined, so the output does not depend on the engine's order of elements. */
static void array_keys(char *arguments[], int count, char **r_result, XoExternalBool *r_pass,
                       XoExternalBool *r_error) {
    (void)r_pass;
    int retval = 0;
    XoExternalStringArray record = {0, NULL, NULL};
    const char *name = count > 0 ? arguments[0] : "";
    s_engine[kXoExternalCallbackGetArray](name, NULL, (const char *)&record, &retval);
    if (retval != 0) {
        fail(r_result, r_error, "no such array");
        return;
    }
    int total = record.count;
    /* The extra slot keeps the requested size above zero for an empty array, where calloc could
       otherwise return NULL. */
    record.values = calloc((size_t)total + 1, sizeof *record.values);
    record.keys = calloc((size_t)total + 1, sizeof *record.keys);
    s_engine[kXoExternalCallbackGetArray](name, NULL, (const char *)&record, &retval);
    char **lines = calloc((size_t)record.count + 1, sizeof *lines);
    /* The 16 bytes cover the digits of the count and the terminator; the loop then adds the length
       of a line plus one for its comma. With a=1 and b=22 the size is 16 + 4 + 5 = 25, and
       "2,a=1,b=22" needs 11. */
    size_t size = 16;
    for (int i = 0; i < record.count; i++) {
        /* The 2 extra bytes are for "=" and the terminator. The value is printed with an explicit
           length because its record carries one and the code does not count on a terminator. */
        lines[i] = malloc(strlen(record.keys[i]) + (size_t)record.values[i].length + 2);
        sprintf(lines[i], "%s=%.*s", record.keys[i], record.values[i].length, record.values[i].buffer);
        size += strlen(lines[i]) + 1;
    }
    qsort(lines, (size_t)record.count, sizeof *lines, compare_keys);
    char *text = malloc(size);
    sprintf(text, "%d", total);
    for (int i = 0; i < record.count; i++) {
        strcat(text, ",");
        strcat(text, lines[i]);
        free(lines[i]);
    }
    free(lines);
    /* Only the two arrays allocated here are freed. The key and value strings they point to are
       not released by this handler. */
    free(record.values);
    free(record.keys);
    *r_result = text;
}

/* xMakeArray name, v1, v2 ...: stores the values under 1, 2, 3 ... */
static void make_array(char *arguments[], int count, char **r_result, XoExternalBool *r_pass,
                       XoExternalBool *r_error) {
    (void)r_pass;
    int retval = 0;
    if (count < 1) {
        fail(r_result, r_error, "xMakeArray needs a name");
        return;
    }
    XoExternalString values[16];
    /* The first argument is the array's name, so count - 1 values remain, capped at the 16 slots
       of the local array. With 20 values the first 16 are sent; with only a name, n is 0 and an
       empty record goes out. */
    int n = count - 1 < 16 ? count - 1 : 16;
    for (int i = 0; i < n; i++) {
        /* The records borrow the argument strings without copying them, so they are valid only
           during this call. */
        values[i].buffer = arguments[i + 1];
        values[i].length = (int)strlen(arguments[i + 1]);
    }
    XoExternalStringArray record = {n, values, NULL};
    s_engine[kXoExternalCallbackSetArray](arguments[0], NULL, (const char *)&record, &retval);
    if (retval != 0) fail(r_result, r_error, "cannot store");
}

/* xElement(name, key): one element through callback 19 (its string is registered). */
static void element(char *arguments[], int count, char **r_result, XoExternalBool *r_pass,
                    XoExternalBool *r_error) {
    (void)r_pass;
    int retval = 0;
    XoExternalString value = {NULL, 0};
    if (count != 2) {
        fail(r_result, r_error, "xElement needs a name and a key");
        return;
    }
    s_engine[kXoExternalCallbackGetVariableEx](arguments[0], arguments[1], (const char *)&value, &retval);
    if (retval != 0) {
        fail(r_result, r_error, "no such variable");
        return;
    }
    /* The value arrives as a buffer with a length, so the terminator is added here, in the one
       extra byte. The buffer is not freed, since a registered string stays with the engine. */
    char *text = malloc((size_t)value.length + 1);
    memcpy(text, value.buffer, (size_t)value.length);
    text[value.length] = '\0';
    *r_result = text;
}

/* xFail: reports an error without a text. */
static void fail_silently(char *arguments[], int count, char **r_result, XoExternalBool *r_pass,
                          XoExternalBool *r_error) {
    (void)arguments;
    (void)count;
    (void)r_result;
    (void)r_pass;
    *r_error = 1;
}

/* xShutdowns(): how often the engine finalised the library. */
static void shutdowns(char *arguments[], int count, char **r_result, XoExternalBool *r_pass,
                      XoExternalBool *r_error) {
    (void)arguments;
    (void)count;
    (void)r_pass;
    (void)r_error;
    char text[32];
    snprintf(text, sizeof text, "%d", s_shutdowns);
    *r_result = copy_text(text);
}

/* xIdle rate: sets the engine's idle rate and counts the idles of the default stack. */
static int s_idles;

/* Takes no arguments, and its address is what idle gives the engine. The counter is not reset by a
   later xIdle, so once it has run, xIdles keeps answering true. */
static void count_idle(void) {
    s_idles++;
}

static void idle(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)r_pass;
    int retval = 0;
    if (count != 1) {
        fail(r_result, r_error, "xIdle needs a rate");
        return;
    }
    /* The callback's parameters are all strings, so the rate travels as a number inside the
       pointer itself and is not an address to read. Text that does not start with a number gives
       0. */
    s_engine[kXoExternalCallbackSetIdleRate]((const char *)(uintptr_t)strtoul(arguments[0], NULL, 10), NULL, NULL,
                                             &retval);
    s_engine[kXoExternalCallbackInstallIdle]((const char *)(uintptr_t)count_idle, NULL, NULL, &retval);
}

/* xIdles(): whether the idle function has run. */
static void idles(char *arguments[], int count, char **r_result, XoExternalBool *r_pass, XoExternalBool *r_error) {
    (void)arguments;
    (void)count;
    (void)r_pass;
    (void)r_error;
    *r_result = copy_text(s_idles > 0 ? "true" : "false");
}

/* The row with the empty name ends the table and must stay last. xUpper appears twice on purpose,
   and the letter's case tells the native row from the UTF-8 one. */
static const XoExternalV0HandlerRow kHandlers[] = {
    {"xGreet", "C", NULL, greet, NULL},
    {"xAdd", "F", NULL, add, NULL},
    {"xUpper", "F", NULL, upper_native, NULL},
    {"xUpper", "f", NULL, upper, NULL},
    {"xGetVar", "F", NULL, get_var, NULL},
    {"xSetVar", "C", NULL, set_var, NULL},
    {"xSetGlobal", "C", NULL, set_global, NULL},
    {"xEval", "F", NULL, eval, NULL},
    {"xSend", "C", NULL, send, NULL},
    {"xPassMe", "C", NULL, pass_me, NULL},
    {"xArrayKeys", "F", NULL, array_keys, NULL},
    {"xMakeArray", "C", NULL, make_array, NULL},
    {"xElement", "F", NULL, element, NULL},
    {"xFail", "C", NULL, fail_silently, NULL},
    {"xShutdowns", "F", NULL, shutdowns, NULL},
    {"xIdle", "C", NULL, idle, NULL},
    {"xIdles", "F", NULL, idles, NULL},
    {"", NULL, NULL, NULL, NULL},
};

/* Written by setExternalInterfaceVersion and read by getXtable, so the version has to be set
   first. A mismatch changes only the library name that is reported; the handler table is returned
   either way. */
static unsigned int s_version;

XO_EXTERNAL_EXPORT void setExternalInterfaceVersion(unsigned int version) {
    s_version = version;
}

XO_EXTERNAL_EXPORT void getXtable(const XoExternalCallback *callbacks, void (*engine_free)(void *),
                                  const char **r_name, const XoExternalV0HandlerRow **r_table,
                                  void (**r_free)(void *)) {
    s_engine = callbacks;
    s_engine_free = engine_free;
    *r_name = s_version == XO_EXTERNAL_V0_INTERFACE_VERSION ? "Sample Externals 0" : "wrong version";
    *r_table = kHandlers;
    *r_free = free;
}

XO_EXTERNAL_EXPORT void shutdownXtable(void) {
    /* Only counts; nothing is torn down. The count outlives the call for as long as the library
       stays loaded, which is how xShutdowns can report it later. */
    s_shutdowns++;
}
