#include "platform/process_setup.h"

#include <cstdlib>

namespace platform {

void SetUpProcess() {
    // Mesa's software rasteriser starts one thread per core and wakes them all for every frame it
    // draws; for frames of this size most of that is the waking. Two threads draw the game's
    // frames as fast for a fraction of the cost. Read when the GL driver loads; other drivers
    // ignore it.
    setenv("LP_NUM_THREADS", "2", 0);
}

}  // namespace platform
