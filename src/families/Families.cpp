#include "families/Families.h"

namespace koML {

void registerFamilies() {
    // One line per family's registration function.
}

} // namespace koML
