// The platform printer of this build: printers, their defaults and jobs through CUPS. Without a
// print server it knows no printer, selects none, and every job fails at its start.
#pragma once

class XoPrinter;

// A new printer (its settings not yet set to their defaults).
XoPrinter* XoCupsPrinterCreate();
