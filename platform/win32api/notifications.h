// Desktop notifications: the stand-in for a balloon on the notification-area icon. Sent through
// the desktop's notification service (notify-send, started with an argument vector and not
// waited for) when a session bus is there; otherwise nothing is shown.
#pragma once

#include <string>

// UTF-8 title and message. False when no notification could be sent.
bool XoWin32ShowNotification(const std::string& title, const std::string& message);
