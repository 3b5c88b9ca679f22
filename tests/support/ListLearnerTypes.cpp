// Prints the classification learner types that the start-up list registers, one a line, with what
// the tests must know of them (LearnerTypes.h):
//   tree <name> [two-class]
//   forest <name> [unsavable] [plain] [abstains]
// The command tests take every type through the commands (tests/commands/families.cmake), and
// bench/families measures them.

#include "families/Families.h"
#include "support/LearnerTypes.h"

#include <iostream>

int main() {
    koML::registerFamilies();
    for (const learnerTypes::tTreeType& type : learnerTypes::treeTypes())
        std::cout << "tree " << type.name << (type.twoClass ? " two-class" : "") << '\n';
    for (const learnerTypes::tForestType& type : learnerTypes::forestTypes())
        std::cout << "forest " << type.name << (type.savable ? "" : " unsavable") << (type.plain ? " plain" : "")
                  << (type.abstains ? " abstains" : "") << '\n';
    return std::cout.flush() ? 0 : 1;
}
