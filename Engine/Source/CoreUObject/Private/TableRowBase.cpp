/*
 * Implements the reflection of a table row structure that lists no properties.
 */
#include "UObject/TableRowBase.h"

IMPLEMENT_USTRUCT(FTableRowBase, "/Script/Engine")
{
}
