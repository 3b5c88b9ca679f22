/*
 * Instantiates the forest frame for unsigned char labels, in three run modes.
 */
#include "classifiers/ForestFrameImpl.h"

TOVAN_FOREST_FRAME_INSTANCE(unsigned char)
