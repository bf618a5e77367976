// The engine's input state (input_state.h).
#include "objects/input_state.h"

uint32_t Xomodifierstate = 0;
uint32_t Xobuttonstate = 0;
XoPoint Xomouseloc = {0, 0};
XoPoint Xograboffset = {0, 0};
XoObjectHandle Xomousestack;
XoObjectHandle Xofocusedstack;
XoObjectHandle Xoactivefield;
XoObjectHandle Xoactiveimage;
XoObjectHandle Xoclickfield;
bool Xoemacskeybindings = false;
uint32_t Xocurrenttool = kXoToolBrowse;
bool Xobusycursor = false;
uint32_t Xooverridecursor = kXoCursorUnset;
uint32_t Xodefaultcursor = kXoCursorUnset;
uint32_t Xofieldcursorcount = 0;
XoButtonActivateHook Xobuttonactivatehook = nullptr;

int32_t Xodragaction = kXoDragActionNone;
uint32_t Xoallowedactions = 0;
uint32_t Xodragimage = 0;
XoPoint Xodragimageoffset = {0, 0};
XoObjectHandle Xodragobject;
XoObjectHandle Xodragsource;
XoObjectHandle Xodragdest;
XoObjectHandle Xodropfield;
int32_t Xodropchar = 0;
