#pragma once
// The kinds of box, where the box control looks for them: they are the karv's own
// (karv/boxkind.h), as the box table and the file number them.

#include "karv/boxkind.h"
