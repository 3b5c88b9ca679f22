#include "core/Startup.h"
#include "families/Families.h"

int main() {
    Basics::ProcessSetup setup;
    koML::registerFamilies();
    return 0;
}
