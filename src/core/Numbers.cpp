/*
 * Formats a number to `digits` significant digits in the classic locale, whatever the global
 * locale is.
 */
#include "core/Numbers.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace koML {

std::string figureText(double value, int digits) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(digits) << value;
    return text.str();
}

} // namespace koML
