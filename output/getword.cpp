#include "output/getword.h"
