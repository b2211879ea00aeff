#include "karv/lockpass.h"
