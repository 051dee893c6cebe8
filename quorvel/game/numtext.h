// Conversions between numbers and the texts the screens show or the player
// types.
#pragma once

#include <cstdint>
#include <string>

std::string ltos(int32_t l);              // decimal, "-" when negative
std::string ltoh(int32_t l);              // hexadecimal of the 32-bit pattern, capitals
int32_t hextotall(const std::string& s);  // hexadecimal text to number, unchecked
std::string rtos(double r);               // at most two decimals, no trailing zeros
