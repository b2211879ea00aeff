#pragma once
// What assistive technology hears of a box's edit line. Qt's own interface for a line edit
// reports it editable even while it is read-only, so a fixed karv would read as one to fill
// in; this one reports the edit line as it is, and otherwise speaks as Qt's does.

// Installs the interface for the edit lines of every box; called once, more calls do nothing.
void installFieldAccessible();
