#include "views/PageCatcher.h"
