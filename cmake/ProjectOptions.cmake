# Shared language level, warnings and Qt strictness for every target.
add_library(kvr_options INTERFACE)
target_compile_features(kvr_options INTERFACE cxx_std_20)
target_compile_options(kvr_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast
                                              -Wnon-virtual-dtor)
if(KVR_WARNINGS_AS_ERRORS)
    # GCC 12 reports maybe-uninitialized falsely for optimised std::optional and std::variant
    # code; it stays a warning.
    target_compile_options(kvr_options INTERFACE -Werror -Wno-error=maybe-uninitialized)
endif()
target_compile_definitions(kvr_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                           QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS
                           QT_NO_CAST_FROM_BYTEARRAY)
set(CMAKE_CXX_EXTENSIONS OFF)
