// V_ADDRESS_SANITIZER is 1 in builds under AddressSanitizer: gcc and clang announce
// it differently.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define V_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define V_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef V_ADDRESS_SANITIZER
#define V_ADDRESS_SANITIZER 0
#endif
