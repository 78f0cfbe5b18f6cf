// Whether this build checks for leaks at exit (the address sanitizer's leak checker): such
// builds take everything apart before they end.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MARVIK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARVIK_LEAK_CHECKED 1
#endif
#endif

#ifdef MARVIK_LEAK_CHECKED
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
