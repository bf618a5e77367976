// Start-up and shutdown of the object model's engine-wide state: the deletion pool, the front
// and back scripts, the handles of the message path and the root of stand-alone objects. Run
// after the script language has started and before it stops.
#pragma once

bool XoObjectsInitialize();
void XoObjectsFinalize();
