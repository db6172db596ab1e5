#include "TNZelvoIL/PageContextData.h"

// Set for this file alone by the build (TNZelvoIL/CMakeLists.txt), so a new build number recompiles only it.
#ifndef ZELVO_VERSION
#define ZELVO_VERSION ""
#endif
#ifndef ZELVO_BUILD
#define ZELVO_BUILD ""
#endif

namespace TNZelvoIL {

System System::current()
{
    return { ZELVO_VERSION, ZELVO_BUILD };
}

}
