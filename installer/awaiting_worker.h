// The worker a faceless install starts ahead of its words. The engine starts it once the
// installer project's capsule is read (never for a capsule of another kind), before any of its
// scripts runs, when the command line asks for a faceless install, so that the worker's own
// start-up runs while this process runs its start-up and checks the location; the installer's
// script takes it over (_internal awaitingWorker) and hands it its words, or leaves it to the
// engine's shutdown, which stops the processes still open. The worker ("doinstall -await")
// reads its capsule, then waits for its words on standard input before any script runs.
#pragma once

#include "foundation/values/value.h"

// Starts "<this executable>" doinstall -await for update (binary), unless the start has no
// faceless install to do (a screen is shown, another role is asked for) or processes are
// forbidden. Nothing is reported: the script starts a worker itself when none is waiting.
void XoInstallerStartAwaitingWorker();
// The waiting worker's process name, handed over once: null when none was started, when it was
// taken already or when its process is gone. False when memory ran out.
bool XoInstallerTakeAwaitingWorker(XoStringRef& r_name);

enum class XoAwaitedWords {
    kNotAwaiting, // not started as "doinstall -await"
    kTaken,       // the words are the engine's arguments now
    kNone,        // the input ended without words: the worker ends having done nothing
    kRefused,     // words of another role, or they could not be taken
};
// In the worker, once its capsule is read: for "doinstall -await", one line from standard input
// (one byte at a time, so nothing after it is taken from a later read), split as a command line
// (XoCommandLineSplit) into the engine's arguments (XoEngineSetArguments).
XoAwaitedWords XoInstallerAwaitWords();
