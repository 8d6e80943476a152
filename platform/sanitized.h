// KIT_SANITIZED is defined in a build under AddressSanitizer, which brings
// its own allocator and its own handlers for the crash signals.
#ifndef KIT_PLATFORM_SANITIZED_H
#define KIT_PLATFORM_SANITIZED_H

#if defined(__SANITIZE_ADDRESS__)
#define KIT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_SANITIZED 1
#endif
#endif

#endif
