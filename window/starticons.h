#pragma once
// Icons of the style that the window is given at start but seldom shows. The menu bar builds
// its overflow button with the style's extension icon, and reading that one picture made Qt
// load every image format plugin it has before the window first showed. Under this style the
// icon is read when it is first drawn instead; everything else is the style's own.

// Puts the application's style, by its name, under a proxy that hands out those icons unread.
// Call before the first menu bar is built; a second call does nothing.
void deferStartIcons();
