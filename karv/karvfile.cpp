#include "karv/karvfile.h"
