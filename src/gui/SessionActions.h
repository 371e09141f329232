// What the computer does when a batch has converted its files, the "When done" list:
// nothing, quit the program, suspend or power off. Suspend and power off are asked of
// the login manager over the system bus (org.freedesktop.login1.Manager, as systemd-logind
// and elogind offer it), "interactive" so that the desktop may ask the user for leave;
// the program never runs a command for it.
#pragma once

#include <QString>

#include <array>

#include "Settings.h"

struct TWhenDoneEntry {
    TWhenDone Action;
    const char *Caption;          // the list's text
    const char *ManagerMethod;    // the login manager's method; null for none
};

// The list's items in TWhenDone order.
const std::array<TWhenDoneEntry, WhenDoneCount> &WhenDoneEntries();

// Sends Action's request to the login manager on the bus at BusAddress (empty: the
// system bus, where DBUS_SYSTEM_BUS_ADDRESS or the standard place says) without waiting
// for an answer. False when Action needs none or there is no bus to send it on.
bool AskLoginManager(TWhenDone Action, const QString &BusAddress = QString());
