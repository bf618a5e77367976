// Start-up and shutdown of the object model's engine-wide state: the deletion pool, the front
// and back scripts, the handles of the message path, the lists of open stacks and of stacks to
// destroy, and the dispatcher (the root of the object tree, which stand-alone objects hang from
// too). Run after the script language has started and before it stops.
#pragma once

bool XoObjectsInitialize();
void XoObjectsFinalize();
