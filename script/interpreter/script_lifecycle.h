// Start-up and shutdown of the script language's shared state: the error lists and "the
// result". Run after the foundation has started and before it stops.
#pragma once

bool XoScriptInitialize();
void XoScriptFinalize();
