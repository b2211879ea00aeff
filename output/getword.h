#pragma once
// GetWord, where the output commands look for it: the word extractor itself is a rule of the
// karv (karv/getword.h), which the list values and the box control use as well.

#include "karv/getword.h"

namespace output {
using karv::GetWord;
}
