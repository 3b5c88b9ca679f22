#pragma once

#include <string>

namespace koML {

// Appends the text that the C conversion "%f" gives for the value, without the C library: fixed
// notation, the exactly rounded value with six digits after the point (ties to even, as the
// binary value stands), a '-' before every value whose sign bit is set ("-0.000000" included),
// "inf" / "-inf", and "nan" / "-nan" by the sign bit of a NaN. No allocation beyond the line's own
// growth for values below 2^128.
void appendFixed(std::string& line, double value);

// The same as a new string.
std::string fixedText(double value);

} // namespace koML
