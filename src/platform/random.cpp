/*
 * Holds the one shared generator, built on first use.
 */
#include "platform/random.h"

namespace platform {

Random& GlobalRandom() {
    static Random instance(1);
    return instance;
}

}  // namespace platform
