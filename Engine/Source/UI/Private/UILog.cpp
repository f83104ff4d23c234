/*
 * Holds the single definition of the log category the header declares.
 */
#include "UILog.h"

DEFINE_LOG_CATEGORY(LogUMG);
