#pragma once

#include <string>
#include <string_view>

namespace vantelo {

// Percent-encodes text for the query of a URL. ASCII letters, digits and
// - . _ ~ ! $ & ' ( ) * + , ; = : @ / ? stay as they are; every other byte
// (each byte of a UTF-8 sequence, and any stray byte) becomes %XX with
// upper-case hex digits. "12 Oak St #4" -> "12%20Oak%20St%20%234".
std::string percentEncodeQuery(std::string_view text);

// A coordinate number as printf "%f" writes it in the C locale: fixed point,
// six decimals, a point whatever LC_NUMERIC says. 12.5 -> "12.500000".
std::string coordinateText(double degrees);

}  // namespace vantelo
