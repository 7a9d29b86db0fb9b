# KVR_SANITIZE: everything (core, tools, tests, designer) with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the process with an error.
# KVR_FUZZ (clang only): the same, with libFuzzer's coverage in every target, and the fuzz/
# targets built.
option(KVR_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KVR_FUZZ "Build the libFuzzer targets in fuzz/ (clang), sanitizers included" OFF)

set(KVR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)

if(KVR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KVR_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(${KVR_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
    add_link_options(${KVR_SANITIZER_FLAGS})
elseif(KVR_SANITIZE)
    add_compile_options(${KVR_SANITIZER_FLAGS})
    add_link_options(${KVR_SANITIZER_FLAGS})
endif()
