// The engine's input state (input_state.h).
#include "objects/input_state.h"

uint32_t Xomodifierstate = 0;
uint32_t Xobuttonstate = 0;
XoPoint Xomouseloc = {0, 0};
XoObjectHandle Xomousestack;
XoObjectHandle Xofocusedstack;
XoObjectHandle Xoactivefield;
XoObjectHandle Xoactiveimage;
bool Xoemacskeybindings = false;
uint32_t Xocurrenttool = kXoToolBrowse;

int32_t Xodragaction = kXoDragActionNone;
uint32_t Xoallowedactions = 0;
uint32_t Xodragimage = 0;
XoPoint Xodragimageoffset = {0, 0};
XoObjectHandle Xodragobject;
XoObjectHandle Xodragsource;
XoObjectHandle Xodragdest;
XoObjectHandle Xodropfield;
int32_t Xodropchar = 0;
