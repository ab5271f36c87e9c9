# Included before src/ when KORVADEL_FUZZ is on: every library the fuzzers
# link is built with coverage for libFuzzer and with ASan and UBSan. The
# fuzzer runtime and GCC's sanitizer runtime cannot be mixed, so the whole
# build must be clang's.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR
        "KORVADEL_FUZZ needs clang for C and C++ (found ${CMAKE_C_COMPILER_ID} and "
        "${CMAKE_CXX_COMPILER_ID}): configure a fresh build folder with CC=clang CXX=clang++, "
        "as scripts/fuzz does.")
endif()
if(KORVADEL_SANITIZE)
    message(FATAL_ERROR "KORVADEL_FUZZ brings its own sanitizers: leave KORVADEL_SANITIZE off.")
endif()

# A sanitizer report ends the run, so libFuzzer keeps the input behind it.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
